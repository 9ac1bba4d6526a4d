// The store's outbox pushed to, and pulled back from, the real stand-in shop server through
// the sync engine and the server's own targets, with faults injected by the server itself.

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/print/relay/print_relay.h"
#include "data/sync/inventory_sync_target.h"
#include "data/sync/sync_links.h"
#include "local_core/local_db.h"
#include "local_core/store/catalogue_store.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/sync/sync_engine.h"
#include "local_core/sync/sync_target.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"
#include "support/system_services.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

using base::Json;
using local_core::LocalDb;
using local_core::SyncEngine;

// The stand-in as it runs by default, or with --contract field: only what the shops' own
// servers promise (no Idempotency-Key, no If-Match).
testsupport::ServerProcess::Options serverOptions(bool field)
{
    // With false the options stay at their defaults, which is the full contract; with true the two
    // extra arguments narrow it.
    testsupport::ServerProcess::Options o;
    if (field)
        o.extraArgs = {QStringLiteral("--contract"), QStringLiteral("field")};
    return o;
}

class ServerSync : public testsupport::TempDirTest
{
protected:
    // The contract is fixed when the fixture is built, before SetUp. Plain ServerSync tests take
    // the full one; a derived fixture passes its own choice.
    explicit ServerSync(bool field = false) : server(serverOptions(field)) {}

    void SetUp() override
    {
        // The order counts: the base prepares the directory that path() points into, the account
        // supplies the token and the shop, the target needs the open database, and the engine
        // needs both.
        TempDirTest::SetUp();
        owner = server.createShopOwner();
        shop = owner.shopId;
        db = LocalDb::open(path(QStringLiteral("device.db")), clock, random);
        target = data::serverSyncLinks(clock).makeTarget(server.baseUrl(), owner.token, *db);
        engine = std::make_unique<SyncEngine>(*db, *target);
    }

    // The shop's records of `collection` matching `filter`, as the server holds them.
    std::vector<Json> records(const char *collection, const QString &filter = {})
    {
        // Sorting by update time and then id gives a steady order when times are equal. One page
        // of 1000 is read and no more, so a test with more records than that can't count them
        // here.
        const QString path = QStringLiteral("/api/collections/%1/records?perPage=1000&sort=updated,id&filter=")
                                     .arg(QString::fromLatin1(collection))
                + QString::fromLatin1(QUrl::toPercentEncoding(filter));
        const base::HttpReply r = server.get(path, owner.token);
        // An EXPECT, because ASSERT macros can't be used in a function that returns a value. After
        // a failure the function still returns what it could read, possibly nothing.
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        std::vector<Json> out;
        if (auto j = r.json())
            for (const Json &item : (*j)["items"])
                out.push_back(item);
        return out;
    }
    // The server keeps the payload as JSON text inside the record, so it takes a second parse
    // after the reply's own.
    static Json payloadOf(const Json &record) { return Json::parse(record["payload"].get<std::string>()); }

    // The figures agree with each other: 2 pieces at 12500 make 25000, and 2 at a cost of 5000
    // make 10000. Only the id differs between sales, so tests can compare the stored values with
    // constants.
    local_core::LocalOrder sale(const QString &id)
    {
        local_core::LocalOrder o;
        o.id = id;
        o.shopId = shop;
        o.queueNo = 7;
        o.dateMs = 1735689600000;
        o.finalAmount = 25000;
        o.cost = 10000;
        o.paymentMethod = QStringLiteral("cash");
        o.status = QStringLiteral("paid");
        o.items = {{QStringLiteral("p1"), QStringLiteral("ຊາ"), 2, 12500, 5000}};
        o.raw = {{"id", id.toStdString()}, {"finalAmount", 25000.0}, {"note", "ບໍ່ໃສ່ນ້ຳກ້ອນ"}};
        return o;
    }
    local_core::SyncReport drain() { return testsupport::run(engine->drain()); }
    // Pulls the shop into `d` through a target and engine of its own.
    void pullAfresh(LocalDb &d)
    {
        // Target and engine are locals, which is enough because run() returns only when the pull
        // has finished.
        auto t = data::serverSyncLinks(clock).makeTarget(server.baseUrl(), owner.token, d);
        SyncEngine e(d, *t);
        testsupport::run(e.pull(shop));
    }
    QString lastError()
    {
        // Looks at the oldest job without taking it off the queue. The text "no job" keeps an
        // empty queue apart from a job that has no error stored.
        const auto jobs = db->outbox().outboxTake(1);
        return jobs.empty() ? QStringLiteral("no job") : jobs.front().lastError.value_or(QString());
    }

    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    QString shop;
    base::ManualClock clock;
    base::SeededRandom random{11};
    // The order of these members matters. They are destroyed from the last up: the engine before
    // its target, the target before the database, and the database before the clock and random
    // source it was opened with.
    std::unique_ptr<LocalDb> db;
    std::unique_ptr<local_core::SyncTarget> target;
    std::unique_ptr<SyncEngine> engine;
};

