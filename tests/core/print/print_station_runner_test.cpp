/*
 * Checks how a print station works through a shared list of print jobs, and how it prints or
 * refuses the jobs that other devices relay to it. The first fixture gives the runner callbacks
 * that read and edit one in-memory job list, so a test fills the list, calls `process()` or fires
 * a change, then reads what was printed, deleted or marked. The second fixture builds real print
 * services over recorded network streams and checks the bytes sent or the error text. One test
 * joins the two, with a runner whose print callback is such a service. Time comes from a manual
 * clock that the tests move, except in the loopback test, which uses a real socket and the system
 * clock.
 */
#include "core/print/relay/print_station_runner.h"

#include "base/async.h"
#include "base/random.h"
#include "core/common/image_png.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/escpos/escpos.h"
#include "core/print/fake_printing.h"
#include "support/async_test.h"
#include "support/loopback_printer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

namespace {

using base::Json;
using testsupport::run;

// Carries the change notification a runner subscribes to. Q_OBJECT in a .cpp file needs the
// matching .moc included in the same file, which is done after the namespace closes.
class ChangeSource : public QObject
{
    Q_OBJECT

public:
    void fire() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

// The station's own device id. A job whose `fromId` equals it counts as the station's own unless a
// recorded `sentDevice` says otherwise.
const QString kMe = QStringLiteral("st4t10nabc");
constexpr qint64 kMinute = 60 * 1000;

// The shop's `print_jobs` as a list, and what the runner did to it.
class StationRunner : public testing::Test
{
protected:
    void SetUp() override
    {
        prefs.setBool(QStringLiteral("print_relay_station"), true);
        prefs.setString(QStringLiteral("print_relay_device_id"), kMe);
    }

    // The lambdas capture the fixture, so a runner must not outlive it; the tests keep their
    // runners local to the test body.
    core::PrintStationRunner::Callbacks callbacks()
    {
        core::PrintStationRunner::Callbacks c;
        // Connecting with `context` as the receiver makes Qt drop the connection when that object
        // is destroyed, so `fired` is not called after its owner is gone.
        c.changes = [this](QObject *context, std::function<void()> fired) {
            return QObject::connect(&source, &ChangeSource::changed, context, std::move(fired));
        };
        // Returns a copy, so a pass walks the list as it was when read. A job added to `jobs`
        // meanwhile shows up only at the next listing, and `lists` tells how many listings there
        // were.
        c.listJobs = [this] {
            ++lists;
            return jobs;
        };
        // An empty `error` means the job printed and is recorded as "ok", as in "Counter a: ok".
        c.onResult = [this](QString from, std::optional<QString> error) {
            results.push_back(from + QStringLiteral(": ") + error.value_or(QStringLiteral("ok")));
        };
        // The id is noted before the wait and before the throw, so `printed` holds the prints that
        // were begun, including those that fail or never finish.
        c.printJob = [this](Json job) -> QCoro::Task<> {
            const QString id = QString::fromStdString(job["id"].get<std::string>());
            printed << id;
            if (holdMs > 0)
                co_await base::delay(clock, holdMs);
            if (failing.contains(id))
                throw base::Error(QStringLiteral("ກະດາດໝົດ"));
        };
        c.deleteJob = [this](QString id) {
            deleted << id;
            std::erase_if(jobs, [&](const Json &j) { return j["id"] == id.toStdString(); });
        };
        // `update` overwrites the given keys and keeps the others. A null value is stored as null
        // and does not remove its key, which the compaction test relies on.
        c.updateJob = [this](QString id, Json fields) {
            for (Json &j : jobs)
                if (j["id"] == id.toStdString())
                    j.update(fields);
        };
        return c;
    }

