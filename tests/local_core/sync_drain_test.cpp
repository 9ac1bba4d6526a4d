/*
 * Runs the sync engine's drain against an in-memory server and checks what each pass pushes,
 * fails, holds or parks. Sales and stock changes are queued through the real store, the target is
 * told in advance which pushes go wrong, and the result is read from the pass report, the
 * remaining jobs and the server's records. Some tests hold the target so that a job can change
 * while its push is under way. The order of the queued faults matters, because successive pushes
 * use them up one by one.
 */
#include "sync_fixture.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"

using namespace storetest;
using Fault = storetest::InMemoryTarget::Fault;
using local_core::LocalDb;

namespace {

class DrainTest : public SyncTest
{
protected:
    // Three waiting jobs A, B, C (sales o1, o2, o3).
    void threeSales()
    {
        for (const char *id : {"o1", "o2", "o3"})
            db->orders().saveSale(sale(q(id), 1000));
    }
    // Finds a waiting job by its ref. A missing one is recorded as a failure and an empty entry is
    // returned, so the checks that follow still run.
    local_core::OutboxEntry job(const QString &ref)
    {
        for (auto &e : db->outbox().outboxTake(1000)) {
            if (e.refId == ref)
                return e;
        }
        ADD_FAILURE() << "no job " << ref.toStdString();
        return {};
    }
};

TEST_F(DrainTest, EmptyOutboxReportsNothing)
{
    const auto r = drain();
    EXPECT_EQ(r.pushed, 0);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(r.parked, 0);
    EXPECT_FALSE(r.stopped);
    EXPECT_FALSE(r.message);
}

TEST_F(DrainTest, PushesInSeqOrderFiftyAPass)
{
    // One transaction around the loop makes the 120 saves a single commit.
    db->database().exec("BEGIN");
    for (int i = 0; i < 120; ++i)
        db->orders().saveSale(sale(QStringLiteral("o%1").arg(i, 3, 10, QLatin1Char('0')), 1000 + i, 1));
    db->database().exec("COMMIT");
    std::vector<int> passes;
    // The passes take 50, 50 and the last 20 of the 120 jobs; the fourth shows that an empty queue
    // pushes nothing.
    for (int i = 0; i < 4; ++i)
        passes.push_back(drain().pushed);
    EXPECT_EQ(passes, (std::vector<int>{50, 50, 20, 0}));
    EXPECT_EQ(db->outbox().outboxCount(), 0);
    EXPECT_EQ(db->orders().unsyncedOrders(), 0);
    ASSERT_EQ(target.orders().size(), 120u);
    // Server stamps rise with arrival: the first order pushed is the oldest job.
    EXPECT_LT(target.orders().at(q("o000")).updated, target.orders().at(q("o119")).updated);
}

TEST_F(DrainTest, PermanentFailureLetsLaterJobsGoOn)
{
    threeSales();
    // The None entry is used up by o1, which goes through, so the refusal falls on o2.
    target.failNextPushes(Fault::None);
    target.failNextPushes(Fault::Permanent);
    const auto r = drain();
    EXPECT_EQ(r.pushed, 2);
    EXPECT_EQ(r.failed, 1);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(jobs(), QStringList{q("order_create o2")});
    const auto b = job(q("o2"));
    EXPECT_EQ(b.tries, 1);
    EXPECT_EQ(b.lastError, q("permanent: 400: refused"));
    EXPECT_TRUE(target.orders().count(q("o3")));
}

TEST_F(DrainTest, RetryableFailureStopsThePassKeepsOrderAndNeverParks)
{
    threeSales();
    target.failNextPushes(Fault::None);
    target.failNextPushes(Fault::Retryable);
    auto r = drain();
    // Only o1 was pushed: o2 met the fault and o3 was not tried, which is why the failed count is
    // 1 and not 2.
    EXPECT_EQ(r.pushed, 1);
    EXPECT_EQ(r.failed, 1);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.message, q("ຕິດຕໍ່ເຊີເວີບໍ່ໄດ້: offline"));
    EXPECT_EQ(r.text(), q("ສົ່ງ 1 · ລົ້ມ 1 · ຄ້າງ 0 · ຢຸດກາງທາງ: ຕິດຕໍ່ເຊີເວີບໍ່ໄດ້: offline"));
    EXPECT_FALSE(target.orders().count(q("o3"))); // C waits behind B
    EXPECT_EQ(job(q("o2")).lastError, q("retryable: ຕິດຕໍ່ເຊີເວີບໍ່ໄດ້: offline"));