TEST_F(ServerSync, PushesOrdersStockAndUserProfilesWithTheirExactFields)
{
    const QString id = QStringLiteral("POS-1735689600000-abc123");
    db->orders().saveSale(sale(id));
    // The sale has not been sent yet, but the update still queues as a job of its own: jobs[0] is
    // the sale and jobs[1] the update.
    db->orders().updateOrderFields(shop, id, {{"status", "void"}, {"voidReason", "ລູກຄ້າປ່ຽນໃຈ"}});
    db->outbox().enqueueStockDelta(shop, QStringLiteral("p1"), -2.0);
    // A put to "root:users" lands in the server's users collection, not in docs. The email given
    // here is a different one on purpose: the account's own must survive the push.
    db->outbox().enqueueDocPut(shop, QStringLiteral("root:users"), owner.uid,
            {{"name", "ນ້ອຍ"}, {"email", "other@shop.la"}, {"lastLogin", {{"__ts", 1735689600123}}}});
    // Read before the drain, which empties the outbox: the payloads and the movement's reference
    // are needed below to work out what the server should hold.
    const std::vector<local_core::OutboxEntry> jobs = db->outbox().outboxTake(10);
    ASSERT_EQ(jobs.size(), 4u);

    const local_core::SyncReport report = drain();
    EXPECT_EQ(report.pushed, 4) << report.text().toStdString();
    EXPECT_EQ(db->outbox().outboxCount(), 0);

    const std::vector<Json> orders = records("orders");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]["order_uid"], id.toStdString());
    EXPECT_EQ(orders[0]["shop"], shop.toStdString());
    EXPECT_EQ(orders[0]["queue_no"], 7);
    EXPECT_EQ(orders[0]["date_ms"], 1735689600000);
    // A plain sale push leaves the deletion mark out altogether; it appears once the order is
    // deleted, at the end of this test.
    EXPECT_FALSE(orders[0].contains("deleted"));
    // The server should hold the sale's payload with the update's fields laid over it, so the same
    // overlay is built here from the two jobs.
    Json expected = jobs[0].payload;
    for (auto it = jobs[1].payload.begin(); it != jobs[1].payload.end(); ++it)
        if (it.key() != "base") // the device's own copy before the change stays on the device
            expected[it.key()] = it.value();
    EXPECT_EQ(payloadOf(orders[0]), expected);
    EXPECT_EQ(payloadOf(orders[0])["status"], "void");

    const std::vector<Json> moves = records("stock_moves");
    ASSERT_EQ(moves.size(), 1u);
    // The key is the SHA-256, in hex, of a compact JSON array of device id and job reference:
    // device d and reference r hash the text ["d","r"]. It is spelled out by hand, not taken from
    // InventorySyncTarget::movementKey, so a change of format fails here.
    const QByteArray pair = "[\"" + db->deviceId().toUtf8() + "\",\"" + jobs[2].refId.toUtf8() + "\"]";
    EXPECT_EQ(moves[0]["shop"], shop.toStdString());
    EXPECT_EQ(moves[0]["product"], "p1");
    EXPECT_EQ(moves[0]["delta"], -2.0);
    EXPECT_EQ(moves[0]["device"], db->deviceId().toStdString());
    EXPECT_EQ(moves[0]["movementKey"],
            QCryptographicHash::hash(pair, QCryptographicHash::Sha256).toHex().toStdString());

    const base::HttpReply user = server.get(QStringLiteral("/api/collections/users/records/") + owner.uid, owner.token);
    ASSERT_EQ(user.status, 200);
    const Json u = *user.json();
    EXPECT_EQ(u["name"], "ນ້ອຍ");
    // The {"__ts": 1735689600123} given above arrives as ISO text in UTC, with its 123
    // milliseconds kept.
    EXPECT_EQ(u["lastLogin"], "2025-01-01T00:00:00.123Z");
    EXPECT_EQ(u["email"], owner.email.toStdString());

    // Deleting the order marks the server's record; the pull gives it back as deleted.
    db->orders().deleteOrder(shop, id);
    EXPECT_EQ(drain().pushed, 1);
    // The record stays in place with its mark set, so other devices can learn of the deletion from
    // a pull.
    EXPECT_EQ(records("orders")[0]["deleted"], true);
}

TEST_F(ServerSync, PushesDocumentPutsMergesIncrementsAndDeletes)
{
    db->documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m1"),
            {{"name", "Noy"}, {"points", 0}, {"tier", "gold"}});
    db->documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m2"), {{"name", "Kham"}});
    ASSERT_EQ(drain().pushed, 2);

    // The list names the fields this put covers. "tier" is listed but has no value, which removes
    // it on the server, while "points" is not listed and is left alone.
    db->outbox().enqueueDocPut(shop, QStringLiteral("members"), QStringLiteral("m1"), {{"name", "Noy K"}},
            QStringList{QStringLiteral("name"), QStringLiteral("tier")});
    db->documents().incDocField(shop, QStringLiteral("members"), QStringLiteral("m1"), QStringLiteral("points"), 5);
    // Both increments count: 0 + 5 + 2.5 gives the 7.5 expected below.
    db->documents().incDocField(shop, QStringLiteral("members"), QStringLiteral("m1"), QStringLiteral("points"), 2.5);
    // No such document exists yet, so the increment has to create it, starting from nothing.
    db->documents().incDocField(shop, QStringLiteral("counters"), QStringLiteral("c1"), QStringLiteral("n"), 3);
    db->documents().deleteDoc(shop, QStringLiteral("members"), QStringLiteral("m2"));
    const local_core::SyncReport report = drain();
    // The masked put, three increments and the delete: increments of the same field are not folded
    // into one job.
    EXPECT_EQ(report.pushed, 5) << report.text().toStdString();

    const std::vector<Json> m1 = records("docs", QStringLiteral("doc_uid=\"%1/members/m1\"").arg(shop));
    ASSERT_EQ(m1.size(), 1u);
    EXPECT_EQ(m1[0]["shop"], shop.toStdString());
    EXPECT_EQ(m1[0]["col"], "members");
    EXPECT_EQ(m1[0]["doc_id"], "m1");
    EXPECT_EQ(m1[0]["deleted"], false);
    EXPECT_EQ(payloadOf(m1[0]), (Json{{"name", "Noy K"}, {"points", 7.5}}));

    const std::vector<Json> c1 = records("docs", QStringLiteral("doc_id=\"c1\""));
    ASSERT_EQ(c1.size(), 1u);
    EXPECT_EQ(payloadOf(c1[0]), (Json{{"n", 3}}));
    // A document made by an increment alone carries no deletion mark, unlike m1, whose put wrote
    // false.
    EXPECT_FALSE(c1[0].contains("deleted"));

    const std::vector<Json> m2 = records("docs", QStringLiteral("doc_id=\"m2\""));
    ASSERT_EQ(m2.size(), 1u);
    EXPECT_EQ(m2[0]["deleted"], true);
    // Deleting a member sets the mark and leaves its last payload on the server.
    EXPECT_EQ(payloadOf(m2[0]), (Json{{"name", "Kham"}}));

    // A put revives a deleted document.
    db->documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m2"), {{"name", "Kham 2"}});
    EXPECT_EQ(drain().pushed, 1);
    EXPECT_EQ(records("docs", QStringLiteral("doc_id=\"m2\""))[0]["deleted"], false);
    // Three documents, and one ledger record per increment.
    const std::vector<Json> all = records("docs");
    // Ledger records share the docs collection, so they are told apart by kind; a record without
    // one reads as empty text and counts as a document.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Json &r) { return r.value("kind", "") != "inc"; }), 3);
    EXPECT_EQ(records("docs", QStringLiteral("kind=\"inc\"")).size(), 3u);
}