    // A job stored `ageMs` ago by `fromId`.
    Json job(const char *id, qint64 ageMs, const QString &fromId = QStringLiteral("counter001"),
            const char *status = "new")
    {
        // The time is fixed when the job is built, so advancing the clock later ages it. There is
        // no `sentBy` or `sentDevice` here; tests that need a recorded sender add them. The id
        // inside `from` lets `results` tell jobs apart.
        return Json{{"id", id}, {"kind", "png"}, {"status", status}, {"ms", clock.nowMs() - ageMs},
                {"fromId", fromId.toStdString()}, {"from", std::string("Counter ") + id}};
    }
    // Points into `jobs`, so the pointer is good only until the vector is next changed; null once
    // the job has been deleted.
    const Json *find(const char *id) const
    {
        for (const Json &j : jobs)
            if (j["id"] == id)
                return &j;
        return nullptr;
    }
    // Spins the event loop after moving the clock, so that prints held by `holdMs` get to go on
    // before the next expectation.
    void advance(qint64 ms)
    {
        clock.advance(ms);
        testsupport::spin();
    }

    base::MemoryPrefs prefs;
    base::ManualClock clock;
    ChangeSource source;
    std::vector<Json> jobs;
    int lists = 0;
    // `failing` is filled by a test to choose which ids throw; the other three are written by the
    // callbacks.
    QStringList printed, deleted, failing, results;
    // Zero lets a print end without suspending. Above zero, a print stays open until the clock has
    // moved that far, which is how tests get in the middle of a pass.
    qint64 holdMs = 0;
};

TEST_F(StationRunner, PrintsOtherDevicesNewJobsOldestFirst)
{
    // Listed out of order on purpose: by age a (3 min) comes before b (2) and c (1). The oldest of
    // all, `own`, is skipped for its sender, and the last two for their status.
    jobs = {job("c", 1 * kMinute), job("a", 3 * kMinute), job("own", 5 * kMinute, kMe),
            job("b", 2 * kMinute), job("taken", kMinute, QStringLiteral("counter001"), "printing"),
            job("failed", kMinute, QStringLiteral("counter001"), "error")};
    core::PrintStationRunner runner(callbacks(), prefs, clock, testsupport::secureRandom());
    failing << QStringLiteral("b");
    // The count covers successful prints only: a and c, while b was tried and failed.
    EXPECT_EQ(run(runner.process()), 2);
    EXPECT_EQ(printed, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(results, (QStringList{"Counter a: ok", "Counter b: ກະດາດໝົດ", "Counter c: ok"}));
    EXPECT_EQ(deleted, (QStringList{"a", "c"}));
    // A failed job is not deleted. It stays with its error and the id of the station that tried
    // it, so its sender can see what happened.
    ASSERT_TRUE(find("b"));
    EXPECT_EQ(find("b")->at("status"), "error");
    EXPECT_EQ(find("b")->at("by"), kMe.toStdString());
    EXPECT_EQ(find("b")->at("error"), "ກະດາດໝົດ");
    ASSERT_TRUE(find("own"));
    EXPECT_EQ(find("own")->at("status"), "new") << "a station's own job waits for another station";
    EXPECT_TRUE(find("taken") && find("failed"));

    // Each job once per runner, even when it shows up new again.
    jobs.push_back(job("a", 0));
    // Beside the repeated `a`, a job with an unseen id shows that the pass does run, so the count
    // of 1 is `d` alone.
    jobs.push_back(job("d", 0));
    EXPECT_EQ(run(runner.process()), 1);
    EXPECT_EQ(printed.last(), QStringLiteral("d"));
    EXPECT_EQ(printed.count(QStringLiteral("a")), 1);
}

TEST_F(StationRunner, JobsOlderThanThirtyMinutesGoUnprinted)
{
    // Past thirty minutes a job goes whatever its status or sender, even the station's own. The
    // two at 29 minutes show the near side of the limit: an error stays and a new job prints.
    jobs = {job("new", 31 * kMinute),
            job("failed", 31 * kMinute, QStringLiteral("counter001"), "error"),
            job("stuck", 45 * kMinute, QStringLiteral("st4t10nxyz"), "printing"),
            job("own", 31 * kMinute, kMe),
            job("recent error", 29 * kMinute, QStringLiteral("counter001"), "error"),
            job("fresh", 29 * kMinute)};
    // Without an `ms` the age cannot be known, and the job is dropped as stale.
    jobs.push_back(Json{{"id", "no time"}, {"status", "new"}, {"fromId", "counter001"}});
    core::PrintStationRunner runner(callbacks(), prefs, clock, testsupport::secureRandom());
    EXPECT_EQ(run(runner.process()), 1);
    EXPECT_EQ(printed, QStringList{"fresh"});
    EXPECT_EQ(results, QStringList{"Counter fresh: ok"});
    // Stale jobs leave in list order before any printing, so `fresh` comes last, deleted after its
    // print. None of the stale ones reports a result.
    EXPECT_EQ(deleted, (QStringList{"new", "failed", "stuck", "own", "no time", "fresh"}));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]["id"], "recent error");
}

TEST_F(StationRunner, EveryPassDropsStaleJobsAndTimesOutOfRange)
{
    // A job that failed stays for the sender to see, and goes once it is stale, though this
    // runner took it long before.
    jobs = {job("fails", 0)};
    failing << QStringLiteral("fails");
    core::PrintStationRunner runner(callbacks(), prefs, clock, testsupport::secureRandom());
    EXPECT_EQ(run(runner.process()), 0);
    ASSERT_NE(find("fails"), nullptr);
    EXPECT_EQ((*find("fails"))["status"], "error");
    // Moves the failed job from age 0 to 31 minutes. Having been taken by this runner must not
    // shield it from the cleanup.
    clock.advance(31 * kMinute);
    run(runner.process());
    EXPECT_EQ(find("fails"), nullptr);

    struct Case
    {
        const char *id;
        Json ms;
        bool printed;
    };
    // Read after the clock was advanced, since the cases are set relative to the time at which the
    // next pass runs.
    const qint64 now = clock.nowMs();
    // A time must be a number in a plausible range: digits in a string do not count, and 31
    // minutes ahead is too far. Two minutes ahead is tolerated, as a sender's clock may run a
    // little fast, and a fraction of a millisecond does no harm.
    const Case cases[] = {
            {"huge", 1e300, false},
            {"negative", -5, false},
            {"text", "1735689600000", false},
            {"far ahead", now + 31 * kMinute, false},
            {"a little ahead", now + 2 * kMinute, true},
            {"fractional", double(now) + 0.75, true},
    };
    jobs.clear();
    for (const Case &c : cases) {
        Json j = job(c.id, 0);
        j["ms"] = c.ms;
        jobs.push_back(j);
    }
    printed.clear();
    deleted.clear();
    run(runner.process());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(printed.contains(QString::fromUtf8(c.id)), c.printed);
        // True in both outcomes, since a printed job is deleted as well as a stale one. Only
        // `printed` tells the two apart.
        EXPECT_TRUE(deleted.contains(QString::fromUtf8(c.id)));
    }
}

