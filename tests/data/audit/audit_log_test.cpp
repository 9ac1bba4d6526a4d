/*
 * Checks data::AuditLog, which queues change entries, keeps the queue in the preferences and sends
 * it in batches to a shop server. Time comes from a manual clock, so flush and retry delays are
 * tested to the millisecond, while the requests go over real HTTP to a local stub that runs on
 * threads of its own. A test calls configure() first, since the log records nothing before that,
 * and then records and flushes or advances the clock. Restarting builds a new log over the same
 * preferences, which shows what was really saved. The later tests check how product and order
 * changes become entries.
 */
#include "data/audit/audit_log.h"
#include "support/money_values.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/staff/active_cashier.h"
#include "support/async_test.h"
#include "support/stub_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QNetworkAccessManager>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

using base::Json;
using data::AuditLog;

// The audit endpoint of a shop server, recording each batch it receives.
class AuditEndpoint
{
public:
    // The handler runs on a server thread while the test reads from its own, so what it records is
    // guarded by the mutex.
    AuditEndpoint()
    {
        _stub.post("/api/vexlo/audit", [this](const httplib::Request &req, httplib::Response &res) {
            std::unique_lock lock(_mutex);
            // Recorded before the wait, and waiting gives up the mutex, so requests() can already
            // count a batch whose reply is held. The headers are noted only after the release:
            // auth(i) is not there while the reply is held.
            _bodies.push_back(Json::parse(req.body));
            _released.wait(lock, [this] { return !_holding; });
            _auth.push_back(req.get_header_value("Authorization"));
            _contentType = req.get_header_value("Content-Type");
            res.status = _status;
            // Closed after each reply, so stopping the server does not wait out an idle
            // keep-alive connection.
            res.set_header("Connection", "close");
            res.set_content("{}", "application/json");
        });
        _stub.start();
    }
    QString baseUrl() const { return QString::fromStdString(_stub.baseUrl()); }
    // Needs no lock because the status is atomic. The handler reads it after any hold, just before
    // it answers.
    void setStatus(int s) { _status = s; }
    // While held, a batch is received (and counted) but answered only once released.
    void holdReplies(bool hold)
    {
        {
            std::lock_guard lock(_mutex);
            _holding = hold;
        }
        // Notified after the lock is given up, so a woken handler does not run straight into a
        // mutex that is still taken.
        _released.notify_all();
    }
    int requests()
    {
        std::lock_guard lock(_mutex);
        return int(_bodies.size());
    }
    // Returns a copy made under the lock, which stays valid when later batches make the vector
    // grow. An index past the end throws.
    Json body(int i)
    {
        std::lock_guard lock(_mutex);
        return _bodies.at(size_t(i));
    }
    std::string auth(int i)
    {
        std::lock_guard lock(_mutex);
        return _auth.at(size_t(i));
    }
    std::string contentType()
    {
        std::lock_guard lock(_mutex);
        return _contentType;
    }

private:
    testsupport::StubServer _stub;
    std::mutex _mutex;
    std::condition_variable _released;
    bool _holding = false;
    std::vector<Json> _bodies;
    std::vector<std::string> _auth;
    std::string _contentType;
    std::atomic<int> _status{200};
};