TEST_F(ServerSync, PullsEveryPageOfAnotherDevicesRecords)
{
    // Pages of 50, so a call's page cap shows with a thousand records.
    engine = std::make_unique<SyncEngine>(
            *db, *target, SyncEngine::kMaxTries, SyncEngine::kBatchSize, local_core::PullPaging{50, 20});
    // 50 more than the 1000 records that one call may read, so a second call is needed.
    constexpr int kDocs = 1050;
    for (int i = 0; i < kDocs; ++i) {
        // Padded to four digits, so 7 becomes m0007 and the last one is m1049, the id looked up
        // below.
        const std::string docId = QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
        // Written straight to the server, past this device's store and outbox, so the pull meets
        // records it has never seen.
        server.createRecord(QStringLiteral("docs"),
                {{"doc_uid", shop.toStdString() + "/members/" + docId}, {"shop", shop.toStdString()},
                        {"col", "members"}, {"doc_id", docId}, {"payload", Json{{"n", i}}.dump()}, {"deleted", false}},
                owner.token);
    }
    server.createRecord(QStringLiteral("orders"),
            {{"order_uid", "POS-1-other"}, {"shop", shop.toStdString()}, {"queue_no", 2}, {"date_ms", 1735689600000},
                    {"payload", Json{{"shopId", shop.toStdString()}, {"orderId", "POS-1-other"}, {"status", "paid"},
                                        {"finalAmount", 9000.0}, {"items", Json::array()}}
                                        .dump()}},
            owner.token);

    int applied = 0;
    int pulls = 0;
    local_core::PullReport report;
    do {
        report = testsupport::run(engine->pull(shop));
        ASSERT_FALSE(report.message) << report.message->toStdString();
        // Added up over the calls, since a report covers its own call and not the whole catch-up.
        applied += report.applied;
    } while (report.more && ++pulls < 5);
    // The counter rises only when a call says there is more: the first call does, making it 1, and
    // the second ends the loop before the increment. The limit of 5 keeps a pull that never
    // finishes from hanging the test.
    EXPECT_EQ(pulls, 1); // 20 pages of 50 per call, then the rest
    EXPECT_EQ(applied, kDocs + 1);
    const std::vector<Json> docs = db->documents().docs(shop, QStringLiteral("members"));
    ASSERT_EQ(docs.size(), size_t(kDocs));
    const auto last = db->documents().doc(shop, QStringLiteral("members"), QStringLiteral("m1049"));
    ASSERT_TRUE(last);
    EXPECT_EQ((*last)["n"], 1049);
    EXPECT_TRUE(db->orders().orderExists(shop, QStringLiteral("POS-1-other")));

    // Nothing new: an empty pull.
    EXPECT_EQ(testsupport::run(engine->pull(shop)).applied, 0);
}

TEST_F(ServerSync, AFirstPullCountsTheProductsComingAndWritesABigPageInSlices)
{
    // More than one page of 500, so the count shown to the user can't be taken from the size of
    // the first page.
    constexpr int kProducts = 600;
    for (int i = 0; i < kProducts; ++i) {
        const std::string docId = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
        server.createRecord(QStringLiteral("docs"),
                {{"doc_uid", shop.toStdString() + "/products/" + docId}, {"shop", shop.toStdString()},
                        {"col", "products"}, {"doc_id", docId},
                        {"payload", Json{{"name", docId}, {"priceM", 1000}}.dump()}, {"deleted", false}},
                owner.token);
    }
    // One document that is no product. It makes 601 records in all, so a total of 600 proves that
    // the members were left out of the count.
    server.createRecord(QStringLiteral("docs"),
            {{"doc_uid", shop.toStdString() + "/members/m1"}, {"shop", shop.toStdString()},
                    {"col", "members"}, {"doc_id", "m1"}, {"payload", Json{{"n", 1}}.dump()},
                    {"deleted", false}},
            owner.token);

    std::vector<int> slices;
    QString totalSeen;
    // Declared after the two variables the callback writes to, so it is destroyed before them.
    QObject context;
    db->changeDetails(&context, [&](const local_core::StoreChange &c) {
        if (c.collection != QLatin1String("products"))
            return;
        slices.push_back(int(c.ids.size()));
        // Read inside the callback, while the pull is still running, because the total is cleared
        // at its end. Only the first slice's reading is kept.
        if (totalSeen.isEmpty())
            totalSeen = db->getMeta(SyncEngine::firstPullTotalKey(shop)).value_or(QString());
    });
    const local_core::PullReport report = testsupport::run(engine->pull(shop));
    ASSERT_FALSE(report.message);
    EXPECT_EQ(report.applied, kProducts + 1);
    EXPECT_EQ(db->catalogue().products(shop, LocalDb::Ingredients::Include).size(), size_t(kProducts));
    EXPECT_EQ(totalSeen, QStringLiteral("600")) << "the server's count of products alone";
    EXPECT_EQ(db->getMeta(SyncEngine::firstPullTotalKey(shop)), QString()) << "done: nothing to show";
    EXPECT_GT(slices.size(), 1u) << "a page of 500 is not written in one go";
    int heard = 0;
    for (int n : slices)
        heard += n;
    // Together with the check on the number of slices, this shows that slicing neither drops a
    // product nor announces one twice.
    EXPECT_EQ(heard, kProducts) << "every product named once";
    EXPECT_EQ(testsupport::run(engine->pull(shop)).applied, 0) << "the cursors moved slice by slice";
}

