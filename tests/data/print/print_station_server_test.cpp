// The print relay end to end: two devices of one shop, each with its own store, kept in step
// through the real stand-in server on loopback. The counter relays its receipt and its kitchen
// order; the other device, a print station, prints both on a network printer listening on
// loopback and deletes the jobs, which then go from the counter too.

#include "base/async.h"
#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/money/shop_currency.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/relay/print_relay.h"
#include "core/print/relay/print_station_runner.h"
#include "core/sale/cart_item.h"
#include "core/sale/order.h"
#include "data/store/pos_repository.h"
#include "data/store/sync_driver.h"
#include "data/sync/sync_links.h"
#include "support/async_test.h"
#include "support/loopback_printer.h"
#include "support/money_values.h"
#include "support/print_devices.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Runs two repositories of one shop against a real server process, so a job reaches the station,
// and its deletion or error gets back, only through sync. SetUp opens both devices and waits for
// their realtime links; `relayRoles` then sets the prefs, and `wire` joins the relay's writer to
// the counter's documents and a station runner to the station's. `watchFromCounter` swaps in a
// writer that also follows the job to its end. Nothing moves unless the test pumps the event loop
// and the manual clock, which both devices share.
const QString kJobs = QStringLiteral("print_jobs");

using ListeningPrinter = testsupport::LoopbackPrinter;

class PrintStationServer : public testsupport::TempDirTest
{
protected:
    // `repo` owns the database; `shop` points into what it hands out and must not be used once
    // `repo` is reset.
    struct Device
    {
        std::unique_ptr<data::PosRepository> repo;
        data::PosRepository *shop = nullptr;
        base::MemoryPrefs prefs;
    };

    void SetUp() override
    {
        TempDirTest::SetUp();
        owner = server.createShopOwner();
        open(counter, "counter", owner.token);
        // The station signs in to the same account for a token of its own, so the server sees one
        // user with two sessions.
        open(station, "station", server.signIn(owner.email, owner.password).token);
        // Both links must be up before a test writes its first job, otherwise its waits would also
        // be timing the connection.
        ASSERT_TRUE(pumpUntil([&] {
            return counter.shop->realtimeConnected() && station.shop->realtimeConnected();
        }));
    }

    void TearDown() override
    {
        // The runner and the writer go first: their callbacks hold plain pointers to the shops
        // that the loop below destroys.
        runner.reset();
        relay.clearWriter(writerToken);
        for (Device *d : {&counter, &station}) {
            // A device has no repository if SetUp failed before opening it.
            if (!d->repo)
                continue;
            d->repo->stopSync();
            // Work in progress may still share ownership of the driver after the repository lets
            // go of it. The weak pointer shows when the last owner is gone, and only then is the
            // repository destroyed. If the cast fails, the pointer stays empty, counts as expired
            // and the wait ends at once.
            std::weak_ptr<data::SyncDriver> running;
            if (auto *driver = dynamic_cast<data::SyncDriver *>(d->repo->syncDriver()))
                running = driver->weak_from_this();
            d->repo->setSyncDriver(nullptr);
            testsupport::spinUntil([&] { return running.expired(); });
            d->repo.reset();
        }
    }

    void open(Device &d, const char *name, const QString &token)
    {
        d.repo = testsupport::run(
                data::PosRepository::open({&clock, &random, nullptr, data::serverSyncLinks(clock)},
                        path(QString::fromUtf8(name) + QStringLiteral(".db"))));
        d.shop = &d.repo->forShop(owner.shopId);
        // The address and token have to be set before automatic sync starts using them.
        d.shop->configureSync(server.baseUrl(), token);
        d.shop->startAutoSync();
    }

    // Both devices get the same relay object; what tells them apart is the prefs, where only the
    // counter has sending turned on.
    core::PrintContext context(Device &d)
    {
        core::PrintContext ctx = testsupport::platformPrintContext(d.prefs, clock);
        ctx.printRelay = &relay;
        return ctx;
    }

