#include "sync_fixture.h"
#include "local_core/store/catalogue_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/store/pulls_store.h"

using namespace storetest;
using local_core::SyncFailure;
using local_core::SyncFailureKind;

namespace {

class ReconcileTest : public SyncTest
{
protected:
    std::vector<Json> reconcile() { return testsupport::run(engine->reconcileStock(q("s1"))); }
    qint64 stock(const char *id)
    {
        return db->catalogue().productRow(q("s1"), q(id))->at("stock").get<qint64>();
    }
};

TEST_F(ReconcileTest, StockIsServerTotalPlusWaitingLocalMovements)
{
    db->catalogue().upsertProduct(product(q("A"), q("Tea"), 40));
    db->catalogue().upsertProduct(product(q("B"), q("Cake"), 2));
    target.serverAddMoves(q("s1"), q("A"), 10, q("dev1"));
    target.serverAddMoves(q("s1"), q("A"), -3, db->deviceId()); // this device's, already pushed
    target.serverAddMoves(q("s1"), q("B"), 2, q("dev1"));
    target.serverAddMoves(q("other"), q("A"), 100, q("dev1"));
    db->outbox().enqueueStockDelta(q("s1"), q("A"), -2); // waiting
    db->outbox().enqueueStockDelta(q("s1"), q("B"), 1);
    for (int i = 0; i < 5; ++i) // parked: still counted
        db->outbox().outboxFail(db->outbox().outboxTake(10).back().seq, q("permanent: x"));

    QStringList events;
    db->docChanges(db.get(), [&](const QString &c) { events << c; });
    clock.advance(5000);
    const auto changes = reconcile();
    ASSERT_EQ(changes.size(), 2u);
    const Json a = changes[0]["id"] == "A" ? changes[0] : changes[1];
    EXPECT_EQ(a, (Json{{"id", "A"}, {"name", "Tea"}, {"before", 40}, {"after", 5}}));
    EXPECT_EQ(stock("A"), 5);
    EXPECT_EQ(stock("B"), 3);
    const Json backup = Json::parse(db->getMeta(q("stock_reconcile_backup_s1"))->toStdString());
    EXPECT_EQ(backup["ms"], clock.nowMs());
    EXPECT_EQ(backup["items"].size(), 2u);
    EXPECT_FALSE(backup["items"][0].contains("name"));
    deliver();
    EXPECT_EQ(events, QStringList{q("products")});

    // Nothing to change: no result, no event, the backup stays.
    events.clear();
    EXPECT_TRUE(reconcile().empty());
    deliver();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(Json::parse(db->getMeta(q("stock_reconcile_backup_s1"))->toStdString())["ms"],
            backup["ms"]);
}

// A change the server stored although its reply was lost is still queued: the recount takes
// it from the server's totals only, so once it leaves the queue the stock is still right.
TEST_F(ReconcileTest, AQueuedChangeTheServerHoldsCountsOnce)
{
    db->catalogue().upsertProduct(product(q("A"), q("Tea"), 0));
    target.serverAddMoves(q("s1"), q("A"), 10, q("dev1"));
    db->outbox().enqueueStockDelta(q("s1"), q("A"), -4); // reaches the server, its reply lost
    db->outbox().enqueueStockDelta(q("s1"), q("A"), -1); // never sent: the pass ends before it
    target.failNextPushes(InMemoryTarget::Fault::TimeoutAfterApply);
    EXPECT_TRUE(drain().stopped);
    EXPECT_EQ(db->outbox().outboxCount(), 2);
    reconcile();
    EXPECT_EQ(stock("A"), 5);
    drain();
    EXPECT_EQ(db->outbox().outboxCount(), 0);
    EXPECT_EQ(target.moveCount(), 3);
    EXPECT_EQ(stock("A"), 5);
    EXPECT_TRUE(reconcile().empty());
}

TEST_F(ReconcileTest, OrphansAreRebuiltAndTheNextPullDoesNotCountAgain)
{
    db->catalogue().upsertProduct(product(q("A"), q("Tea"), 0));
    db->database().exec(
            "INSERT INTO orphan_stock VALUES ('s1', 'P', 99), ('s1', 'Z', 3), ('s2', 'Q', 1)");
    target.serverAddMoves(q("s1"), q("P"), 6, q("dev1"));
    target.serverAddMoves(q("s1"), q("P"), -2, q("dev1"));
    target.serverAddMoves(q("s1"), q("Z"), 5, q("dev1"));
    target.serverAddMoves(q("s1"), q("Z"), -5, q("dev1"));
    target.serverAddMoves(q("s1"), q("A"), 7, q("dev1"));
    reconcile();
    EXPECT_EQ(scalar("SELECT group_concat(o, ',') FROM (SELECT shop_id || product_id || '=' || "
                     "delta AS o"
                     " FROM orphan_stock ORDER BY shop_id, product_id)"),
            q("s1P=4.0,s2Q=1.0"));
    EXPECT_EQ(stock("A"), 7);

    pull();
    EXPECT_EQ(stock("A"), 7);
    target.serverAddMoves(q("s1"), q("A"), 1, q("dev1"));
    pull();
    EXPECT_EQ(stock("A"), 8);
}

// Variants are counted each on its own. The first count puts on the server, once, the stock a
// variant held before its changes travelled as movements, so it is kept rather than counted
// away; later counts set the variant to what the server and the queue hold.
TEST_F(ReconcileTest, VariantsAreCountedAndOpenedOnceFromTheStockTheyHeld)
{
    const auto sized = [](Json stocks) {
        Json list = Json::array();
        for (auto it = stocks.begin(); it != stocks.end(); ++it)
            list.push_back(Json{{"size", it.key()}, {"stock", it.value()}});
        return Json{{"name", "Shirt"}, {"variants", list}};
    };
    auto shirt = product(q("p1"), q("Shirt"), 0);
    shirt.raw = sized(Json{{"M", 10}, {"L", 4}, {"S", 0}});
    db->catalogue().upsertProduct(shirt);
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), -2, q("M")); // sold here, in the 10 already
    target.serverAddMoves(q("s1"), q("p1"), -1, q("dev2"), 1, q("M")); // not pulled yet
    target.serverAddMoves(q("s1"), q("p1"), 3, q("dev2"), 1, q("S")); // not pulled yet
    target.serverAddMoves(q("s1"), q("p9"), 5, q("dev2"), 1, q("M")); // a product not here

    reconcile();
    const std::map<std::string, double> counted{{"M/", 9}, {"L/", 4}, {"S/", 3}};
    EXPECT_EQ(variantStocks("p1"), counted)
            << "the stock held is kept and the unseen changes are taken";
    EXPECT_EQ(stock("p1"), 0) << "the product's own stock is not the variants'";
    EXPECT_EQ(count("SELECT COUNT(*) FROM orphan_stock WHERE instr(product_id, char(31)) > 0"), 1);
    drain();
    EXPECT_EQ(target.variantStockOf(q("s1"), q("p1"), q("M")), 9) << "-1, -2 and the opening 12";
    EXPECT_EQ(target.variantStockOf(q("s1"), q("p1"), q("L")), 4);
    EXPECT_EQ(target.variantStockOf(q("s1"), q("p1"), q("S")), 3) << "nothing to open";

    // Another device's opening of M comes late: the server keeps the first.
    testsupport::run(target.applyStockDelta(
            Json{{"shopId", "s1"}, {"productId", "p1"}, {"delta", 40}, {"device", "dev2"},
                    {"variant", "M"}},
            local_core::variantOpeningRef(q("s1"), q("p1"), q("M"))));
    EXPECT_EQ(target.variantStockOf(q("s1"), q("p1"), q("M")), 9);

    // Later counts never open again: a figure gone astray goes back to the server's.
    db->catalogue().applyVariantStockDeltaLocal(q("s1"), q("p1"), q("L"), 50);
    reconcile();
    EXPECT_EQ(variantStocks("p1"), counted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);

    // A device that holds the variant holds its opening already; one that does not starts
    // from it.
    auto other = product(q("p2"), q("Cap"), 0);
    other.raw = sized(Json{{"M", 6}});
    db->catalogue().upsertProduct(other);
    for (const char *id : {"p2", "p3"}) {
        testsupport::run(target.applyStockDelta(
                Json{{"shopId", "s1"}, {"productId", id}, {"delta", 6}, {"device", "dev2"},
                        {"variant", "M"}},
                local_core::variantOpeningRef(q("s1"), q(id), q("M"))));
    }
    pull();
    EXPECT_EQ(variantStocks("p2"), (std::map<std::string, double>{{"M/", 6}}));
    target.serverPutDoc(q("s1"), q("products"), q("p3"), sized(Json{{"M", 6}}));
    pull();
    EXPECT_EQ(variantStocks("p3"), (std::map<std::string, double>{{"M/", 6}}));
}