TEST_F(ServerSync, ChangesTheServerAlreadyHoldsAreDone)
{
    const QString id = QStringLiteral("POS-2-dup");
    // The server already has this order id, as if an earlier send had arrived without the device
    // hearing of it.
    server.createRecord(QStringLiteral("orders"), {{"order_uid", id.toStdString()}, {"payload", "{}"}}, owner.token);
    db->orders().saveSale(sale(id));
    db->outbox().enqueueStockDelta(shop, QStringLiteral("p1"), 1.0);
    // The sale was queued first, so the last of the two jobs is the stock movement. Its reference
    // is what the server's copy must be keyed by for the two to count as the same movement.
    const QString ref = db->outbox().outboxTake(2).back().refId;
    server.createRecord(QStringLiteral("stock_moves"),
            {{"product", "p1"}, {"delta", 1.0}, {"device", db->deviceId().toStdString()},
                    {"movementKey", data::InventorySyncTarget::movementKey(db->deviceId(), ref).toStdString()}},
            owner.token);

    const local_core::SyncReport report = drain();
    // A change the server already holds counts as pushed: its job leaves the outbox, and the
    // record counts below stay at one.
    EXPECT_EQ(report.pushed, 2) << report.text().toStdString();
    EXPECT_EQ(db->outbox().outboxCount(), 0);
    EXPECT_EQ(records("orders").size(), 1u);
    EXPECT_EQ(records("stock_moves").size(), 1u);
    // The sale itself is marked as synced too, not just its job removed.
    EXPECT_EQ(db->orders().unsyncedOrders(), 0);
}