// Holds everything an AuditLog is given, so these outlive a single log and restart() can put a new
// one over the same clock and preferences.
class AuditLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        cashier.signIn(QStringLiteral("Noy"), QStringLiteral("Cashier"), QStringLiteral("u7"));
        restart();
    }
    // A fresh run of the program over the same preferences: the log of the last one ends.
    void restart()
    {
        // The old log must end before the new one is built. A plain assignment would build the
        // second while the first still lived on the same preferences and clock.
        log.reset();
        log = std::make_unique<AuditLog>(AuditLog::Services{&clock, &prefs, &nam, &random, nullptr, &cashier});
    }

    // The address and token are fixed at this call, but the shop is read from currentShop whenever
    // the log asks, so a test can switch shops without configuring again.
    void configure(QString url, QString shop = QStringLiteral("shop1"),
            std::optional<QString> token = QStringLiteral("tok-1"))
    {
        currentShop = shop;
        log->configure(
                [url] { return url; }, [this] { return currentShop; }, [token] { return token; });
    }

    // Records n deletions with the ids prefix0, prefix1 and so on; a test can tell from the ids
    // which entries were kept and in what order.
    void recordN(int n, const QString &prefix = QStringLiteral("p"))
    {
        for (int i = 0; i < n; ++i)
            log->record(QStringLiteral("delete"), QStringLiteral("product"),
                    prefix + QString::number(i), QStringLiteral("name"));
    }

    static QStringList targets(const Json &entries)
    {
        QStringList out;
        for (const Json &e : entries)
            out << QString::fromStdString(e["target_id"].get<std::string>());
        return out;
    }

    base::ManualClock clock;
    base::MemoryPrefs prefs;
    QNetworkAccessManager nam;
    base::SeededRandom random{42};
    core::ActiveCashier cashier; // who the entries name
    QString currentShop = QStringLiteral("shop1");
    // Declared last so that it is destroyed first, while the services it was given pointers to
    // still exist.
    std::unique_ptr<AuditLog> log;
};