    // The sale screen's part on each device: the counter's job writer, the station's runner.
    void wire()
    {
        data::PosRepository *sender = counter.shop;
        writerToken = relay.setWriter([sender](QString id, base::Json job) -> QCoro::Task<> {
            sender->documents().setDoc(kJobs, id, job);
            co_return;
        });
        data::PosRepository *shop = station.shop;
        core::PrintStationRunner::Callbacks c;
        // The listener is limited to the jobs collection and passes no id on, so the runner has to
        // look up what changed through `listJobs`.
        c.changes = [shop](QObject *context, std::function<void()> fired) {
            return shop->documents().changes(
                    context, [fired](const QString &) { fired(); }, kJobs);
        };
        c.listJobs = [shop] { return shop->documents().docs(kJobs); };
        c.onResult = [this](QString from, std::optional<QString> error) {
            results << from + QStringLiteral(": ") + error.value_or(QStringLiteral("ok"));
        };
        // The service lives in the coroutine's frame and so lasts until the awaited print has
        // ended. A context is built for each job from the station's prefs.
        c.printJob = [this](base::Json job) -> QCoro::Task<> {
            core::BluetoothPrintService service(context(station));
            co_await service.printRelayedJob(std::move(job));
        };
        c.deleteJob = [shop](QString id) { shop->documents().deleteDoc(kJobs, id); };
        // A merge changes just the given fields, so a status update leaves the rest of the job in
        // place.
        c.updateJob = [shop](QString id, base::Json fields) {
            shop->documents().setDoc(kJobs, id, fields, data::PosRepository::Merge::Yes);
        };
        runner = std::make_unique<core::PrintStationRunner>(std::move(c), station.prefs, clock, testsupport::secureRandom());
        runner->start();
    }

    // The counter's writer as its sale screen registers it: the sender follows its job.
    void watchFromCounter()
    {
        // Call this after `wire`: it replaces the plain writer and keeps the new token, so that
        // TearDown clears the right one.
        relay.clearWriter(writerToken);
        data::PosRepository *sender = counter.shop;
        // These three let the sender read its job's state, take the job back and list what is
        // there, all in the counter's own store; the station's changes show up there once synced.
        core::PrintRelay::Watch watch;
        watch.read = [sender](QString id) { return sender->documents().doc(kJobs, id); };
        watch.remove = [sender](QString id) { sender->documents().deleteDoc(kJobs, id); };
        watch.list = [sender] { return sender->documents().docs(kJobs); };
        writerToken = relay.setWriter(
                [sender](QString id, base::Json job) -> QCoro::Task<> {
                    sender->documents().setDoc(kJobs, id, job);
                    co_return;
                },
                std::move(watch));
    }
    // What the counter's print came to: "ok" or the error's text, once it ended.
    std::shared_ptr<QString> startSending(QByteArray raw)
    {
        // Shared between the coroutine and the test, since either may outlive the other's use of
        // it. An empty text means the send is still running.
        auto outcome = std::make_shared<QString>();
        // The lambda captures nothing and gets everything as parameters: these are copied into the
        // coroutine frame, while captures would die with the temporary closure at the first
        // suspension.
        base::spawn([](core::PrintContext ctx, QByteArray bytes, std::shared_ptr<QString> out) -> QCoro::Task<> {
            core::BluetoothPrintService service(ctx);
            try {
                auto sending = service.sendBytes(std::move(bytes), QStringLiteral("80mm"));
                co_await sending;
                *out = QStringLiteral("ok");
            } catch (const base::Error &e) {
                *out = e.message();
            }
        }(context(counter), std::move(raw), outcome), QStringLiteral("test send"));
        return outcome;
    }
    void relayRoles(quint16 printerPort)
    {
        counter.prefs.setBool(QStringLiteral("print_relay_send"), true);
        counter.prefs.setString(QStringLiteral("print_relay_device_id"), QStringLiteral("counter001"));
        counter.prefs.setString(QStringLiteral("print_relay_device_name"), QStringLiteral("ເຄົາເຕີ"));
        station.prefs.setBool(QStringLiteral("print_relay_station"), true);
        station.prefs.setString(QStringLiteral("print_relay_device_id"), QStringLiteral("station001"));
        station.prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("127.0.0.1"));
        station.prefs.setInt(QStringLiteral("net_printer_port"), printerPort);
    }

    // The clock follows real time, so the printer's settle time and the sync timers pass.
    bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        // Time goes on from the clock's present value, so after 350 ms of real time it reads
        // `from` + 350, and a later call never sets it back.
        const qint64 from = clock.nowMs();
        while (!done() && t.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.setNowMs(from + t.elapsed());
        }
        // Asked once more, so a condition met during the last pass still counts after the timeout.
        return done();
    }

    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    base::ManualClock clock;
    base::SeededRandom random{7};
    Device counter;
    Device station;
    base::SeededRandom relaySeed{7};
    // Declared after `relaySeed`, which must exist before the relay is constructed from it.
    core::PrintRelay relay{relaySeed}; // the counter's, as its sale screen registers the writer
    quint64 writerToken = 0;
    std::unique_ptr<core::PrintStationRunner> runner;
    QStringList results;
};