TEST_F(StationRunner, ASendingDeviceHasAJobBudget)
{
    for (int i = 0; i < 40; ++i) {
        // The temporary string lives to the end of this statement, and `job` copies the id, so
        // passing `c_str()` is fine.
        Json j = job(("burst" + std::to_string(i)).c_str(), 0);
        j["ms"] = clock.nowMs() + i; // 40 jobs within a tenth of a second
        j["sentDevice"] = "counter001";
        jobs.push_back(j);
    }
    // A second device must not be held back by the burst of the first.
    Json other = job("other", 0, QStringLiteral("counter002"));
    other["sentDevice"] = "counter002";
    jobs.push_back(other);
    // Another account sending from the same device spends a budget of its own.
    Json forged = job("forged", 0);
    forged["sentBy"] = "u_cashier2";
    forged["sentDevice"] = "counter001";
    jobs.push_back(forged);
    core::PrintStationRunner runner(callbacks(), prefs, clock, testsupport::secureRandom());
    // From the burst only `kJobBudget` jobs print; the 2 are `other` and `forged`, which spend
    // budgets of their own.
    EXPECT_EQ(run(runner.process()), int(core::PrintStationRunner::kJobBudget) + 2);
    EXPECT_TRUE(printed.contains(QStringLiteral("other")));
    EXPECT_TRUE(printed.contains(QStringLiteral("forged")));
    qsizetype refused = 0;
    for (const Json &j : jobs)
        refused += j["status"] == "error"
                && j["error"] == "ສົ່ງງານພິມຖີ່ເກີນໄປ — ລໍຖ້າຈັກໜ້ອຍແລ້ວສົ່ງໃໝ່";
    // What exceeds the budget is neither dropped nor left waiting: it stays in the list as an
    // error that asks the sender to try again later.
    EXPECT_EQ(refused, 40 - core::PrintStationRunner::kJobBudget);

    // A minute on, the device may send again.
    clock.advance(kMinute);
    jobs.push_back(job("later", 0));
    // The refused jobs are still listed, but as errors, so they are not taken up again and only
    // `later` counts.
    EXPECT_EQ(run(runner.process()), 1);
}