TEST(AuditFormat, FormatsValuesForChanges)
{
    // A whole real loses its decimals and other reals get two; groups of three digits take a
    // comma; text passes through unchanged even when it looks like a number. The double nearest to
    // 1.005 lies slightly below it, so plain two-digit printing would give 1.00: the row asks for
    // rounding by the decimal value.
    const struct
    {
        const char *name;
        Json value;
        const char *expected;
    } cases[] = {
            {"whole real", 2.0, "2"},
            {"negative half", -0.5, "-0.50"},
            {"two decimals", 12.5, "12.50"},
            {"quarter", 0.25, "0.25"},
            {"rounded", 1.005, "1.01"},
            {"integer", 2, "2"},
            {"seven digits", 1234567, "1,234,567"},
            {"grouped real", -1234567.5, "-1,234,567.50"},
            {"whole real grouped", 15000.0, "15,000"},
            {"text", "Cash", "Cash"},
            {"numeric text", "12.5", "12.5"},
            {"none", nullptr, ""},
            {"true", true, "ເປີດ"},
            {"false", false, "ປິດ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AuditLog::fmt(c.value), QString::fromUtf8(c.expected));
    }
}

// Three ways of recording are tried, and none may leave an entry or start a timer before
// configure().
TEST_F(AuditLogTest, RecordsNothingUntilConfigured)
{
    log->record(QStringLiteral("add"), QStringLiteral("staff"), QStringLiteral("u1"),
            QStringLiteral("A"));
    log->stock(3, 1, QStringLiteral("p1"), QStringLiteral("Tea"));
    log->productSaved(std::nullopt, Json{{"id", "p1"}, {"name", "Tea"}});
    EXPECT_FALSE(log->enabled());
    EXPECT_TRUE(log->pending().empty());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(AuditLogTest, EntryCarriesShopCashierAndDevice)
{
    configure(QStringLiteral("http://127.0.0.1:1"));
    log->setDeviceName(QStringLiteral("Windows · AB12"));
    // Replaces the cashier signed in by SetUp after the log was built, so the entry must name
    // whoever is current when it is recorded.
    cashier.set(QStringLiteral("u9"), QStringLiteral("Bee"), QStringLiteral("Cashier"));
    log->record(QStringLiteral("perms"), QStringLiteral("staff"), QStringLiteral("u3"),
            QStringLiteral("Ann"),
            Json::array({{{"f", "sale.void"}, {"l", "x"}, {"from", "ບໍ່ໄດ້"}, {"to", "ໄດ້"}}}),
            QStringLiteral("n"));
    const Json e = log->pending().at(0);
    QStringList keys;
    for (const auto &[k, v] : e.items())
        keys << QString::fromStdString(k);
    // Compared in order, so this also pins the sequence in which the fields are written.
    EXPECT_EQ(keys.join(u','),
            QStringLiteral("id,shop,at,kind,action,target_id,target_name,changes,note,who,who_uid,"
                           "device"));
    EXPECT_EQ(e["id"].get<std::string>().size(), 15u);
    EXPECT_EQ(e["id"].get<std::string>().find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"),
            std::string::npos);
    EXPECT_EQ(e["shop"], "shop1");
    EXPECT_EQ(e["at"], clock.nowMs());
    EXPECT_EQ(e["who"], "Bee");
    EXPECT_EQ(e["who_uid"], "u9");
    EXPECT_EQ(e["device"], "Windows · AB12");
    EXPECT_EQ(e["note"], "n");
}

TEST_F(AuditLogTest, StockAdjustmentsFoldWithinFiveSeconds)
{
    configure(QStringLiteral("http://127.0.0.1:1"));
    // The new count comes first and the old one second: this is a change from 3 to 5, as the
    // "from" check below shows.
    log->stock(5, 3, QStringLiteral("p1"), QStringLiteral("Tea"), QStringLiteral("first"));
    // One millisecond short of the window, so the repeat still folds into the first entry.
    clock.advance(4999);
    log->stock(5, 3, QStringLiteral("p1"), QStringLiteral("Tea"), QStringLiteral("second"));
    // A repeat without a note keeps the note already there.
    log->stock(5, 3, QStringLiteral("p1"), QStringLiteral("Tea"));
    ASSERT_EQ(log->pending().size(), 1u);
    EXPECT_EQ(log->pending()[0]["note"], "second");
    EXPECT_EQ(log->pending()[0]["changes"][0]["from"], "3");

    log->stock(6, 5, QStringLiteral("p1"), QStringLiteral("Tea")); // other change
    log->stock(6, 5, QStringLiteral("p2"), QStringLiteral("Milk")); // other product
    // The old and new counts are equal, so nothing is recorded: one folded entry and two new ones
    // make 3.
    log->stock(4, 4, QStringLiteral("p2"), QStringLiteral("Milk")); // no change at all
    EXPECT_EQ(log->pending().size(), 3u);
    // Exactly 5,000 ms after the entry for p2, the same adjustment is an entry of its own; the
    // window does not include its end.
    clock.advance(5000);
    log->stock(6, 5, QStringLiteral("p2"), QStringLiteral("Milk"));
    EXPECT_EQ(log->pending().size(), 4u);
}

TEST_F(AuditLogTest, QueueKeepsTheNewest3000)
{
    // A full saved queue, then one more entry.
    Json saved = Json::array();
    // Saved straight into the preferences in the form the log reads, which spares 3,000
    // recordings.
    for (int i = 0; i < 3000; ++i)
        saved.push_back(Json{{"id", "e" + std::to_string(i)}, {"shop", "shop1"}, {"at", 1},
                {"target_id", "p" + std::to_string(i)}});
    prefs.setString(AuditLog::prefsKey(), QString::fromUtf8(base::dumpJson(saved)));
    // The saved queue is loaded here, so it has to be in the preferences by now.
    configure(QStringLiteral("http://127.0.0.1:1"));
    recordN(1, QStringLiteral("p3000-"));
    const Json queue = log->pending();
    ASSERT_EQ(queue.size(), 3000u);
    // 3,001 entries are one too many, and the oldest, p0, makes room for the new one.
    EXPECT_EQ(queue.front()["target_id"], "p1");
    EXPECT_EQ(queue.back()["target_id"], "p3000-0");
}

TEST_F(AuditLogTest, QueueSurvivesARestart)
{
    configure(QStringLiteral("http://127.0.0.1:1"));
    recordN(3);
    const Json before = log->pending();
    restart();
    // A new log does not show the saved entries until it is configured.
    EXPECT_TRUE(log->pending().empty());
    configure(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(log->pending(), before);
    // Loading happens once per run: configuring again does not duplicate the saved entries.
    recordN(1, QStringLiteral("new"));
    configure(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(targets(log->pending()),
            (QStringList{QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2"),
                    QStringLiteral("new0")}));

    // A damaged saved queue is ignored, not fatal.
    prefs.setString(AuditLog::prefsKey(), QStringLiteral("{not json"));
    restart();
    configure(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_TRUE(log->pending().empty());
    // After a damaged queue the log must go on working, not just start empty.
    recordN(1);
    EXPECT_EQ(log->pending().size(), 1u);
}

TEST_F(AuditLogTest, SendsBatchesOfHundredForTheCurrentShop)
{
    AuditEndpoint server;
    configure(server.baseUrl(), QStringLiteral("shopB"));
    // Ten entries for another shop come first in the queue, so the batches have to pick by shop
    // and cannot simply take the front.
    recordN(10, QStringLiteral("b"));
    currentShop = QStringLiteral("shop1");
    recordN(250);
    testsupport::run(log->flush());

    // 250 entries for the current shop go out as 100 + 100 + 50.
    ASSERT_EQ(server.requests(), 3);
    EXPECT_EQ(server.body(0)["entries"].size(), 100u);
    EXPECT_EQ(server.body(1)["entries"].size(), 100u);
    EXPECT_EQ(server.body(2)["entries"].size(), 50u);
    // The batch starts at p0, past the ten entries still waiting for the other shop.
    EXPECT_EQ(server.body(0)["entries"][0]["target_id"], "p0");
    EXPECT_EQ(server.body(2)["entries"][49]["target_id"], "p249");
    EXPECT_EQ(server.auth(0), "tok-1"); // the bare token, no scheme word
    EXPECT_EQ(server.contentType(), "application/json");
    // Entries of the other shop stay queued, also in the saved copy.
    EXPECT_EQ(log->pending().size(), 10u);
    EXPECT_EQ(log->pending()[0]["shop"], "shopB");
    // The new log can know only what was saved, so ten entries here show that the sent ones left
    // the saved copy too.
    restart();
    configure(server.baseUrl());
    EXPECT_EQ(log->pending().size(), 10u);
}

TEST_F(AuditLogTest, RecordingSchedulesAFlushAfterThreeSeconds)
{
    AuditEndpoint server;
    configure(server.baseUrl());
    // Configuring alone plans a flush after 5 seconds, for entries left over from an earlier run.
    EXPECT_EQ(clock.nextDueMs(), clock.nowMs() + 5000);
    recordN(1);
    // Recording moves the flush forward to 3 seconds instead of adding a second timer.
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_EQ(clock.nextDueMs(), clock.nowMs() + 3000);
    clock.advance(2999);
    EXPECT_EQ(server.requests(), 0);
    clock.advance(1);
    ASSERT_TRUE(testsupport::spinUntil([this] { return log->pending().empty(); }));
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(AuditLogTest, RefusedBatchIsDroppedAndFailedOneRetriesAfter120Seconds)
{
    AuditEndpoint server;
    configure(server.baseUrl());
    recordN(2);
    // A 400 means the server refuses these entries, and sending them again would not help, so they
    // leave the queue.
    server.setStatus(400);
    testsupport::run(log->flush());
    EXPECT_TRUE(log->pending().empty());
    EXPECT_EQ(server.requests(), 1);

    recordN(3);
    server.setStatus(500);
    testsupport::run(log->flush());
    EXPECT_EQ(log->pending().size(), 3u);
    // One timer: the retry has taken the place of the flush planned by recording, which would have
    // come after 3 seconds.
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_EQ(clock.nextDueMs(), clock.nowMs() + 120000);
    server.setStatus(200);
    clock.advance(119999);
    // Lets waiting events run, so that a request sent too early would be counted. Two so far: the
    // refused batch and the failed one.
    testsupport::spin();
    EXPECT_EQ(server.requests(), 2);
    clock.advance(1);
    ASSERT_TRUE(testsupport::spinUntil([this] { return log->pending().empty(); }));
    EXPECT_EQ(server.requests(), 3);
}

// A 404 differs from both cases above: the entries stay queued, but no retry is planned for them.
TEST_F(AuditLogTest, MissingEndpointStopsWithoutRetry)
{
    AuditEndpoint server;
    configure(server.baseUrl());
    recordN(2);
    server.setStatus(404);
    testsupport::run(log->flush());
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(log->pending().size(), 2u);
    // Only the timer of the recording remains; the 404 added none.
    clock.advance(3000);
    // The second request comes from the flush that recording planned. It gets a 404 as well, and
    // then no timer is left.
    ASSERT_TRUE(testsupport::spinUntil([&] { return server.requests() == 2; }));
    testsupport::spin();
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// No answer at all is handled like a 500: the entry stays and the retry is due in 120 seconds.
TEST_F(AuditLogTest, UnreachableServerRetriesLater)
{
    configure(QStringLiteral("http://127.0.0.1:1"));
    recordN(1);
    testsupport::run(log->flush());
    EXPECT_EQ(log->pending().size(), 1u);
    EXPECT_EQ(clock.nextDueMs(), clock.nowMs() + 120000);
}

TEST_F(AuditLogTest, NoTokenOrShopSendsNothingAndSchedulesNothing)
{
    AuditEndpoint server;
    const struct
    {
        const char *name;
        QString shop;
        std::optional<QString> token;
    } cases[] = {{"no token", QStringLiteral("shop1"), std::nullopt},
            {"empty token", QStringLiteral("shop1"), QString()},
            {"no shop", QString(), QStringLiteral("tok")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The preferences carry over between the cases, so the queue keeps growing; the test
        // therefore asks only that it is not empty.
        restart();
        configure(server.baseUrl(), c.shop, c.token);
        recordN(1);
        // The flush planned by recording comes due here. It must send nothing and plan nothing
        // further, or the timer would keep coming back with no way to send.
        clock.advance(3000);
        testsupport::spin();
        EXPECT_EQ(server.requests(), 0);
        EXPECT_EQ(clock.pendingTimers(), 0);
        EXPECT_FALSE(log->pending().empty());
    }
}

TEST_F(AuditLogTest, ConcurrentFlushesShareOneRun)
{
    AuditEndpoint server;
    configure(server.baseUrl());
    recordN(5);
    // A QCoro task starts running when it is called, so the first flush is already under way when
    // the second one is asked for.
    QCoro::Task<> first = log->flush();
    QCoro::Task<> second = log->flush();
    // The second is awaited first on purpose: it must not finish before the run it joined has
    // emptied the queue.
    testsupport::run(std::move(second));
    EXPECT_TRUE(log->pending().empty()); // the second completed with the first
    testsupport::run(std::move(first));
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(AuditLogTest, ALogEndingWhileItsFlushWaitsIsLeftAlone)
{
    AuditEndpoint server;
    server.holdReplies(true);
    configure(server.baseUrl());
    recordN(2);
    QCoro::Task<> sending = log->flush();
    // The batch has reached the server and its reply is held, so the log is ended in the middle of
    // a request.
    ASSERT_TRUE(testsupport::spinUntil([&] { return server.requests() == 1; }));
    // Joins the flush that is waiting, to check that a second caller is not left hanging when the
    // log ends.
    QCoro::Task<> joined = log->flush();

    log.reset();
    // Who joined the flush is done with it although the server has not answered yet.
    testsupport::run(std::move(joined));
    server.holdReplies(false);
    // The answer reaches a log that has ended: nothing is dropped, saved or scheduled.
    testsupport::run(std::move(sending));
    EXPECT_EQ(clock.pendingTimers(), 0);

    restart();
    configure(server.baseUrl());
    // The server answered 200, but no log was there to take the entries out, so they are still
    // saved and the next run will have them.
    EXPECT_EQ(targets(log->pending()), (QStringList{QStringLiteral("p0"), QStringLiteral("p1")}));
}

TEST_F(AuditLogTest, AHoldKeepsItsEntriesUntilItEndsKeptAndOnNoLogDoesNothing)
{
    configure(QStringLiteral("http://127.0.0.1:1"));
    {
        // While a hold lives, entries are set aside and do not show in pending().
        AuditLog::Hold outer(log.get());
        recordN(1, QStringLiteral("kept"));
        {
            // Ends without keep(), so its own entry is dropped, while the one recorded under the
            // outer hold remains.
            AuditLog::Hold inner(log.get());
            recordN(1, QStringLiteral("dropped"));
        }
        EXPECT_TRUE(log->pending().empty());
        outer.keep();
    }
    EXPECT_EQ(targets(log->pending()), QStringList{QStringLiteral("kept0")});
    {
        // A hold on no log lets callers use the same code with or without one. Recording goes
        // straight into the queue meanwhile.
        AuditLog::Hold none(nullptr);
        none.keep();
        recordN(1, QStringLiteral("free"));
    }
    EXPECT_EQ(log->pending().size(), 2u);
}

// A product in its stored form with the fields the log compares. The empty and zero values matter:
// they show which fields an added product leaves out.
Json auditProduct(const char *id, const char *name, double price)
{
    return Json{{"id", id}, {"name", name}, {"priceM", price}, {"priceL", 0.0}, {"priceS", 0.0},
            {"cost", 0.0}, {"category", "Drink"}, {"isAvailable", true}, {"trackStock", true},
            {"stock", 4}, {"barcode", ""}, {"units", Json::array()}, {"variants", Json::array()},
            {"wholesalePrice", 0.0}};
}

// Lists the field keys in the order of the changes, so comparing them checks both the choice and
// the order.
QStringList fields(const Json &changes)
{
    QStringList out;
    for (const Json &c : changes)
        out << QString::fromStdString(c["f"].get<std::string>());
    return out;
}

TEST_F(AuditLogTest, NewProductRecordsAddWithFilledFieldsOnly)
{
    configure(QStringLiteral("http://127.0.0.1:1"));
    // With no earlier product the entry is an "add". A zero cost is still listed, unlike the other
    // zero prices.
    log->productSaved(std::nullopt, auditProduct("p1", "Tea", 15000.0));
    const Json e = log->pending().at(0);
    EXPECT_EQ(e["action"], "add");
    EXPECT_EQ(e["kind"], "product");
    EXPECT_EQ(e["target_name"], "Tea");
    // No barcode (empty), no priceL/priceS/wholesale (zero on both sides).
    EXPECT_EQ(fields(e["changes"]),
            (QStringList{QStringLiteral("name"), QStringLiteral("priceM"), QStringLiteral("cost"),
                    QStringLiteral("category"), QStringLiteral("stock")}));
    EXPECT_EQ(e["changes"][1]["to"], "15,000");
}

TEST_F(AuditLogTest, ProductEditsStockOnlyAndNoChange)
{
    configure(QStringLiteral("http://127.0.0.1:1"));
    const Json before = auditProduct("p1", "Tea", 15000.0);
    // Saving without a change leaves no entry.
    log->productSaved(before, before);
    EXPECT_TRUE(log->pending().empty());

    Json stockOnly = before;
    // When the stock is all that differs, the change counts as a stock adjustment and not as an
    // edit of the product.
    stockOnly["stock"] = 9;
    log->productSaved(before, stockOnly);
    ASSERT_EQ(log->pending().size(), 1u);
    EXPECT_EQ(log->pending()[0]["action"], "adjust");
    EXPECT_EQ(log->pending()[0]["kind"], "stock");

    Json edited = before;
    edited["priceM"] = 16000.0;
    edited["priceL"] = 20000.0;
    edited["isAvailable"] = false;
    log->productSaved(before, edited);
    const Json e = log->pending().at(1);
    EXPECT_EQ(e["action"], "edit");
    EXPECT_EQ(fields(e["changes"]),
            (QStringList{QStringLiteral("priceM"), QStringLiteral("priceL"),
                    QStringLiteral("isAvailable")}));
    EXPECT_EQ(e["changes"][2]["from"], "ເປີດ");
    EXPECT_EQ(e["changes"][2]["to"], "ປິດ");
}

TEST(AuditProductChanges, UnitsAndVariantsComparedByName)
{
    Json before = auditProduct("p1", "Shirt", 100.0);
    // Units are matched by name: Box changes its price, and Pack, which has no earlier price, gets
    // an empty "from".
    before["units"] = Json::array({{{"name", "Box"}, {"price", 1000.0}, {"qty", 12}}});
    before["variants"] =
            Json::array({{{"size", "M"}, {"color", "Red"}, {"stock", 1}, {"price", 100.0}},
                    {{"size", "L"}, {"color", " "}, {"stock", 1}, {"price", 120.0}}});
    Json after = before;
    after["units"] = Json::array({{{"name", "Box"}, {"price", 1100.0}, {"qty", 12}},
            {{"name", "Pack"}, {"price", 500.0}, {"qty", 6}}});
    // Variants are matched by size and colour. M in red changes from 100 to 110. L has a blank
    // colour before and an empty one after, which count as the same. The new S is not listed,
    // unlike a new unit.
    after["variants"] =
            Json::array({{{"size", "M"}, {"color", "Red"}, {"stock", 1}, {"price", 110.0}},
                    {{"size", "L"}, {"color", ""}, {"stock", 1}, {"price", 120.0}},
                    {{"size", "S"}, {"color", "Red"}, {"stock", 1}, {"price", 90.0}}});
    after["stock"] = 50; // held per variant: not compared
    const Json changes = AuditLog::productChanges(before, after);
    EXPECT_EQ(fields(changes),
            (QStringList{QStringLiteral("unit:Box"), QStringLiteral("unit:Pack"),
                    QStringLiteral("variant:M · Red")}));
    EXPECT_EQ(changes[0]["l"], "ລາຄາ (Box)");
    EXPECT_EQ(changes[1]["from"], "");
    EXPECT_EQ(changes[1]["to"], "500");
    EXPECT_EQ(changes[2]["from"], "100");
    EXPECT_EQ(changes[2]["to"], "110");
}

// Passes core::Product values instead of JSON and expects the same entries, so the two forms must
// be kept in step when a compared field is added.
TEST_F(AuditLogTest, TypedProductsRecordLikeTheirStoredForm)
{
    configure(QStringLiteral("http://127.0.0.1:1"));
    core::Product before(QStringLiteral("p1"), QStringLiteral("Tea"), testmoney::kip(15000),
            QStringLiteral("Drink"), QString());
    before.trackStock = true;
    before.stock = 4;
    before.units = {
            core::ProductUnit(QStringLiteral("Box"), testmoney::kip(100000), 12, QString())};
    core::Product after = before;
    // Stock alone goes from 4 to 7, which makes the first save an adjustment.
    after.stock = 7;
    log->productSaved(before, after);
    after.units[0].price = testmoney::kip(110000);
    after.barcode = QStringLiteral("885");
    // Price and barcode differ now as well, so the whole save is one edit and the stock change is
    // listed inside it.
    log->productSaved(before, after);
    log->productSaved(std::nullopt, before);
    const Json q = log->pending();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0]["action"], "adjust");
    EXPECT_EQ(q[0]["changes"][0]["to"], "7");
    EXPECT_EQ(q[1]["action"], "edit");
    EXPECT_EQ(fields(q[1]["changes"]),
            (QStringList{QStringLiteral("barcode"), QStringLiteral("stock"),
                    QStringLiteral("unit:Box")}));
    EXPECT_EQ(q[1]["changes"][2]["to"], "110,000");
    EXPECT_EQ(q[2]["action"], "add");
    // Compares the typed and the stored form directly, so a difference in any part of the changes
    // shows.
    EXPECT_EQ(AuditLog::productChanges(before, after),
            AuditLog::productChanges(before.toJson(), after.toJson()));
}

// Carries its item names in both forms, inside "product" and directly on the item, since the text
// of the items has to cope with either.
Json storedOrder(const char *status, Json queueNumber)
{
    return Json{{"id", "INV-1"}, {"queueNumber", queueNumber}, {"status", status},
            {"finalAmount", 25000.0}, {"paymentMethod", "Cash"},
            {"items",
                    Json::array({{{"product", {{"name", "Tea"}}}, {"quantity", 2},
                                         {"variantLabel", "L"}},
                            {{"name", "Cake"}, {"quantity", 1}}})}};
}

// The first three updates leave no entry: an order still pending is edited, an awaiting one is
// voided, and a completed one is given the payment method it already has.
TEST_F(AuditLogTest, OrderUpdatesRecordVoidPaymentAndEdit)
{
    configure(QStringLiteral("http://127.0.0.1:1"));
    log->orderUpdated(
            QStringLiteral("INV-1"), storedOrder("pending", 3), Json{{"finalAmount", 1.0}});
    log->orderUpdated(
            QStringLiteral("INV-1"), storedOrder("awaiting", 3), Json{{"status", "voided"}});
    log->orderUpdated(
            QStringLiteral("INV-1"), storedOrder("completed", 3), Json{{"paymentMethod", "Cash"}});
    EXPECT_TRUE(log->pending().empty());

    log->orderUpdated(QStringLiteral("INV-1"), storedOrder("completed", 3),
            Json{{"status", "voided"}, {"voidReason", "wrong table"}});
    // Queue number 0 counts as none, so the entry is named by the order's id instead of "#0".
    log->orderUpdated(QStringLiteral("INV-1"), storedOrder("completed", 0),
            Json{{"paymentMethod", "Transfer"}});
    // A null payment method is not taken as a change of payment, so this is an edit listing the
    // items and the amount.
    log->orderUpdated(QStringLiteral("INV-1"), storedOrder("completed", 7),
            Json{{"items", Json::array({{{"product", {{"name", "Tea"}}}, {"quantity", 3}}})},
                    {"finalAmount", 30000.5}, {"paymentMethod", nullptr}});
    const Json q = log->pending();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0]["action"], "void");
    EXPECT_EQ(q[0]["target_name"], "ບິນ #3");
    EXPECT_EQ(q[0]["note"], "wrong table");
    EXPECT_EQ(q[0]["changes"][0]["from"], "25,000");
    EXPECT_EQ(q[0]["changes"][0]["to"], "ຍົກເລີກ");
    EXPECT_EQ(q[1]["action"], "payment");
    EXPECT_EQ(q[1]["target_name"], "ບິນ INV-1");
    EXPECT_EQ(q[2]["action"], "edit");
    EXPECT_EQ(fields(q[2]["changes"]),
            (QStringList{QStringLiteral("items"), QStringLiteral("finalAmount")}));
    // The variant label goes in brackets after the name and is left out when the item has none.
    EXPECT_EQ(q[2]["changes"][0]["from"], "Tea (L) ×2, Cake ×1");
    EXPECT_EQ(q[2]["changes"][0]["to"], "Tea ×3");
    EXPECT_EQ(q[2]["changes"][1]["to"], "30,000.50");
}

} // namespace
