#include "sync_fixture.h"
#include "local_core/store/catalogue_store.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/store/pulls_store.h"

#include <QCoro/QCoroSignal>

using namespace storetest;
using Fault = storetest::InMemoryTarget::Fault;
using local_core::LocalDb;
using local_core::SyncFailureKind;

namespace {

class PullTest : public SyncTest
{
protected:
    void serverMembers(int n, int from = 0)
    {
        for (int i = from; i < from + n; ++i)
            target.serverPutDoc(q("s1"), q("members"),
                    QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0')),
                    Json{{"name", "member"}, {"points", i}});
    }
    void serverOrders(int n)
    {
        for (int i = 0; i < n; ++i)
            target.serverCreateOrder(
                    serverOrder(QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')), 1000 + i));
    }
    qint64 stock(const char *id)
    {
        return db->catalogue().productRow(q("s1"), q(id))
                .value_or(Json{{"stock", -999}})["stock"]
                .get<qint64>();
    }
};

TEST_F(PullTest, FirstPullReadsTheThreeStreamsPageByPage)
{
    serverMembers(30);
    serverOrders(120);
    target.serverPutDoc(q("other"), q("members"), q("x"), Json::object()); // another shop's
    const auto r = pull();
    EXPECT_EQ(r.pages, 7); // docs 30 and an empty page, stock empty, orders 50 + 50 + 20 and an empty page
    EXPECT_EQ(r.applied, 150);
    EXPECT_EQ(r.skipped, 0);
    EXPECT_FALSE(r.more);
    EXPECT_FALSE(r.message);
    EXPECT_EQ(db->documents().docs(q("s1"), q("members")).size(), 30u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders WHERE synced = 1"), 120);
    EXPECT_EQ(count("SELECT COUNT(*) FROM order_items"), 120);
    EXPECT_EQ(db->outbox().outboxCount(), 0); // what came from the server is not sent back

    const auto again = pull();
    EXPECT_EQ(again.applied, 0);
    EXPECT_EQ(again.pages, 3); // one empty page per stream
}

// A server may cut a page short of what was asked (the stand-in at 16 MB): the pull goes on
// from the page's cursor until a page comes back empty, in one call.
// A server slow to count its products: the count, and every page of documents after the
// first, wait until the test lets them through.
class SlowCountTarget : public InMemoryTarget
{
public:
    QCoro::Task<std::optional<qint64>> countDocs(QString, QString col) override
    {
        ++counts;
        co_await qCoro(&countGate, &PushGate::opened);
        co_return col == QLatin1String("products") ? std::optional<qint64>(125) : std::nullopt;
    }
    QCoro::Task<std::vector<local_core::RemoteDoc>> fetchDocsSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override
    {
        if (cursor && !pagesOpen)
            co_await qCoro(&pageGate, &PushGate::opened);
        co_return co_await InMemoryTarget::fetchDocsSince(std::move(cursor), pageSize, std::move(shopId));
    }
    void openPages()
    {
        pagesOpen = true;
        Q_EMIT pageGate.opened();
    }

    PushGate countGate, pageGate;
    int counts = 0;
    bool pagesOpen = false;
};

// A first pull asks for the server's count of products beside its first page: the page is
// written without waiting for it, the figure is stored the moment it comes, and the pull ends
// only with its count, so its end still leaves nothing to show. A page that fails keeps the
// figure for the pull that goes on, which does not ask again.
TEST_F(PullTest, TheFirstPageIsNotHeldBehindTheProductCount)
{
    struct Case
    {
        const char *name;
        bool countFirst; // the count comes before the second page, else after the last
        bool failSecondPage;
    };
    const Case cases[] = {{"during", true, false}, {"after", false, false}, {"failed", true, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        SlowCountTarget server;
        for (int i = 0; i < 120; ++i)
            server.serverPutDoc(q("s1"), q("products"), QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
                    Json{{"name", "p"}, {"priceM", 1000}});
        if (k.failSecondPage)
            server.failNextFetches(SyncFailureKind::retryable, 1, 1);
        std::unique_ptr<LocalDb> store =
                LocalDb::open(path(QString::fromLatin1(k.name) + QStringLiteral(".db")), clock, random);
        local_core::SyncEngine engine(*store, server, local_core::SyncEngine::kMaxTries,
                local_core::SyncEngine::kBatchSize, kPaging);
        const QString key = local_core::SyncEngine::firstPullTotalKey(q("s1"));
        const auto stored = [&] {
            return store->catalogue().products(q("s1"), LocalDb::Ingredients::Include).size();
        };

        QCoro::Task<local_core::PullReport> pulling = engine.pull(q("s1"));
        ASSERT_TRUE(testsupport::spinUntil([&] { return stored() == 50; })) << "the first page waited";
        EXPECT_EQ(server.counts, 1);
        EXPECT_FALSE(store->getMeta(key));
        if (k.countFirst) {
            Q_EMIT server.countGate.opened();
            EXPECT_TRUE(testsupport::spinUntil([&] { return store->getMeta(key) == q("125"); }))
                    << "stored as it came";
            EXPECT_EQ(stored(), 50u);
            server.openPages();
        } else {
            server.openPages();
            ASSERT_TRUE(testsupport::spinUntil([&] { return stored() == 120; }));
            testsupport::spin();
            EXPECT_FALSE(pulling.isReady()) << "the pull ended before its count";
            Q_EMIT server.countGate.opened();
        }
        const local_core::PullReport r = testsupport::run(std::move(pulling));
        EXPECT_EQ(bool(r.message), k.failSecondPage);
        if (k.failSecondPage) {
            EXPECT_EQ(stored(), 50u);
            EXPECT_EQ(store->getMeta(key), q("125")) << "kept for the pull that goes on";
            EXPECT_FALSE(testsupport::run(engine.pull(q("s1"))).message);
            EXPECT_EQ(server.counts, 1) << "asked once";
        }
        EXPECT_EQ(stored(), 120u);
        EXPECT_EQ(store->getMeta(key), QString()) << "done: nothing to show";
    }
}

TEST_F(PullTest, APageCutShortIsNoEnd)
{
    serverMembers(30);
    target.cutDocPagesAt(7);
    const auto r = pull();
    EXPECT_EQ(r.applied, 30);
    EXPECT_FALSE(r.more);
    EXPECT_EQ(db->documents().docs(q("s1"), q("members")).size(), 30u);
}

TEST_F(PullTest, DocumentsBacklogReturnsMoreBeforeStockAndOrders)
{
    serverMembers(1050);
    serverOrders(3);
    target.serverAddMoves(q("s1"), q("p1"), 1, q("other-device"));
    auto r = pull();
    EXPECT_EQ(r.pages, 20);
    EXPECT_EQ(r.applied, 1000);
    EXPECT_TRUE(r.more);
    EXPECT_FALSE(db->pulls().pullCursor(q("s1")));
    EXPECT_FALSE(db->pulls().pullCursorFor(q("s1"), q("stock")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 0);

    r = pull();
    EXPECT_EQ(r.pages, 6); // the last full page, an empty one, movements and orders, each with an empty one
    EXPECT_EQ(r.applied, 50 + 1 + 3);
    EXPECT_FALSE(r.more);
    EXPECT_EQ(db->documents().docs(q("s1"), q("members")).size(), 1050u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM orphan_stock"), 1);
}

TEST_F(PullTest, StockMovementsSkipOwnDeviceAndWaitAsOrphansForTheirProduct)
{
    db->catalogue().upsertProduct(product(q("p1"), q("Tea"), 10));
    target.serverAddMoves(q("s1"), q("p1"), -2, q("other-device"));
    target.serverAddMoves(q("s1"), q("p1"), -5, db->deviceId()); // already in the local stock
    target.serverAddMoves(q("s1"), q("p9"), 3, q("other-device"), 2);
    auto r = pull();
    EXPECT_EQ(r.applied, 3);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(stock("p1"), 8);
    EXPECT_EQ(scalar("SELECT delta FROM orphan_stock WHERE product_id = 'p9'").toDouble(), 6.0);

    target.serverPutDoc(q("s1"), q("products"), q("p9"),
            Json{{"name", "Cake"}, {"priceM", 12000}, {"stock", 99}, {"sortOrder", 4}});
    r = pull();
    EXPECT_EQ(r.applied, 1);
    EXPECT_EQ(stock("p9"), 6); // from its movements, not the payload
    EXPECT_EQ(count("SELECT COUNT(*) FROM orphan_stock"), 0);
    EXPECT_EQ(db->catalogue().productRow(q("s1"), q("p9"))->at("sort_order"), 4);
    EXPECT_FALSE(Json::parse(db->catalogue().productRow(q("s1"), q("p9"))->at("raw_json").get<std::string>())
                         .contains("stock"));
}

TEST_F(PullTest, AStockPageAndItsCursorAreAppliedTogether)
{
    db->catalogue().upsertProduct(product(q("p1"), q("Tea"), 10));
    target.serverAddMoves(q("s1"), q("p1"), 5, q("other-device"));
    target.serverAddMoves(q("s1"), q("boom"), 1, q("other-device"));
    // A failure of the database in the middle of the page.
    db->database().exec("CREATE TEMP TRIGGER fail_orphan BEFORE INSERT ON orphan_stock"
                        " BEGIN SELECT RAISE(ABORT, 'disk I/O'); END");
    EXPECT_THROW(pull(), base::SqlError);
    EXPECT_EQ(stock("p1"), 10);
    EXPECT_FALSE(db->pulls().pullCursorFor(q("s1"), q("stock")));

    db->database().exec("DROP TRIGGER fail_orphan");
    pull();
    pull();
    EXPECT_EQ(stock("p1"), 15); // added once
}

TEST_F(PullTest, LocalChangesThatWaitWinOverTheServer)
{
    target.serverPutDoc(q("s1"), q("members"), q("m1"), Json{{"name", "Server"}});
    target.serverPutDoc(q("s1"), q("members"), q("m2"), Json{{"name", "Fresh"}});
    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json{{"name", "Local"}});
    auto r = pull();
    EXPECT_EQ(r.applied, 1);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(db->documents().doc(q("s1"), q("members"), q("m1"))->at("name"), "Local");
    EXPECT_EQ(db->documents().doc(q("s1"), q("members"), q("m2"))->at("name"), "Fresh");

    // Once the local change is on the server, it comes back with a newer cursor.
    drain();
    pull();
    EXPECT_EQ(db->documents().doc(q("s1"), q("members"), q("m1"))->at("name"), "Local");
    EXPECT_EQ(db->outbox().outboxCount(), 0);
}

TEST_F(PullTest, RemoteOrdersAreStoredDeletedOrPassedOver)
{
    Json noStatus = serverOrder(q("r1"), 1000);
    noStatus.erase("status");
    target.serverCreateOrder(noStatus);
    target.serverCreateOrder(
            serverOrder(q("r2"), 2000, {{"items", {{{"name", "Soup"}, {"image", "data:abc"}}}}}));
    target.serverCreateOrder(serverOrder(q("r3"), 3000));
    pull();
    const Json r1 = *db->orders().orderById(q("r1"));
    EXPECT_EQ(r1["status"], "pending");
    EXPECT_EQ(r1["synced"], 1);
    EXPECT_EQ(r1["queue_no"], 3);
    EXPECT_EQ(Json::parse(r1["raw_json"].get<std::string>()),
            (Json{{"queueNo", 3}, {"dateMs", 1000}, {"finalAmount", 5000.0},
                    {"paymentMethod", "cash"}, {"orderType", nullptr}, {"shiftId", nullptr},
                    {"id", "r1"}, {"cashierName", "Bo"}}));
    EXPECT_EQ(scalar("SELECT name || ':' || qty || ':' || price FROM order_items WHERE order_id = "
                     "'r1'"),
            q("Tea:2.0:2500.0"));
    EXPECT_EQ(scalar("SELECT name || ':' || qty FROM order_items WHERE order_id = 'r2'"),
            q("Soup:0.0"));

    db->orders().updateOrderFields(q("s1"), q("r3"), Json{{"status", "paid"}});
    target.serverDeleteOrder(q("r2"));
    target.serverDeleteOrder(q("r3"));
    const auto r = pull();
    EXPECT_EQ(r.applied, 1);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_FALSE(db->orders().orderById(q("r2")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM order_items WHERE order_id = 'r2'"), 0);
    EXPECT_EQ(db->orders().orderById(q("r3"))->at("status"), "paid"); // its update waits to be pushed
}

TEST_F(PullTest, AnotherDevicesChangeReachesASaleWhoseCreateReplyWasLost)
{
    db->orders().saveSale(sale(q("o1"), 1000));
    target.failNextPushes(Fault::TimeoutAfterApply);
    drain(); // on the server, still queued here
    target.serverUpdateOrder(
            Json{{"orderId", "o1"}, {"status", "voided"}, {"raw", {{"status", "voided"}}}});
    pull();
    EXPECT_EQ(db->orders().orderById(q("o1"))->at("status"), "voided");
    drain(); // the create is a repeat: done without a write
    EXPECT_EQ(db->outbox().outboxCount(), 0);
    EXPECT_EQ(target.orders().at(q("o1")).payload["status"], "voided");
    pull();
    EXPECT_EQ(db->orders().orderById(q("o1"))->at("status"), "voided");
}

TEST_F(PullTest, AFailureWhileFetchingOrdersKeepsWhatWasAppliedBefore)
{
    serverMembers(2);
    target.serverAddMoves(q("s1"), q("p1"), 1, q("other-device"));
    serverOrders(2);
    target.failNextFetches(SyncFailureKind::retryable, 1, 4); // docs, their end, stock, its end
    const auto r = pull();
    EXPECT_EQ(r.message, q("ດຶງ records ລົ້ມ 503"));
    EXPECT_FALSE(r.more);
    EXPECT_EQ(r.applied, 3);
    EXPECT_EQ(r.pages, 4);
    EXPECT_TRUE(db->pulls().pullCursorFor(q("s1"), q("docs")));
    EXPECT_TRUE(db->pulls().pullCursorFor(q("s1"), q("stock")));
    EXPECT_FALSE(db->pulls().pullCursor(q("s1")));
    EXPECT_EQ(pull().applied, 2);
}

TEST_F(PullTest, AMalformedOrderIsKeptAsideAndThePageGoesOn)
{
    target.serverCreateOrder(serverOrder(q("r1"), 1000));
    target.serverCreateOrder(serverOrder(q("r2"), 1000, {{"items", {"not a line"}}}));
    target.serverCreateOrder(serverOrder(q("r3"), 1000));
    const auto r = pull();
    EXPECT_FALSE(r.message);
    EXPECT_EQ(r.applied, 2);
    EXPECT_EQ(r.quarantined, 1);
    EXPECT_TRUE(db->orders().orderById(q("r1")));
    EXPECT_TRUE(db->orders().orderById(q("r3")));
    EXPECT_FALSE(db->orders().orderById(q("r2")));
    EXPECT_TRUE(db->pulls().pullCursor(q("s1"))); // the cursor went past it
    const auto held = db->pulls().quarantined(q("s1"));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].stream, q("orders"));
    EXPECT_EQ(held[0].recordId, q("r2"));
    EXPECT_FALSE(held[0].reason.isEmpty());

    // A newer version of the record that can be written clears it.
    target.serverUpdateOrder(Json{{"orderId", "r2"}, {"items", Json::array()}});
    EXPECT_EQ(pull().applied, 1);
    EXPECT_TRUE(db->orders().orderById(q("r2")));
    EXPECT_TRUE(db->pulls().quarantined(q("s1")).empty());
}

TEST_F(PullTest, RecordsKeptAsideAreTriedAgainByTheNextSession)
{
    target.serverCreateOrder(serverOrder(q("r1"), 1000, {{"items", {"not a line"}}}));
    pull();
    ASSERT_EQ(db->pulls().quarantined(q("s1")).size(), 1u);
    // A record kept aside, as a program that could not write it left it.
    Json record = db->pulls().quarantined(q("s1"))[0].record;
    record["payload"]["items"] = Json::array();
    db->pulls().quarantineRecord(q("s1"), q("orders"), q("r1"), record, q("old reason"));
    EXPECT_EQ(pull().applied, 0); // once per session
    local_core::SyncEngine next(*db, target);
    const auto again = testsupport::run(next.pull(q("s1")));
    EXPECT_EQ(again.applied, 1);
    EXPECT_TRUE(db->orders().orderById(q("r1")));
    EXPECT_TRUE(db->pulls().quarantined(q("s1")).empty());
}

TEST_F(PullTest, RemoteProductsKeepLocalStockAndOrderAndNeverStopThePull)
{
    auto local = product(q("p1"), q("Tea"), 7, q("885"));
    local.sortOrder = 3;
    db->catalogue().upsertProduct(local);
    target.serverPutDoc(q("s1"), q("products"), q("p1"),
            Json{{"name", "Green tea"}, {"category", "drinks"}, {"priceM", 9000}, {"cost", "x"},
                    {"lowStockThreshold", 2.9}, {"trackStock", true}, {"isAvailable", false},
                    {"barcode", "885"}, {"sortOrder", 9}, {"stock", 50}});
    // Another device gave the same barcode to a different product while offline.
    target.serverPutDoc(
            q("s1"), q("products"), q("p2"), Json{{"name", "Coffee"}, {"barcode", "885"}});
    target.serverPutDoc(q("s1"), q("members"), q("m1"), Json{{"name", "after"}});
    const auto r = pull();
    EXPECT_EQ(r.applied, 3);
    EXPECT_EQ(r.products, (QStringList{q("p1"), q("p2")})); // the documents are not products
    const Json p1 = *db->catalogue().productRow(q("s1"), q("p1"));
    EXPECT_EQ(p1["name"], "Green tea");
    EXPECT_EQ(p1["category"], "drinks");
    EXPECT_EQ(p1["price_m"], 9000.0);
    EXPECT_EQ(p1["cost"], 0.0);
    EXPECT_EQ(p1["low_stock"], 2);
    EXPECT_EQ(p1["track_stock"], 1);
    EXPECT_EQ(p1["is_available"], 0);
    EXPECT_EQ(p1["stock"], 7);
    EXPECT_EQ(p1["sort_order"], 3);
    const Json p2 = *db->catalogue().productRow(q("s1"), q("p2"));
    EXPECT_EQ(p2["barcode"], "");
    EXPECT_EQ(Json::parse(p2["raw_json"].get<std::string>())["barcode"], "885");
    EXPECT_TRUE(db->documents().doc(q("s1"), q("members"), q("m1")));

    db->outbox().enqueueDocPut(q("s1"), q("products"), q("p1"), Json{{"name", "Mine"}});
    target.serverPutDoc(q("s1"), q("products"), q("p1"), Json{{"name", "Theirs"}});
    target.serverDeleteDoc(q("s1"), q("products"), q("p2"));
    const auto again = pull();
    EXPECT_EQ(again.skipped, 1);
    EXPECT_EQ(again.products, QStringList{q("p2")}); // the removal; the skipped one is not named
    EXPECT_EQ(db->catalogue().productRow(q("s1"), q("p1"))->at("name"), "Green tea");
    EXPECT_FALSE(db->catalogue().productRow(q("s1"), q("p2")));
}

TEST_F(PullTest, VariantStockMovesOnlyByItsOwnChanges)
{
    const Json shirtDoc{{"name", "Shirt"},
            {"variants",
                    Json::array({Json{{"size", "M"}, {"color", "Red"}, {"stock", 40}},
                            Json{{"size", "L"}, {"color", "Red"}, {"stock", 40}}})}};

    // Held here: a pulled document's figures never replace the variants' stock; another
    // device's sale of a variant moves that variant alone, and the device's own is skipped.
    auto held = product(q("p1"), q("Shirt"), 0);
    held.raw = Json{{"name", "Shirt"},
            {"variants", Json::array({Json{{"size", "M"}, {"color", "Red"}, {"stock", 5}}})}};
    db->catalogue().upsertProduct(held);
    target.serverPutDoc(q("s1"), q("products"), q("p1"), shirtDoc);
    target.serverAddMoves(q("s1"), q("p1"), -1, q("other-device"), 1, q("M · Red"));
    target.serverAddMoves(q("s1"), q("p1"), -1, db->deviceId(), 1, q("M · Red"));
    target.serverAddMoves(q("s1"), q("p1"), 3, q("other-device"), 1, q("L · Red"));
    pull();
    EXPECT_EQ(variantStocks("p1"), (std::map<std::string, double>{{"M/Red", 4}, {"L/Red", 3}}));
    EXPECT_EQ(stock("p1"), 0);

    // New here: the changes that came before the product wait for it, by variant.
    target.serverAddMoves(q("s1"), q("p2"), 6, q("other-device"), 1, q("M · Red"));
    target.serverAddMoves(q("s1"), q("p2"), -0.25, q("other-device"), 1, q("M · Red"));
    pull();
    target.serverPutDoc(q("s1"), q("products"), q("p2"), shirtDoc);
    pull();
    EXPECT_EQ(variantStocks("p2"), (std::map<std::string, double>{{"M/Red", 5.75}, {"L/Red", 0}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM orphan_stock"), 0);

    // A count moves the pull past what it read: a variant's change it read is applied with
    // it, once, and the product's own stock is not touched by it.
    target.serverAddMoves(q("s1"), q("p2"), -2, q("other-device"), 1, q("L · Red"));
    testsupport::run(engine->reconcileStock(q("s1")));
    pull();
    EXPECT_EQ(variantStocks("p2"), (std::map<std::string, double>{{"M/Red", 5.75}, {"L/Red", -2}}));
    EXPECT_EQ(stock("p2"), 0);
}

// The store's rows a pull writes, as text, table by table (the outbox without its seq).
QStringList pulledRows(LocalDb &db)
{
    QStringList out;
    const char *const tables[] = {"SELECT * FROM products ORDER BY shop_id, id",
            "SELECT * FROM docs ORDER BY 1, 2, 3", "SELECT * FROM orders ORDER BY id",
            "SELECT * FROM order_items ORDER BY 1, 2", "SELECT * FROM orphan_stock ORDER BY 1, 2",
            "SELECT * FROM pull_quarantine ORDER BY 1, 2, 3",
            "SELECT op, ref_id, payload, tries FROM outbox ORDER BY seq"};
    for (const char *sql : tables) {
        base::Statement st(db.database().handle(), sql);
        while (st.step()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << (st.isNull(c) ? QStringLiteral("<null>") : st.text(c));
            out << QString::fromUtf8(sql).section(QLatin1Char(' '), 3, 3) + QLatin1Char(':')
                            + row.join(QLatin1Char('|'));
        }
    }
    for (const char *kind : {"docs", "stock"})
        out << QString::fromUtf8(kind) + QLatin1Char('=')
                        + db.pulls().pullCursorFor(q("s1"), q(kind)).value_or(q("<none>"));
    out << q("orders=") + db.pulls().pullCursor(q("s1")).value_or(q("<none>"));
    return out;
}

// A pull stopped between two slices of a page (the program closing, the shop signed out)
// keeps what it wrote with the cursor of its last slice; the next sessions go on from there
// and end with the store a pull that was never stopped leaves: every record once, a local
// change that waits still winning, the stock moved once per movement.
TEST_F(PullTest, APullStoppedBetweenSlicesEndsAsOneThatWasNot)
{
    constexpr int kProducts = 900;
    for (int i = 0; i < kProducts; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
        Json doc{{"name", id.toStdString()}, {"priceM", 1000 + i}, {"trackStock", i % 2 == 0},
                {"barcode", "885" + std::to_string(i)}};
        if (i % 7 == 0)
            doc["variants"] = Json::array({Json{{"size", "M"}, {"color", "Red"}, {"stock", 9}}});
        target.serverPutDoc(q("s1"), q("products"), id, doc);
        if (i % 5 == 0)
            target.serverAddMoves(q("s1"), id, 2, q("other-device"));
        if (i % 7 == 0)
            target.serverAddMoves(q("s1"), id, -1, q("other-device"), 1, q("M · Red"));
        if (i % 100 == 0)
            target.serverPutDoc(q("s1"), q("members"), QStringLiteral("m%1").arg(i), Json{{"n", i}});
    }
    serverOrders(40);
    const auto waitLocally = [](LocalDb &store) {
        store.outbox().enqueueDocPut(q("s1"), q("products"), q("p0700"), Json{{"name", "Mine"}});
    };
    // Every page of 500, the first too: a session stopped at a page's end writes a multiple of it.
    constexpr local_core::PullPaging kBig{500, 20, local_core::PullPaging{}.pageBytes, 500};

    // The same server into a second store, in one pull that nobody stops.
    std::unique_ptr<LocalDb> whole =
            LocalDb::open(path(QStringLiteral("whole.db")), clock, random);
    waitLocally(*whole);
    local_core::SyncEngine once(*whole, target, local_core::SyncEngine::kMaxTries,
            local_core::SyncEngine::kBatchSize, kBig);
    const auto r = testsupport::run(once.pull(q("s1")));
    ASSERT_FALSE(r.message);
    ASSERT_FALSE(r.more);

    // Each session is stopped as soon as its first slice of products is written.
    waitLocally(*db);
    int sessions = 0;
    bool stoppedMidway = false;
    for (;; ++sessions) {
        ASSERT_LT(sessions, 100) << "the stopped pulls make no progress";
        local_core::SyncEngine session(*db, target, local_core::SyncEngine::kMaxTries,
                local_core::SyncEngine::kBatchSize, kBig);
        QObject context;
        db->changeDetails(&context, [&](const local_core::StoreChange &c) {
            if (c.collection == QLatin1String("products"))
                session.stop();
        });
        const size_t before = db->catalogue().products(q("s1"), LocalDb::Ingredients::Include).size();
        const auto part = testsupport::run(session.pull(q("s1")));
        const size_t after = db->catalogue().products(q("s1"), LocalDb::Ingredients::Include).size();
        if (!part.message)
            break;
        // Stopped inside a page: what its first slices wrote stays, not the rest of it.
        if (after > before && (after - before) % 500 != 0)
            stoppedMidway = true;
        deliver();
    }
    EXPECT_TRUE(stoppedMidway) << "no pull was stopped between two slices";
    EXPECT_GT(sessions, 2);
    EXPECT_EQ(pulledRows(*db), pulledRows(*whole));
    EXPECT_FALSE(db->catalogue().productRow(q("s1"), q("p0700"))) << "the local change waits";
}

} // namespace