    // A shop offline for many passes keeps its sales waiting, not parked.
    target.failNextPushes(Fault::Retryable, 8);
    // Eight stopped passes are more than the five counted failures that park a job, yet o2 still
    // has 0 tries because an unreachable server counts none.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(drain().stopped);
    EXPECT_EQ(job(q("o2")).tries, 0);
    r = drain();
    EXPECT_EQ(r.pushed, 2);
    EXPECT_EQ(db->outbox().outboxCount(), 0);
}

TEST_F(DrainTest, FiveRefusalsParkAJobThatNoLongerBlocksTheQueue)
{
    db->orders().saveSale(sale(q("bad"), 1000));
    target.failNextPushes(Fault::Permanent, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(drain().failed, 1);
    db->orders().saveSale(sale(q("good"), 1000));
    const auto r = drain();
    EXPECT_EQ(r.pushed, 1);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(r.parked, 1);
    EXPECT_EQ(engine->parkedCount(), 1);
    // Six creates were attempted in all, five of them refused, so the one applied is the good
    // sale.
    EXPECT_EQ(target.applied(q("createOrder")), 1);
    EXPECT_EQ(jobs(), QStringList{q("order_create bad")});
}

// A refusal parks its own job only: the order's update waits parked with
// its create, later sales reach the server, and the status says why the job waits. The
// parked count of a shop counts that shop's jobs.
TEST_F(DrainTest, ARefusedCreateHoldsOnlyItsOwnOrder)
{
    db->orders().saveSale(sale(q("bad"), 1000));
    target.failNextPushes(Fault::Permanent, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(drain().stopped);
    db->orders().updateOrderFields(q("s1"), q("bad"), Json{{"status", "voided"}});
    db->orders().saveSale(sale(q("good"), 1000));
    auto r = drain();
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.pushed, 1);
    // The update has no failure of its own: it is held back because its order's create is parked.
    // The parked count therefore stays at 1 although two jobs remain for this order.
    EXPECT_EQ(r.held, 1);
    EXPECT_EQ(r.parked, 1);
    EXPECT_EQ(r.parkedReason, q("permanent: 400: refused"));
    EXPECT_EQ(target.applied(q("updateOrder")), 0);
    EXPECT_TRUE(target.orders().count(q("good")));
    EXPECT_FALSE(drain().stopped); // and stays so on every later pass

    EXPECT_EQ(engine->parkedCount(std::set<QString>{q("s1")}), 1);
    EXPECT_EQ(engine->parkedCount(std::set<QString>{q("s2")}), 0);
    // A pass limited to s2 must report neither the parked job of s1 nor the reason for it.
    r = testsupport::run(engine->drain(std::set<QString>{q("s2")}));
    EXPECT_EQ(r.parked, 0);
    EXPECT_FALSE(r.parkedReason);
}

TEST_F(DrainTest, TwoHundredParkedJobsAtTheHeadDoNotStarveTheQueue)
{
    db->database().exec("BEGIN");
    for (int i = 0; i < 210; ++i)
        db->orders().saveSale(sale(QStringLiteral("p%1").arg(i), 1000, 0));
    // Sets the tries directly instead of failing 210 jobs five times each. The fresh sale is saved
    // after this statement and so keeps 0 tries.
    db->database().exec("UPDATE outbox SET tries = 5");
    db->orders().saveSale(sale(q("fresh"), 1000, 0));
    db->database().exec("COMMIT");
    const auto r = drain();
    EXPECT_EQ(r.pushed, 1);
    EXPECT_EQ(r.parked, 210);
    EXPECT_TRUE(target.orders().count(q("fresh")));
}

TEST_F(DrainTest, UnknownKindsAndUnexpectedErrorsCountATryAndTheQueueGoesOn)
{
    db->database().exec(
            "INSERT INTO outbox (op, ref_id, payload, created_ms) VALUES ('weird', 'w1', '{}', 0)");
    db->orders().saveSale(sale(q("o1"), 1000));
    db->orders().saveSale(sale(q("o2"), 1000));
    // The unknown job is first in the queue but never reaches the target, so this fault is left
    // for o1. That makes two failures and one push, o2.
    target.failNextPushes(Fault::Unexpected);
    const auto r = drain();
    EXPECT_EQ(r.pushed, 1);
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(job(q("w1")).lastError, q("permanent: ບໍ່ຮູ້ຈັກງານ: weird"));
    EXPECT_EQ(job(q("w1")).tries, 1);
    EXPECT_EQ(job(q("o1")).lastError, q("ບໍ່ຄາດຄິດ: reply is not JSON"));
    EXPECT_EQ(job(q("o1")).tries, 1);
    EXPECT_TRUE(target.orders().count(q("o2")));
}

TEST_F(DrainTest, AJobReplacedDuringItsPushIsPushedAgainWithTheNewPayload)
{
    db->orders().saveSale(sale(q("o1"), 1000));
    drain();
    db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", "paid"}});
    target.hold();
    auto pass = engine->drain();
    // The pass has already sent its push before anything runs it to the end, so the change below
    // falls while the older payload is on its way.
    ASSERT_EQ(target.waitingPushes(), 1);
    db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", "voided"}});
    target.release();
    // The push counts as done although its job stays: the server holds paid, and the rewritten job
    // waits with voided for the next pass.
    EXPECT_EQ(testsupport::run(std::move(pass)).pushed, 1);
    EXPECT_EQ(target.orders().at(q("o1")).payload["status"], "paid");
    EXPECT_EQ(jobs(), QStringList{q("order_update o1")}); // kept, with the newer payload
    drain();
    EXPECT_EQ(db->outbox().outboxCount(), 0);
    EXPECT_EQ(target.orders().at(q("o1")).payload["status"], "voided");
}

TEST_F(DrainTest, DeletingAnOrderWhoseCreateIsOnItsWayDeletesItOnTheServer)
{
    db->orders().saveSale(sale(q("o1"), 1000));
    target.hold();
    auto pass = engine->drain();
    // The create can no longer be called back, so the delete has to stay queued as a job of its
    // own. The server first receives the order undeleted, and the second drain deletes it.
    db->orders().deleteOrder(q("s1"), q("o1"));
    target.release();
    testsupport::run(std::move(pass));
    EXPECT_FALSE(target.orders().at(q("o1")).deleted);
    EXPECT_EQ(jobs(), QStringList{q("order_delete o1")});
    drain();
    EXPECT_TRUE(target.orders().at(q("o1")).deleted);
}

TEST_F(DrainTest, AnOrderDeletedBeforeItsCreateLeftNeverReachesTheServer)
{
    threeSales();
    target.hold();
    auto pass = engine->drain(); // o1 is on its way; o2 and o3 are in the pass's list
    db->orders().deleteOrder(q("s1"), q("o2"));
    target.release();
    // The two pushed are o1 and o3. The pass must notice that o2's job is gone instead of sending
    // the copy from its list.
    EXPECT_EQ(testsupport::run(std::move(pass)).pushed, 2);
    EXPECT_FALSE(target.orders().count(q("o2")));
    EXPECT_EQ(db->outbox().outboxCount(), 0);
}

TEST_F(DrainTest, TimedOutCreateIsRetriedAndCountsOnce)
{
    db->orders().saveSale(sale(q("o1"), 1000));
    target.failNextPushes(Fault::TimeoutAfterApply);
    // The server has the order but the reply was lost, so the device must go on counting it as
    // unsynced.
    EXPECT_TRUE(drain().stopped);
    EXPECT_TRUE(target.orders().count(q("o1")));
    EXPECT_EQ(db->orders().unsyncedOrders(), 1);
    drain(); // the server already has it: success
    EXPECT_EQ(db->orders().unsyncedOrders(), 0);
    EXPECT_EQ(target.orders().size(), 1u);
}

TEST_F(DrainTest, StockMovementIsKeyedByItsOwnJobSoRepeatsCountOnce)
{
    // Two equal changes of one product: two movements, each under its own job's key.
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), -1);
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), -1);
    // The first job reaches the server three times and the second once. Without a key for each job
    // those four arrivals would bring the stock to -4; with keys there are two movements and a
    // stock of -2.
    target.failNextPushes(Fault::TimeoutAfterApply);
    target.failNextPushes(Fault::Twice);
    drain(); // first applied, reply lost
    drain(); // first again, reaching the server twice: already held, done; then the second
    EXPECT_EQ(db->outbox().outboxCount(), 0);
    EXPECT_EQ(target.moveCount(), 2);
    EXPECT_EQ(target.stockOf(q("s1"), q("p1")), -2);
}

} // namespace