// The amounts have to agree: 2 steaks at 90000 make the line's 180000, which is also the total
// and, with no discount, the final amount.
core::Order kitchenOrder()
{
    core::Order o;
    o.id = QStringLiteral("TBL-1735689600000");
    o.tableName = QStringLiteral("Table 3");
    core::CartItem steak(core::Product(QStringLiteral("p1"), QStringLiteral("ສະເຕັກ"), testmoney::kip(90000),
                                 QStringLiteral("meat"), {}),
            QStringLiteral("Normal"), QStringLiteral("Normal"), {}, 2,
            base::Money::fromDouble(180000, core::ShopCurrency::kip));
    o.items = {steak};
    o.totalAmount = testmoney::kip(180000);
    o.finalAmount = testmoney::kip(180000);
    return o;
}

TEST_F(PrintStationServer, AStationPrintsWhatTheCounterRelays)
{
    ListeningPrinter printer;
    relayRoles(printer.server.serverPort());
    // Differs on purpose from the 80mm the counter asks for below, so the picture's width shows
    // whose paper size was used.
    station.prefs.setString(QStringLiteral("printerSize"), QStringLiteral("58mm"));
    wire();

    core::BluetoothPrintService service(context(counter));
    core::Order sale = kitchenOrder();
    sale.id = QStringLiteral("INV-1735689600000");
    sale.paymentMethod = QStringLiteral("Cash");
    testsupport::run(service.printReceipt(std::nullopt, sale, QStringLiteral("80mm"), std::nullopt,
            QStringLiteral("ຮ້ານ"), std::nullopt));
    EXPECT_EQ(testsupport::run(service.printKitchenRouted(kitchenOrder().toJson())), 1);
    // Both jobs are still here after the print calls return: with no watch on this writer, the
    // counter does not wait for the station.
    ASSERT_EQ(counter.shop->documents().docs(kJobs).size(), 2u);

    // The printer must have closed two streams and both stores must be empty, so the station's
    // deletions have to travel back to the counter as well.
    ASSERT_TRUE(pumpUntil([&] {
        return printer.closed == 2 && counter.shop->documents().docs(kJobs).empty()
                && station.shop->documents().docs(kJobs).empty();
    })) << printer.closed
        << " streams, " << counter.shop->documents().docs(kJobs).size()
        << " jobs left on the counter";
    EXPECT_EQ(results, (QStringList{"ເຄົາເຕີ: ok", "ເຄົາເຕີ: ok"}));
    // The width is sent low byte first: 80 01 is 128 + 256 = 384 dots.
    for (const QByteArray &s : printer.streams) {
        // Each as an ESC/POS picture 384 dots wide (the station's paper), ending with the cut.
        EXPECT_TRUE(s.contains(QByteArray::fromHex("1b2a218001")));
        EXPECT_TRUE(s.endsWith(QByteArray::fromHex("1b321b4ab01d5600")));
    }
}