// The device the server recorded for the session that wrote a job counts, not the one the
// job names: a job naming the station is printed when another device's session wrote it, one
// the station's own session wrote waits however it names itself, and a device that names
// other devices on each job still spends one budget.
TEST_F(StationRunner, TheRecordedDeviceOverTheOneAJobNames)
{
    // `names` is what the job claims in `fromId`, `device` what was recorded for it. The account
    // is the same throughout, so only the device can separate budgets.
    auto recorded = [&](const char *id, const QString &names, const char *device) {
        Json j = job(id, 0, names);
        j["sentBy"] = "u_owner";
        j["sentDevice"] = device;
        return j;
    };
    // The two disagree in opposite ways: `posing` claims to be the station but came from
    // counter001, while `own` claims counter009 but came from the station.
    jobs = {recorded("posing", kMe, "counter001"), recorded("own", QStringLiteral("counter009"), kMe.toUtf8().constData())};
    for (int i = 0; i < 30; ++i)
        jobs.push_back(recorded(("rotating" + std::to_string(i)).c_str(), QStringLiteral("fake%1").arg(i), "counter002"));
    core::PrintStationRunner runner(callbacks(), prefs, clock, testsupport::secureRandom());
    // One for `posing`, plus the budget that the 30 `rotating` jobs share through counter002.
    EXPECT_EQ(run(runner.process()), 1 + int(core::PrintStationRunner::kJobBudget));
    EXPECT_TRUE(printed.contains(QStringLiteral("posing")));
    ASSERT_TRUE(find("own"));
    EXPECT_EQ(find("own")->at("status"), "new");
    qsizetype refused = 0;
    for (const Json &j : jobs)
        refused += j["status"] == "error";
    EXPECT_EQ(refused, 30 - core::PrintStationRunner::kJobBudget);
}

// Where the server recorded no sender, what a job names of itself never makes it another
// sender: jobs naming ever new devices still share one budget. A failed job keeps its status
// and error, and loses what was to be printed.
TEST_F(StationRunner, AJobsOwnNameIsNoSenderAndAFailedJobIsCompacted)
{
    // No `sentDevice` is set, so 30 different names under one account leave a single sender.
    for (int i = 0; i < 30; ++i) {
        Json j = job(("named" + std::to_string(i)).c_str(), 0, QStringLiteral("fake%1").arg(i));
        j["sentBy"] = "u_cashier";
        jobs.push_back(j);
    }
    // Another account, so the spent budget does not refuse it: it reaches the print and fails
    // there, with the paper error and not the budget one.
    Json heavy = job("heavy", 0, QStringLiteral("counter003"));
    heavy["sentBy"] = "u_other";
    heavy["png"] = std::string(100000, 'A');
    jobs.push_back(heavy);
    failing << QStringLiteral("heavy");
    core::PrintStationRunner runner(callbacks(), prefs, clock, testsupport::secureRandom());
    // `heavy` was tried but failed, so it adds nothing to the count.
    EXPECT_EQ(run(runner.process()), int(core::PrintStationRunner::kJobBudget));
    ASSERT_TRUE(find("heavy"));
    EXPECT_EQ(find("heavy")->at("status"), "error");
    EXPECT_EQ(find("heavy")->at("error"), "ກະດາດໝົດ");
    // The key is still there but holds null, so the 100000 characters do not linger in the list
    // with the failed job.
    EXPECT_TRUE(find("heavy")->at("png").is_null());
}