TEST_F(ServerSync, AWriteCutOffBeforeItsReplyIsStoredOnce)
{
    // Each kind of change goes to its own collection and has its own way of being recognised when
    // sent again, so the same steps are run over the three.
    struct Case
    {
        const char *name;
        const char *collection;
        std::function<void()> change;
    };
    const Case cases[] = {
            {"sale", "orders", [&] { db->orders().saveSale(sale(QStringLiteral("POS-3-cut"))); }},
            {"stock movement", "stock_moves", [&] { db->outbox().enqueueStockDelta(shop, QStringLiteral("p9"), 4.0); }},
            {"document", "docs",
                    [&] { db->documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m9"), {{"name", "Cut"}}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/api/collections/%1/records").arg(QString::fromLatin1(c.collection));
        // The server carries out the write and then drops the connection, so the device can't tell
        // it from a request that never arrived.
        server.addFault({.method = "POST", .path = path, .drop = true});
        c.change();
        const local_core::SyncReport cut = drain();
        EXPECT_TRUE(cut.stopped);
        // A lost reply costs no try: the job has not been refused, so a bad connection can never
        // bring it nearer to being parked.
        EXPECT_EQ(db->outbox().outboxTake(1).front().tries, 0);
        EXPECT_TRUE(lastError().startsWith(QStringLiteral("retryable: "))) << lastError().toStdString();
        // This check keeps the test honest: without a stored record the next drain would be a
        // first send and not a repeat.
        EXPECT_EQ(records(c.collection).size(), 1u); // the write went through

        server.clearFaults();
        const local_core::SyncReport again = drain();
        EXPECT_EQ(again.pushed, 1) << again.text().toStdString();
        EXPECT_EQ(db->outbox().outboxCount(), 0);
        // Still one record after the second send, so the repeat was recognised and not stored
        // again.
        EXPECT_EQ(records(c.collection).size(), 1u);
    }
}

// Each write of an increment is stored and its reply lost (every send, Qt's own resend
// too), then the faults stop: however often the job went out, the points grow by 5 once.
// With the field contract no key and no If-Match protect it: a PATCH of the total that a
// retry sends again would add twice.
class ServerSyncContracts : public ServerSync, public testing::WithParamInterface<bool>
{
protected:
    // The parameter is the field switch: false runs each test against the full contract and true
    // against the field one. It can be read here because googletest sets it before it builds the
    // fixture.
    ServerSyncContracts() : ServerSync(GetParam()) {}
};

TEST_P(ServerSyncContracts, AnIncrementCutOffBeforeItsReplyIsAddedOnce)
{
    db->documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m1"), {{"points", 10}});
    ASSERT_EQ(drain().pushed, 1);
    const QString m1 = QStringLiteral("doc_uid=\"%1/members/m1\"").arg(shop);
    int points = 10;
    // The two writes are cut in turn. With POST the creation of a record loses its reply, with
    // PATCH the change of an existing one; the points go 10, 15, 20.
    for (const QByteArray method : {QByteArray("POST"), QByteArray("PATCH")}) {
        SCOPED_TRACE(method.toStdString());
        server.addFault({.method = method, .path = QStringLiteral("/api/collections/docs/records"), .drop = true});
        db->documents().incDocField(shop, QStringLiteral("members"), QStringLiteral("m1"), QStringLiteral("points"), 5);
        points += 5;
        // The write is stored here but its reply is lost, so the job stays at the head of the
        // queue.
        EXPECT_TRUE(drain().stopped);
        EXPECT_TRUE(drain().stopped); // sent again while the replies are still lost
        server.clearFaults();
        // By now the job has gone out in three drains and still counts as one push.
        EXPECT_EQ(drain().pushed, 1);
        EXPECT_EQ(db->outbox().outboxCount(), 0);
        EXPECT_EQ(payloadOf(records("docs", m1).at(0))["points"], points);
        // Another device pulls the document as its ledger gives it.
        base::SeededRandom otherRandom{12};
        // The points in the file name (other-15.db, other-20.db) give each round an empty store,
        // so the value read must come from this pull and not from the round before.
        auto other = LocalDb::open(path(QStringLiteral("other-%1.db").arg(points)), clock, otherRandom);
        auto otherTarget = data::serverSyncLinks(clock).makeTarget(server.baseUrl(), owner.token, *other);
        SyncEngine otherEngine(*other, *otherTarget);
        testsupport::run(otherEngine.pull(shop));
        // A missing document reads as null here, so it fails the comparison instead of throwing.
        EXPECT_EQ(other->documents().doc(shop, QStringLiteral("members"), QStringLiteral("m1")).value_or(Json())["points"], points);
    }
}

// Two devices hold member m1 as the server has it. The second changes the phone and pushes;
// the first, which has not pulled since, renames the member with a whole put that waited
// (its first send cut off). Its push finds the server's copy moved past what it held: it
// merges, so the phone stays as the second device wrote it, and both devices converge.
TEST_P(ServerSyncContracts, AStaleWholePutMergesOverTheNewerDocument)
{
    base::SeededRandom otherRandom{13};
    auto other = LocalDb::open(path(QStringLiteral("other.db")), clock, otherRandom);
    auto otherTarget = data::serverSyncLinks(clock).makeTarget(server.baseUrl(), owner.token, *other);
    SyncEngine otherEngine(*other, *otherTarget);

    db->documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m1"), {{"name", "Noy"}, {"phone", "020 1"}, {"tier", "gold"}});
    ASSERT_EQ(drain().pushed, 1);
    testsupport::run(otherEngine.pull(shop));

    // A put reads the server's copy before it writes. Failing that read stops the drain with
    // nothing written, which leaves the put waiting while the other device gets ahead.
    server.addFault({.method = "GET", .path = QStringLiteral("/api/collections/docs/records"), .status = 500});
    Json renamed = *db->documents().doc(shop, QStringLiteral("members"), QStringLiteral("m1"));
    // The local store adds the id to a document it hands out; it is no part of the member's own
    // fields.
    renamed.erase("id");
    renamed["name"] = "Noy K";
    // Leaving tier out of a whole put means removing it, so the merge must carry over a removal as
    // well as the new name.
    renamed.erase("tier");
    db->documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m1"), renamed);
    EXPECT_TRUE(drain().stopped);
    server.clearFaults();

    // A merge put that names the phone alone, so the second device makes no claim about name or
    // tier.
    other->documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m1"), {{"phone", "020 2"}}, LocalDb::Merge::Yes);
    ASSERT_EQ(testsupport::run(otherEngine.drain()).pushed, 1);

    EXPECT_EQ(drain().pushed, 1);
    // From the first device come "Noy K" and the missing tier, from the second "020 2". The old
    // "020 1" inside the waiting put loses, because the first device never changed it.
    const Json expected = {{"name", "Noy K"}, {"phone", "020 2"}};
    EXPECT_EQ(payloadOf(records("docs", QStringLiteral("doc_id=\"m1\"")).at(0)), expected);
    for (LocalDb *d : {db.get(), other.get()}) {
        auto t = data::serverSyncLinks(clock).makeTarget(server.baseUrl(), owner.token, *d);
        SyncEngine e(*d, *t);
        testsupport::run(e.pull(shop));
        Json local = d->documents().doc(shop, QStringLiteral("members"), QStringLiteral("m1")).value_or(Json());
        // Dropped so that the local copy can be compared with the server's payload, which has no
        // id field.
        local.erase("id");
        EXPECT_EQ(local, expected);
    }
}

// A second device of the shop, with its own store, target and engine.
struct OtherDevice
{
    // With `prefs`, the device's pulls follow its print relay roles.
    OtherDevice(testsupport::ServerProcess &server, const testsupport::ServerAccount &owner,
            base::ManualClock &clock, const QString &file, quint64 seed, base::Prefs *prefs = nullptr)
        : random(seed)
        , db(LocalDb::open(file, clock, random))
        , target(data::serverSyncLinks(clock, prefs, &testsupport::secureRandom()).makeTarget(server.baseUrl(), owner.token, *db))
        , engine(*db, *target)
    {}
    // Members are built in this order whatever the initialiser list says: the database needs the
    // random source, the target needs the database, and the engine needs both. Moving one up would
    // hand an unbuilt member to the next.
    base::SeededRandom random;
    std::unique_ptr<LocalDb> db;
    std::unique_ptr<local_core::SyncTarget> target;
    SyncEngine engine;
};

// Parses the order's full JSON, which holds fields that have no column, such as kitchenStatus.
// Gives null when the device has no such order; value() called on that null throws, which fails
// the test.
Json orderRaw(LocalDb &d, const QString &id)
{
    const std::optional<Json> row = d.orders().orderById(id);
    return row ? Json::parse((*row)["raw_json"].get<std::string>()) : Json();
}

// The first device updates sale s1 while it cannot reach the server; the second, which has
// the sale, marks it done in the kitchen and pushes first. The waiting update lays only what
// the first device changed over the server's newer order: the kitchen's mark and note stay,
// and both devices converge on both changes.
TEST_P(ServerSyncContracts, AWaitingOrderUpdateKeepsAnotherDevicesNewerChange)
{
    OtherDevice other(server, owner, clock, path(QStringLiteral("other.db")), 14);
    db->orders().saveSale(sale(QStringLiteral("s1")));
    ASSERT_EQ(drain().pushed, 1);
    // The other device needs the sale before it can change it, and this copy is the common ground
    // both changes start from.
    testsupport::run(other.engine.pull(shop));

    // An order update, too, first reads the server's copy, so failing the read holds the update
    // back without writing anything.
    server.addFault({.method = "GET", .path = QStringLiteral("/api/collections/orders/records"), .status = 500});
    db->orders().updateOrderFields(shop, QStringLiteral("s1"), {{"status", "voided"}});
    // The second update joins the one already waiting: after the faults stop, the drain reports a
    // single push that carries status, reason and queue number.
    db->orders().updateOrderFields(shop, QStringLiteral("s1"), {{"voidReason", "ລູກຄ້າປ່ຽນໃຈ"}, {"queueNumber", 9}});
    EXPECT_TRUE(drain().stopped);
    server.clearFaults();

    // Touches fields the first device leaves alone, so neither change has to give way to the
    // other.
    other.db->orders().updateOrderFields(shop, QStringLiteral("s1"), {{"kitchenStatus", "done"}, {"note", "ເຜັດໜ້ອຍ"}});
    ASSERT_EQ(testsupport::run(other.engine.drain()).pushed, 1);
    EXPECT_EQ(drain().pushed, 1);

    for (LocalDb *d : {db.get(), other.db.get()}) {
        // The first device needs a pull as well: the kitchen's mark reached the server from the
        // other device.
        pullAfresh(*d);
        const Json raw = orderRaw(*d, QStringLiteral("s1"));
        EXPECT_EQ(raw.value("status", Json()), "voided");
        EXPECT_EQ(raw.value("voidReason", Json()), "ລູກຄ້າປ່ຽນໃຈ");
        EXPECT_EQ(raw.value("kitchenStatus", Json()), "done");
        EXPECT_EQ(raw.value("note", Json()), "ເຜັດໜ້ອຍ");
        // The order's own columns have to follow the pulled JSON, not just the raw text checked
        // above. The queue number is 7 in the sale and 9 after the update.
        EXPECT_EQ((*d->orders().orderById(QStringLiteral("s1")))["status"], "voided");
        EXPECT_EQ((*d->orders().orderById(QStringLiteral("s1")))["queue_no"], 9) << "a number given after the sale";
    }
}

// A read-modify-write is stored and its reply lost; the other device then changes the same
// field and pushes; the first device's job goes out again. It finds its write already there
// and writes nothing: the newer change stands. Without the server's keys (field contract)
// the resend would set the older value again.
TEST_P(ServerSyncContracts, AResentWriteNeverUndoesANewerChange)
{
    using Change = std::function<void(LocalDb &, const std::string &)>;
    using Read = std::function<Json(LocalDb &)>;
    // change writes a value on whichever device it is given and read fetches the same field back,
    // so both devices run through the same code.
    struct Case
    {
        const char *name;
        const char *collection;
        Change change;
        Read read;
    };
    // Shared by the two document cases, which differ in how they write the phone and not in where
    // it is found.
    const Read phone = [this](LocalDb &d) {
        return d.documents().doc(shop, QStringLiteral("members"), QStringLiteral("m1")).value_or(Json()).value("phone", Json());
    };
    const Case cases[] = {
            {"order update", "orders",
                    [this](LocalDb &d, const std::string &v) {
                        d.orders().updateOrderFields(shop, QStringLiteral("s1"), {{"table", v}});
                    },
                    [](LocalDb &d) { return orderRaw(d, QStringLiteral("s1")).value("table", Json()); }},
            {"merge put", "docs",
                    [this](LocalDb &d, const std::string &v) {
                        d.documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m1"), {{"phone", v}}, LocalDb::Merge::Yes);
                    },
                    phone},
            {"whole put", "docs",
                    [this](LocalDb &d, const std::string &v) {
                        // A whole put replaces the document, so the name is repeated to keep it.
                        d.documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m1"), {{"name", "Noy"}, {"phone", v}});
                    },
                    phone},
    };
    OtherDevice other(server, owner, clock, path(QStringLiteral("other.db")), 15);
    db->orders().saveSale(sale(QStringLiteral("s1")));
    db->documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m1"), {{"name", "Noy"}, {"phone", "020 0"}});
    // Both devices must start from the same sale and member, so these go up before the other
    // device pulls.
    ASSERT_EQ(drain().pushed, 2);
    testsupport::run(other.engine.pull(shop));
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // New values in each round (A1 and B1, then A2 and B2): the two document cases share one
        // field, and a value left from the last round must not pass for this one.
        const std::string mine = "A" + std::to_string(++n);
        const std::string theirs = "B" + std::to_string(n);
        // Dropped after the server has stored it, so the server holds the A value although this
        // device still has the job waiting.
        server.addFault({.method = "PATCH",
                .path = QStringLiteral("/api/collections/%1/records").arg(QString::fromLatin1(c.collection)),
                .drop = true});
        c.change(*db, mine);
        EXPECT_TRUE(drain().stopped);
        server.clearFaults();

        c.change(*other.db, theirs);
        // Must come before the first device's repeat: the server now holds the B value, which is
        // what the repeat could overwrite.
        ASSERT_EQ(testsupport::run(other.engine.drain()).pushed, 1);
        // The repeat finishes the job, so it counts as pushed even though it must leave the record
        // as it is.
        EXPECT_EQ(drain().pushed, 1);
        for (LocalDb *d : {db.get(), other.db.get()}) {
            pullAfresh(*d);
            EXPECT_EQ(c.read(*d), theirs);
        }
    }
}