// The counter learns what became of its job: printed, refused with the station's reason (and
// no byte of it reached the printer), or taken by no station; whatever failed it removes.
TEST_F(PrintStationServer, TheSenderLearnsTheOutcomeAndRemovesWhatFailed)
{
    ListeningPrinter printer;
    relayRoles(printer.server.serverPort());
    wire();
    watchFromCounter();
    const auto noJobs = [&] {
        return counter.shop->documents().docs(kJobs).empty()
                && station.shop->documents().docs(kJobs).empty();
    };

    auto printed = startSending("hello\n" + QByteArray::fromHex("1d5600"));
    // The sender's answer and the end of the printer's stream arrive separately, so both are
    // awaited before the bytes are compared.
    ASSERT_TRUE(pumpUntil([&] { return !printed->isEmpty() && printer.closed == 1; }));
    EXPECT_EQ(*printed, QStringLiteral("ok"));
    EXPECT_EQ(printer.stream(), "hello\n" + QByteArray::fromHex("1d5600"));

    // The picture header announces 65535 bytes a row and 65535 rows, but just five bytes follow.
    auto refused = startSending("hello\n" + QByteArray::fromHex("1d763000ffffffff1b700019fa"));
    ASSERT_TRUE(pumpUntil([&] { return !refused->isEmpty(); }));
    EXPECT_EQ(*refused, QStringLiteral("ສະຖານີພິມພິມບໍ່ອອກ: ງານພິມນີ້ມີຄຳສັ່ງທີ່ສະຖານີພິມບໍ່ຮັບ — ບໍ່ພິມ"));
    EXPECT_TRUE(pumpUntil(noJobs));
    // The one stream is that of the first job.
    EXPECT_EQ(printer.streams.size(), 1u) << "the refused job reached the printer";

    // No station: the counter stops waiting after its time and takes the job back.
    runner->stop();
    auto unanswered = startSending("late\n");
    QElapsedTimer t;
    t.start();
    // `pumpUntil` would follow real time and give up after the same 20 seconds the counter waits.
    // Here each pass adds 250 ms, so 80 passes cover the wait and the 20000 ms of real time are
    // only a limit for the loop.
    while (unanswered->isEmpty() && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.advance(250);
    }
    EXPECT_EQ(*unanswered, QStringLiteral("ບໍ່ມີສະຖານີພິມຮັບງານພາຍໃນ 20 ວິນາທີ"));
    EXPECT_TRUE(pumpUntil(noJobs));
    EXPECT_EQ(printer.streams.size(), 1u);
}

// The server names the account whose token wrote a job; what the job says of it is replaced
// on create and kept on every later write.
TEST_F(PrintStationServer, TheServerRecordsTheSenderOnTheJob)
{
    ListeningPrinter printer;
    relayRoles(printer.server.serverPort());
    // Written straight to the store without the relay, and no runner is started, so nothing but
    // sync and the server touches this job.
    counter.shop->documents().setDoc(kJobs, QStringLiteral("pj_forged"),
            base::Json{{"kind", "raw"}, {"status", "printing"}, {"sentBy", "u_someone_else"}});
    // Empty means the job has not arrived, "none" that it arrived without a sender. The wait
    // therefore ends on arrival, and a missing field fails the comparison instead of timing out.
    const auto sentBy = [&]() -> std::string {
        const auto job = station.shop->documents().doc(kJobs, QStringLiteral("pj_forged"));
        return job ? job->value("sentBy", std::string("none")) : std::string();
    };
    ASSERT_TRUE(pumpUntil([&] { return !sentBy().empty(); }));
    EXPECT_EQ(sentBy(), owner.uid.toStdString());

    station.shop->documents().setDoc(kJobs, QStringLiteral("pj_forged"),
            base::Json{{"status", "error"}, {"sentBy", "u_x"}}, data::PosRepository::Merge::Yes);
    // The new status shows that the station's write came through the server, so the sender checked
    // next is the one left after that write.
    ASSERT_TRUE(pumpUntil([&] {
        const auto job = counter.shop->documents().doc(kJobs, QStringLiteral("pj_forged"));
        return job && job->value("status", std::string()) == "error";
    }));
    EXPECT_EQ(counter.shop->documents()
                      .doc(kJobs, QStringLiteral("pj_forged"))
                      ->value("sentBy", std::string()),
            owner.uid.toStdString());
}

} // namespace