TEST_F(StationRunner, ChangesDuringAPassMakeOneMoreRound)
{
    holdMs = 1000;
    jobs = {job("a", 0)};
    core::PrintStationRunner runner(callbacks(), prefs, clock, testsupport::secureRandom());
    // Starting runs a first pass without waiting for a change; it now hangs in the print of `a`.
    runner.start();
    EXPECT_EQ(printed, QStringList{"a"});
    // Three changes and three direct calls arrive during one pass. They merge into a single
    // further round, and each call returns 0 at once instead of waiting.
    for (int i = 0; i < 3; ++i) {
        source.fire();
        EXPECT_EQ(run(runner.process()), 0); // asks the running pass for another round
    }
    // Added after the running pass read its list, so only the extra round can find it.
    jobs.push_back(job("d", 0));
    advance(1000);
    EXPECT_EQ(printed, (QStringList{"a", "d"}));
    advance(1000);
    // One listing for the first pass and one for the extra round, however many requests came in.
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(deleted, (QStringList{"a", "d"}));

    // Stopped during a pass: the pass ends its list, and no later change starts another.
    jobs = {job("e", 0), job("f", 0)};
    source.fire();
    EXPECT_EQ(printed.last(), QStringLiteral("e"));
    // `e` is being printed and `f` is already in the list that was read, so both still come out;
    // `g` came later and does not.
    runner.stop();
    EXPECT_FALSE(runner.isStarted());
    jobs.push_back(job("g", 0));
    source.fire();
    // Two steps are enough for `e` and `f`. The others leave time for a pass that should not
    // happen to show itself.
    for (int i = 0; i < 4; ++i)
        advance(1000);
    EXPECT_EQ(printed, (QStringList{"a", "d", "e", "f"}));
    EXPECT_EQ(lists, 3);
}

TEST_F(StationRunner, ADeviceThatIsNoStationTakesNothing)
{
    prefs.setBool(QStringLiteral("print_relay_station"), false);
    jobs = {job("a", 0)};
    core::PrintStationRunner runner(callbacks(), prefs, clock, testsupport::secureRandom());
    runner.start();
    source.fire();
    EXPECT_EQ(run(runner.process()), 0);
    // The setting is checked before the list is even read, on start, on a change and on a direct
    // call alike.
    EXPECT_EQ(lists, 0);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(jobs[0]["status"], "new");
}

TEST_F(StationRunner, ClosedDuringAPrintTouchesNothingAfterwards)
{
    holdMs = 1000;
    jobs = {job("a", 0), job("b", 0)};
    auto runner = std::make_unique<core::PrintStationRunner>(callbacks(), prefs, clock, testsupport::secureRandom());
    runner->start();
    // Destroys the runner while `a` waits in its print. When the clock then moves, nothing may be
    // reported or deleted, and `b` must not begin.
    runner.reset();
    advance(1000);
    EXPECT_EQ(printed, QStringList{"a"});
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_TRUE(results.isEmpty());
}

// A picture of `width` dots with a black bar across it.
QByteArray picture(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    img.fill(Qt::white);
    for (int x = 0; x < width; ++x)
        img.setPixel(x, height / 2, qRgb(0, 0, 0));
    return core::imageToPng(img);
}

std::string b64(const QByteArray &bytes)
{
    return bytes.toBase64().toStdString();
}

// Relayed jobs run through a real print service, with the network, the system print and the URLs
// faked. `net.streams` holds what would have reached a LAN printer.
class RelayedJob : public testing::Test
{
protected:
    void SetUp() override
    {
        prefs.setString(QStringLiteral("printerSize"), QStringLiteral("58mm"));
        prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("10.0.0.9"));
    }
    // Built anew on each call from the shared settings, so a test can change a setting between
    // jobs. The caller must keep the returned service alive until its print has ended.
    core::BluetoothPrintService service()
    {
        core::PrintContext ctx{prefs, clock, testsupport::secureRandom(), {}, printing, urls, net, temp.path(), nullptr,
                testsupport::noBluetooth(), testsupport::programModules()};
        ctx.printRelay = &relay;
        return core::BluetoothPrintService(std::move(ctx));
    }
    // The error's text, or "printed".
    QString outcome(Json job)
    {
        try {
            // The temporary service lives until the end of this statement, and so until the clock
            // has driven the print to its end.
            testsupport::runOnClock(service().printRelayedJob(std::move(job)), clock);
            return QStringLiteral("printed");
        } catch (const base::Error &e) {
            return e.message();
        }
    }

    base::MemoryPrefs prefs;
    base::ManualClock clock;
    testsupport::FakeNet net;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    QTemporaryDir temp;
    // Must stay declared before `relay`, which is constructed from it; members are initialised in
    // the order they are declared.
    base::SeededRandom relaySeed{7};
    core::PrintRelay relay{relaySeed};
};