// Print jobs reach the station and their sender only: a device that is no station pulls
// every other document (a counted one included) but not another device's job, and the
// deletion of a job it still holds from before. A deleted job keeps no picture or bytes on the
// server.
TEST_F(ServerSync, PrintJobsReachOnlyTheStationAndTheirSender)
{
    // Three roles: the sender makes the jobs, the station prints them, and the bystander does
    // neither once its switch is off.
    base::MemoryPrefs senderPrefs, bystanderPrefs, stationPrefs;
    stationPrefs.setBool(QStringLiteral("print_relay_station"), true);
    bystanderPrefs.setBool(QStringLiteral("print_relay_station"), true); // until the first job arrived
    OtherDevice sender(server, owner, clock, path(QStringLiteral("sender.db")), 31, &senderPrefs);
    OtherDevice bystander(server, owner, clock, path(QStringLiteral("bystander.db")), 32, &bystanderPrefs);
    OtherDevice station(server, owner, clock, path(QStringLiteral("station.db")), 33, &stationPrefs);
    base::SeededRandom ids{34};
    // The relay's device id comes from the preferences and not from the database. It marks the
    // job's sender, and the server's record carries it as its device.
    const QString senderId = core::PrintRelay::deviceId(senderPrefs, ids);
    const QString stationId = core::PrintRelay::deviceId(stationPrefs, ids);
    auto job = [&](const char *bytes) {
        return Json{{"kind", "raw"}, {"paper", "80mm"}, {"bytes", bytes}, {"status", "new"}, {"ms", 1},
                {"fromId", senderId.toStdString()}, {"from", "Till 1"}};
    };
    const QString jobs = QStringLiteral("print_jobs");
    auto pull = [&](OtherDevice &d) { testsupport::run(d.engine.pull(shop)); };
    auto has = [&](OtherDevice &d, const char *id) { return d.db->documents().doc(shop, jobs, QString::fromLatin1(id)).has_value(); };

    sender.db->documents().putDoc(shop, jobs, QStringLiteral("pj_1"), job("aGVsbG8K"));
    ASSERT_EQ(testsupport::run(sender.engine.drain()).pushed, 1);
    // Pulled while the switch is still on, so the bystander really holds pj_1 when its scope
    // narrows.
    pull(bystander);
    ASSERT_TRUE(has(bystander, "pj_1"));
    // Its target was built earlier and is not rebuilt, so the later pulls have to follow the
    // preference as it stands when they run.
    bystanderPrefs.setBool(QStringLiteral("print_relay_station"), false);

    sender.db->documents().putDoc(shop, jobs, QStringLiteral("pj_2"), job("d29ybGQK"));
    sender.db->documents().putDoc(shop, QStringLiteral("members"), QStringLiteral("m1"), {{"name", "Noy"}, {"points", 1}});
    sender.db->documents().incDocField(shop, QStringLiteral("members"), QStringLiteral("m1"), QStringLiteral("points"), 4);
    // The second job, the member and its increment.
    ASSERT_EQ(testsupport::run(sender.engine.drain()).pushed, 3);
    pull(station);
    pull(bystander);
    EXPECT_TRUE(has(station, "pj_1"));
    EXPECT_TRUE(has(station, "pj_2"));
    EXPECT_FALSE(has(bystander, "pj_2"));
    // 1 from the put and 4 from the increment: the narrower pull still brings in the ledger
    // records that make up a counted document.
    EXPECT_EQ(bystander.db->documents().doc(shop, QStringLiteral("members"), QStringLiteral("m1")).value_or(Json())["points"], 5);

    // The station takes both jobs: the sender sees its own jobs' status, the bystander nothing.
    for (const char *id : {"pj_1", "pj_2"})
        station.db->documents().putDoc(shop, jobs, QString::fromLatin1(id), {{"status", "printing"}, {"by", stationId.toStdString()}},
                LocalDb::Merge::Yes);
    ASSERT_EQ(testsupport::run(station.engine.drain()).pushed, 2);
    pull(sender);
    pull(bystander);
    // The sender is no station but still follows its own jobs, which is how it learns that
    // printing has begun.
    EXPECT_EQ(sender.db->documents().doc(shop, jobs, QStringLiteral("pj_2")).value_or(Json())["status"], "printing");
    EXPECT_FALSE(has(bystander, "pj_2"));
    // The bystander's old copy keeps its first status, because the update belongs to a job outside
    // its scope. The deletion below must reach it all the same, or the copy would stay for good.
    EXPECT_EQ(bystander.db->documents().doc(shop, jobs, QStringLiteral("pj_1")).value_or(Json())["status"], "new");

    // Printed: deleted everywhere it was, and nothing of it stays on the server.
    station.db->documents().deleteDoc(shop, jobs, QStringLiteral("pj_1"));
    station.db->documents().deleteDoc(shop, jobs, QStringLiteral("pj_2"));
    ASSERT_EQ(testsupport::run(station.engine.drain()).pushed, 2);
    for (OtherDevice *d : {&sender, &bystander, &station}) {
        pull(*d);
        EXPECT_FALSE(has(*d, "pj_1"));
        EXPECT_FALSE(has(*d, "pj_2"));
    }
    for (const Json &r : records("docs", QStringLiteral("col=\"print_jobs\""))) {
        // The records remain as marks of the deletion, so a device that pulls late still hears of
        // it.
        EXPECT_EQ(r["deleted"], true);
        // The server's own stamps alone: the writing account, and as its sender the account
        // too, since its session named no device.
        EXPECT_EQ(payloadOf(r), (Json{{"sentBy", owner.uid.toStdString()},
                                        {"sentDevice", "account:" + owner.uid.toStdString()}}));
        // The sender's id outlives the payload. The station did the deleting, yet the record still
        // names the device that made the job.
        EXPECT_EQ(r["device"], senderId.toStdString());
    }
    // Without this count the loop above would also pass on an empty list.
    EXPECT_EQ(records("docs", QStringLiteral("col=\"print_jobs\"")).size(), 2u);
}