TEST_F(ReconcileTest, AFailureWritesNothing)
{
    db->catalogue().upsertProduct(product(q("A"), q("Tea"), 3));
    target.serverAddMoves(q("s1"), q("A"), 1, q("dev1"), 600);
    target.failNextFetches(SyncFailureKind::permanent, 1, 1); // the second page
    EXPECT_THROW(reconcile(), SyncFailure);
    EXPECT_EQ(stock("A"), 3);
    EXPECT_FALSE(db->pulls().pullCursorFor(q("s1"), q("stock")));
}

TEST_F(ReconcileTest, AThousandFullPagesAreTooManyOneMovementFewerIsNot)
{
    db->catalogue().upsertProduct(product(q("A"), q("Tea"), 3));
    target.serverAddMoves(q("s1"), q("A"), 1, q("dev1"), 500 * 1000 - 1);
    EXPECT_EQ(reconcile().size(), 1u);
    EXPECT_EQ(stock("A"), 499999);

    target.serverAddMoves(q("s1"), q("A"), 1, q("dev1"));
    db->database().exec("UPDATE products SET stock = 3");
    try {
        reconcile();
        ADD_FAILURE() << "completed";
    } catch (const SyncFailure &f) {
        EXPECT_TRUE(f.isRetryable());
        EXPECT_EQ(f.message(), q("ການເຄື່ອນໄຫວສະຕັອກຫຼາຍເກີນ — ລອງໃໝ່"));
    }
    EXPECT_EQ(stock("A"), 3);
}

} // namespace