TEST_F(RelayedJob, WidePicturesAreNarrowedToThisPaper)
{
    struct Case
    {
        const char *name;
        const char *paper;
        int width;
        // 80 01 is 0x0180, or 384 dots; 40 02 is 0x0240, or 576; 2c 01 is 0x012c, or 300. A
        // picture narrower than the paper is not enlarged.
        const char *columns; // ESC * 33 and the width in dots, low byte first
    } cases[] = {
            {"80 mm picture on 58 mm", "58mm", 576, "1b2a218001"},
            {"80 mm picture on 80 mm", "80mm", 576, "1b2a214002"},
            {"narrow picture kept", "80mm", 300, "1b2a212c01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs.setString(QStringLiteral("printerSize"), QString::fromUtf8(c.paper));
        // Leaves only this case's stream, so index 0 below is the right one.
        net.streams.clear();
        // The job says 80 mm in each case. The station's own `printerSize` decides the width, not
        // the paper the sender had.
        EXPECT_EQ(
                outcome({{"kind", "png"}, {"paper", "80mm"}, {"png", b64(picture(c.width, 240))}}),
                QStringLiteral("printed"));
        ASSERT_EQ(net.streams.size(), 1u);
        EXPECT_EQ(net.streams[0].to, QStringLiteral("10.0.0.9:9100"));
        EXPECT_TRUE(net.streams[0].bytes.contains(QByteArray::fromHex(c.columns)));
    }
}

TEST_F(RelayedJob, RefusedJobsSayWhy)
{
    const QString broken = QStringLiteral("ຮູບງານພິມເສຍ");
    // ESC p, the command that pulses the cash drawer.
    const QByteArray drawer = QByteArray::fromHex("1b7000193c");
    // The long raw job is valid base64, 1800004 characters for 1350003 bytes, so its size is what
    // refuses it. The wide picture narrows from 1152 to 384 dots, a third, which still leaves
    // about 13333 rows, more than the 12001 refused just before it.
    struct Case
    {
        const char *name;
        Json job;
        QString outcome;
    } cases[] = {
            {"raw bytes",
                    {{"kind", "raw"},
                            {"bytes",
                                    b64("\x1b"
                                        "J"
                                        "\x10")}},
                    QStringLiteral("printed")},
            {"raw with a drawer pulse", {{"kind", "raw"}, {"bytes", b64("hi" + drawer)}},
                    QStringLiteral("ງານພິມນີ້ມີຄຳສັ່ງເປີດລິ້ນຊັກເງິນ — ບໍ່ພິມ")},
            {"raw too long", {{"kind", "raw"}, {"bytes", std::string(1800004, 'A')}},
                    QStringLiteral("ງານພິມທີ່ສົ່ງມາໃຫຍ່ເກີນ — ບໍ່ພິມ")},
            {"raw not base64", {{"kind", "raw"}, {"bytes", "@@@"}}, QStringLiteral("ງານພິມເສຍ")},
            {"picture that does not decode", {{"kind", "png"}, {"png", b64("not a picture")}},
                    broken},
            {"picture missing", {{"kind", "png"}}, broken},
            {"picture of the wrong kind", {{"kind", "png"}, {"png", 5}}, broken},
            {"kitchen without an order", {{"kind", "kitchen"}, {"order", "INV-1"}},
                    QStringLiteral("ໃບຄົວບໍ່ມີຂໍ້ມູນ")},
            // A few kilobytes of PNG that would print metres of paper.
            {"picture longer than any slip", {{"kind", "png"}, {"png", b64(picture(384, 12001))}},
                    QStringLiteral("ຮູບງານພິມຍາວເກີນ — ບໍ່ພິມ")},
            {"wide picture longer than any slip once narrowed", {{"kind", "png"}, {"png", b64(picture(1152, 40000))}},
                    QStringLiteral("ຮູບງານພິມຍາວເກີນ — ບໍ່ພິມ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.job), c.outcome);
    }
    // Only the first case reached the printer, with its bytes unchanged; the refused ones did not
    // even open a connection.
    ASSERT_EQ(net.streams.size(), 1u);
    EXPECT_EQ(net.streams[0].bytes,
            QByteArray("\x1b"
                       "J"
                       "\x10"));

    // A raw job the station cannot hand to a printer has not printed.
    net.refused << QStringLiteral("10.0.0.9");
    EXPECT_EQ(outcome({{"kind", "raw"}, {"bytes", b64("x")}}),
            QStringLiteral("ຕໍ່ 10.0.0.9:9100 ບໍ່ໄດ້ — ເຊັກ IP + ຢູ່ WiFi ວົງດຽວກັນ"));
    // With no address set, the message asks for one instead of reporting a failed connection.
    prefs.remove(QStringLiteral("net_printer_ip"));
    EXPECT_EQ(outcome({{"kind", "raw"}, {"bytes", b64("x")}}),
            QStringLiteral("ສະຖານີພິມນີ້ບໍ່ມີເຄື່ອງພິມ LAN/WiFi — ໃສ່ IP ເຄື່ອງພິມກ່ອນ"));
}

TEST_F(RelayedJob, AStationPrintsRelayedJobsThroughItsRunner)
{
    // The first job is DLE DC4, the real-time form of the drawer pulse, and must be caught like
    // ESC p. The second follows it to show that a refusal does not end the pass.
    std::vector<Json> jobs = {
            {{"id", "pj_1"}, {"kind", "raw"}, {"bytes", b64(QByteArray::fromHex("1014010005"))}},
            {{"id", "pj_2"}, {"kind", "png"}, {"png", b64(picture(576, 48))}},
    };
    for (Json &j : jobs) {
        j["status"] = "new";
        j["ms"] = clock.nowMs();
        j["fromId"] = "counter001";
        j["from"] = "Counter";
    }
    QStringList results;
    core::PrintStationRunner::Callbacks c;
    // An empty connection is enough, as the test calls `process()` itself and never starts the
    // runner.
    c.changes = [](QObject *, std::function<void()>) { return QMetaObject::Connection(); };
    c.listJobs = [&jobs] { return jobs; };
    c.onResult = [&results](QString from, std::optional<QString> error) {
        results << from + QStringLiteral(": ") + error.value_or(QStringLiteral("ok"));
    };
    c.printJob = [this](Json job) -> QCoro::Task<> {
        core::BluetoothPrintService s = service(); // lives as long as the print
        co_await s.printRelayedJob(std::move(job));
    };
    c.deleteJob = [&jobs](QString id) {
        std::erase_if(jobs, [&](const Json &j) { return j["id"] == id.toStdString(); });
    };
    c.updateJob = [&jobs](QString id, Json fields) {
        for (Json &j : jobs)
            if (j["id"] == id.toStdString())
                j.update(fields);
    };
    prefs.setBool(QStringLiteral("print_relay_station"), true);
    core::PrintStationRunner runner(std::move(c), prefs, clock, testsupport::secureRandom());
    // Printing waits on the manual clock, so the pass has to be driven along with it.
    EXPECT_EQ(testsupport::runOnClock(runner.process(), clock), 1);
    EXPECT_EQ(results, (QStringList{"Counter: ງານພິມນີ້ມີຄຳສັ່ງເປີດລິ້ນຊັກເງິນ — ບໍ່ພິມ", "Counter: ok"}));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]["status"], "error");
    ASSERT_EQ(net.streams.size(), 1u);
    EXPECT_FALSE(net.streams[0].bytes.contains(QByteArray::fromHex("1014")));
}

// A printer on loopback gets no byte of a refused job: a hidden command refuses the whole job
// before anything is sent.
TEST_F(RelayedJob, ARefusedRawJobSendsNoByte)
{
    testsupport::LoopbackPrinter printer;
    prefs.setString(QStringLiteral("printerSize"), QStringLiteral("80mm"));
    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("127.0.0.1"));
    prefs.setInt(QStringLiteral("net_printer_port"), printer.port());
    // Uses the system clock and real loopback sockets, so the expectations are about bytes that a
    // listening printer received.
    const auto print = [this](const QByteArray &bytes) {
        core::BluetoothPrintService s(core::PrintContext{prefs, testsupport::systemClock(), testsupport::secureRandom(), {},
                printing, urls, testsupport::loopbackNet(), temp.path(), nullptr, testsupport::noBluetooth(),
                testsupport::programModules()});
        try {
            run(s.printRelayedJob(Json{{"kind", "raw"}, {"bytes", b64(bytes)}}));
            return QStringLiteral("printed");
        } catch (const base::Error &e) {
            return e.message();
        }
    };
    const QByteArray drawer = QByteArray::fromHex("1b700019fa");
    const QString refused = QStringLiteral("ງານພິມນີ້ມີຄຳສັ່ງທີ່ສະຖານີພິມບໍ່ຮັບ — ບໍ່ພິມ");
    // The GS v 0 header claims an image of 65535 by 65535, so the drawer pulse behind it would
    // pass for picture data. The ESC * header below does the same with 65535 columns.
    EXPECT_EQ(print("hello\n" + QByteArray::fromHex("1d763000ffffffff") + drawer), refused);
    EXPECT_EQ(print(QByteArray::fromHex("1b2a00ffff") + drawer), refused);
    // Declares three parameter bytes (03 00) but carries only one.
    EXPECT_EQ(print("ok\n" + QByteArray::fromHex("1d2845030001")), refused);
    // Nothing but line feeds, refused because it would only run out paper.
    EXPECT_EQ(print(QByteArray(300000, '\n')), refused);
    // A pulse in plain view gets the message about the drawer, not the general one.
    EXPECT_EQ(print("hi" + drawer), QStringLiteral("ງານພິມນີ້ມີຄຳສັ່ງເປີດລິ້ນຊັກເງິນ — ບໍ່ພິມ"));
    // Gives any bytes on their way time to arrive; without it the empty check could pass too
    // early.
    testsupport::spin();
    EXPECT_TRUE(printer.streams.empty());

    EXPECT_EQ(print("ok\n" + core::escpos::cutPaper()), QStringLiteral("printed"));
    // Waits for the connection to close, since the stream may be incomplete before that.
    ASSERT_TRUE(testsupport::spinUntil([&printer] { return printer.closed == 1; }));
    EXPECT_EQ(printer.stream(), "ok\n" + core::escpos::cutPaper());
}