// A server whose documents have no `device` refuses the filter of a scoped pull (400): the
// device that is no station reads on without the scope instead of stopping at the documents.
TEST_F(ServerSync, APullWhoseScopeTheServerRefusesGoesOnWithoutIt)
{
    // The station switch is not set in tillPrefs, so the till's pulls are scoped ones.
    base::MemoryPrefs senderPrefs, tillPrefs;
    OtherDevice sender(server, owner, clock, path(QStringLiteral("sender.db")), 41, &senderPrefs);
    OtherDevice till(server, owner, clock, path(QStringLiteral("till.db")), 42, &tillPrefs);
    const QString members = QStringLiteral("members");
    sender.db->documents().putDoc(shop, members, QStringLiteral("m0"), {{"name", "Bua"}});
    ASSERT_EQ(testsupport::run(sender.engine.drain()).pushed, 1);
    testsupport::run(till.engine.pull(shop)); // past the first pull's count of products
    ASSERT_TRUE(till.db->documents().doc(shop, members, QStringLiteral("m0")).has_value());
    sender.db->documents().putDoc(shop, members, QStringLiteral("m1"), {{"name", "Noy"}});
    ASSERT_EQ(testsupport::run(sender.engine.drain()).pushed, 1);

    // Fails a single request: the scoped read gets the 400, and the read that follows it without
    // the scope is answered as usual.
    server.addFault({.method = "GET", .path = QStringLiteral("/api/collections/docs/records"), .status = 400, .times = 1});
    const local_core::PullReport report = testsupport::run(till.engine.pull(shop));
    server.clearFaults();
    // The refusal is dealt with inside the pull, so the report carries no message.
    EXPECT_FALSE(report.message) << report.message.value_or(QString()).toStdString();
    EXPECT_TRUE(till.db->documents().doc(shop, members, QStringLiteral("m1")).has_value());

    sender.db->documents().putDoc(shop, members, QStringLiteral("m2"), {{"name", "Kham"}});
    ASSERT_EQ(testsupport::run(sender.engine.drain()).pushed, 1);
    testsupport::run(till.engine.pull(shop));
    // A later pull by the same target also gets through and picks up from where the last one
    // ended.
    EXPECT_TRUE(till.db->documents().doc(shop, members, QStringLiteral("m2")).has_value());
}