// Printing here belongs to the relayed job's own prints: while two relayed jobs overlap, and
// after they end in either order, the device's other prints still go to the station.
TEST_F(RelayedJob, PrintingHereBelongsToTheRelayedJobAlone)
{
    std::vector<Json> relayed;
    // The writer captures the local `relayed`, while `relay` belongs to the fixture and outlives
    // this body, so the writer is cleared with its token at the end.
    const quint64 token = relay.setWriter([&relayed](QString, Json job) -> QCoro::Task<> {
        relayed.push_back(std::move(job));
        co_return;
    });
    prefs.setBool(QStringLiteral("print_relay_send"), true);
    const Json job{{"kind", "png"}, {"png", b64(picture(384, 48))}};
    core::BluetoothPrintService first = service();
    core::BluetoothPrintService second = service();
    auto a = first.printRelayedJob(job); // waits for the printer to settle
    // Staggers the two jobs by 100 ms so that they overlap without running in step.
    clock.advance(100);
    auto b = second.printRelayedJob(job);
    // An ordinary print while both relayed jobs are open: it must go to the writer, not to the
    // printer here.
    testsupport::runOnClock(service().printPng(picture(384, 48), QStringLiteral("58mm")), clock);
    EXPECT_EQ(relayed.size(), 1u);
    testsupport::runOnClock(std::move(a), clock);
    testsupport::runOnClock(std::move(b), clock);
    // One stream for each relayed job. The ordinary print added none, and neither does the one
    // below, made after both have ended.
    EXPECT_EQ(net.streams.size(), 2u);
    testsupport::runOnClock(service().printPng(picture(384, 48), QStringLiteral("58mm")), clock);
    EXPECT_EQ(relayed.size(), 2u);
    EXPECT_EQ(net.streams.size(), 2u);
    relay.clearWriter(token);
}

} // namespace

#include "print_station_runner_test.moc"
#include "support/print_devices.h"