// Runs each ServerSyncContracts test twice; the suffix Full or Field in the test's name tells
// which contract failed.
INSTANTIATE_TEST_SUITE_P(Contracts, ServerSyncContracts, testing::Values(false, true),
        [](const auto &info) { return info.param ? "Field" : "Full"; });

// A refusal of one sale (403: no try of it can pass) parks it at once; the sales behind it go on.
TEST_F(ServerSync, AForbiddenSaleParksAndTheSalesBehindItArrive)
{
    server.addFault({.method = "POST", .path = QStringLiteral("/api/collections/orders/records"), .status = 403});
    db->orders().saveSale(sale(QStringLiteral("POS-5-bad")));
    const local_core::SyncReport refused = drain();
    // A 403 concerns this one sale, so the drain is not stopped as it is by a server fault or a
    // time-out.
    EXPECT_FALSE(refused.stopped);
    EXPECT_EQ(refused.parked, 1);
    server.clearFaults();
    db->orders().saveSale(sale(QStringLiteral("POS-5-good")));
    const local_core::SyncReport r = drain();
    EXPECT_EQ(r.pushed, 1);
    // Still the first sale. The fault is gone and a new send would succeed, but a parked job is
    // not sent by itself, so the server ends up with the good sale alone.
    EXPECT_EQ(r.parked, 1);
    ASSERT_EQ(records("orders").size(), 1u);
    EXPECT_EQ(records("orders")[0]["order_uid"], "POS-5-good");
}

TEST_F(ServerSync, ServerFaultsAndTimeOutsAreRetryableRefusalsArePermanent)
{
    // A short time-out so the test does not wait the product's 20 seconds.
    target = std::make_unique<data::InventorySyncTarget>(owner.token, server.baseUrl(), *db, 300);
    // The fixture's engine works with the target it was built on, so a new target needs a new
    // engine.
    engine = std::make_unique<SyncEngine>(*db, *target);
    struct Case
    {
        const char *name;
        const char *collection;
        // 0 forces no status: in those rows the delay of 3000 ms alone, ten times the time-out of
        // 300 ms, makes the request fail.
        int status;
        int delayMs;
        const char *error; // the job's stored error, up to the server's own text
        // Also says whether the drain stops. A retryable error costs no try and stops it; a
        // permanent one costs a try and lets it go on.
        int tries;
    };
    const Case cases[] = {
            {"sale, server fault", "orders", 500, 0, "retryable: ເຊີເວີຜິດພາດ 500", 0},
            {"sale, time-out", "orders", 0, 3000, "retryable: ຕິດຕໍ່ເຊີເວີບໍ່ໄດ້: time-out", 0},
            {"sale, refused", "orders", 400, 0, "permanent: 400: {\"status\":400", 1},
            {"stock, server fault", "stock_moves", 503, 0, "retryable: Stock sync 503", 0},
            {"stock, time-out", "stock_moves", 0, 3000, "retryable: Stock sync: time-out", 0},
            {"stock, refused", "stock_moves", 400, 0, "permanent: Stock sync 400: {\"status\":400", 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.addFault({.method = "POST",
                .path = QStringLiteral("/api/collections/%1/records").arg(QString::fromLatin1(c.collection)),
                .status = c.status,
                .delayMs = c.delayMs});
        // One branch runs in each round, so n grows by one and every sale id or product is new.
        if (QByteArray(c.collection) == "orders")
            db->orders().saveSale(sale(QStringLiteral("POS-4-%1").arg(++n)));
        else
            db->outbox().enqueueStockDelta(shop, QStringLiteral("p%1").arg(++n), 1.0);
        const local_core::SyncReport report = drain();
        EXPECT_EQ(report.stopped, c.tries == 0);
        EXPECT_TRUE(lastError().startsWith(QString::fromUtf8(c.error))) << lastError().toStdString();
        EXPECT_EQ(db->outbox().outboxTake(1).front().tries, c.tries);

        server.clearFaults();
        // Even the job refused with 400 goes through now: unlike a 403, a first 400 uses up one
        // try and leaves the job in the queue.
        EXPECT_EQ(drain().pushed, 1);
        EXPECT_EQ(db->outbox().outboxCount(), 0);
    }
    // One record for each of the three sales, the timed-out one included, though it was sent
    // twice.
    EXPECT_EQ(records("orders").size(), 3u);
}

TEST_F(ServerSync, ServerRefusesAWriteOverAChangedRecord)
{
    const Json rec = server.createRecord(QStringLiteral("docs"),
            {{"doc_uid", "x/members/m1"}, {"payload", "{}"}}, owner.token);
    const QString path = QStringLiteral("/api/collections/docs/records/") + QString::fromStdString(rec["id"].get<std::string>());
    // If-Match takes a quoted tag, and this server's tag is the record's update time, so the value
    // just read is put in quotes.
    const QByteArray read = '"' + QByteArray::fromStdString(rec["updated"].get<std::string>()) + '"';
    auto patch = [&](const QByteArray &ifMatch) {
        base::HttpRequest req;
        req.method = "PATCH";
        req.url = server.url(path);
        req.setHeader("Authorization", owner.token.toUtf8());
        // Without a tag the header is left off altogether, which makes the write unconditional.
        if (!ifMatch.isEmpty())
            req.setHeader("If-Match", ifMatch);
        req.setJson(Json{{"payload", "{\"n\":1}"}});
        return server.send(req);
    };
    const base::HttpReply first = patch(read);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // The first patch moved the update time, so the tag that passed a moment ago is out of date
    // and the same request is refused.
    EXPECT_EQ(patch(read).status, 412); // the record changed since it was read
    // The first reply carries the new update time, so a writer can go on from it without reading
    // the record again.
    EXPECT_EQ(patch('"' + QByteArray::fromStdString((*first.json())["updated"].get<std::string>()) + '"').status, 200);
    // The condition is the client's choice: a write without the header is accepted whatever has
    // changed.
    EXPECT_EQ(patch({}).status, 200);
}

} // namespace
