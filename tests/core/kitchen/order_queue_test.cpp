/*
 * Checks how OrderQueue::ensureOrderQueue gives an order its queue number, using an in-memory
 * store and a number source that the test controls. An order that has a number comes back as it
 * is; otherwise the queue asks the source, writes the number back and returns the order with it.
 * The source works out numbers from the stored orders, so a write-back must land before the next
 * request reads them. Tests that do not study this overlap open the gate at the start.
 */
#include "core/kitchen/order_queue.h"

#include "base/clock.h"
#include "base/error.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/backend/memory_fs_backend.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using base::Json;
using testsupport::run;

// The next number of the day as the store gives it: the highest stored one plus one. It
// answers only once the test opens the gate, so two orders asking side by side both read
// before either wrote, unless the queue hands the numbers out one after another.
class StoreQueueSource : public core::QueueNumberSource
{
public:
    explicit StoreQueueSource(core::FsBackend &backend)
        : _backend(backend)
    { }

    QCoro::Task<qint64> nextDailyQueueNo(QString shopId) override
    {
        ++calls;
        qint64 highest = 0;
        for (const core::FsDoc &d : _backend.list({"shops", shopId, "orders"}, {}, std::nullopt))
            highest = std::max(highest, qint64(base::jNumber(d.data, "queueNumber")));
        // The copy shares its outcome with the member, so complete() on the member resumes this
        // wait. The highest number was read before the pause and may be out of date by then.
        base::SharedOutcome<> gate = this->gate;
        co_await gate;
        co_return answer ? *answer : highest + 1;
    }

    int calls = 0;
    std::optional<qint64> answer;
    base::SharedOutcome<> gate;

private:
    core::FsBackend &_backend;
};

class OrderQueueTest : public testing::Test
{
protected:
    core::FirebaseFirestore firestore;
    void SetUp() override
    {
        firestore.useBackend(backend);
        source = std::make_shared<StoreQueueSource>(*backend);
        queue = std::make_unique<core::OrderQueue>(source);
    }
    // firestore is declared first and so destroyed last, after the clock the backend was built on;
    // it is detached here while both still exist.
    void TearDown() override { firestore.useBackend(nullptr); }

    core::DocumentReference put(const char *id, Json data)
    {
        backend->set({"shops", "s1", "orders", id}, data, core::FsSetMode::Replace);
        return firestore.collection("shops/s1/orders").doc(id);
    }
    // The order's write-back as the kitchen's store gives it: an update of its document.
    static core::OrderQueue::WriteBack back(core::DocumentReference ref)
    {
        // ref is captured by copy because the queue calls this after back() has returned.
        return [ref](qint64 number) { return ref.update(Json{{"queueNumber", number}}); };
    }
    qint64 stored(const char *id)
    {
        return base::jInt(backend->get({"shops", "s1", "orders", id})->data, "queueNumber");
    }

    base::ManualClock clock;
    std::shared_ptr<core::MemoryFsBackend> backend = std::make_shared<core::MemoryFsBackend>(clock);
    std::shared_ptr<StoreQueueSource> source;
    std::unique_ptr<core::OrderQueue> queue;
};

TEST_F(OrderQueueTest, KeepsAGivenNumberAndNumbersTheRest)
{
    source->gate.complete();
    const Json numbered{{"status", "pending"}, {"queueNumber", 7.9}};
    EXPECT_EQ(run(queue->ensureOrderQueue(back(put("a", numbered)), numbered, "s1")), numbered);
    EXPECT_EQ(source->calls, 0);

    // Missing, zero, negative and null all count as no number. Order a holds 7.9, which the source
    // cuts to 7, and b is put back to its unnumbered form each turn, so the answer is 8 every
    // time.
    for (const Json &none : {Json{{"status", "pending"}}, Json{{"queueNumber", 0}},
                 Json{{"queueNumber", -3}}, Json{{"queueNumber", nullptr}}}) {
        SCOPED_TRACE(none.dump());
        const core::DocumentReference ref = put("b", none);
        const Json out = run(queue->ensureOrderQueue(back(ref), none, "s1"));
        EXPECT_EQ(out["queueNumber"], 8);
        EXPECT_EQ(stored("b"), 8) << "written back to the order";
    }
    // A number stored as text is an error, not a missing number.
    EXPECT_THROW(run(queue->ensureOrderQueue(back(put("c", {{"queueNumber", "5"}})),
                         {{"queueNumber", "5"}}, "s1")),
            base::DecodeError);
}

TEST_F(OrderQueueTest, NoNumberOrAFailedWriteBack)
{
    source->gate.complete();
    // An answer of 0 means that there is no number to give, and the order comes back unchanged.
    source->answer = 0;
    const Json bare{{"status", "pending"}};
    EXPECT_EQ(run(queue->ensureOrderQueue(back(put("a", bare)), bare, "s1")), bare);

    // The order is gone from the store: the ticket still gets its number.
    source->answer = 4;
    const core::DocumentReference gone =
            firestore.collection("shops/s1/orders").doc("gone");
    EXPECT_EQ(run(queue->ensureOrderQueue(back(gone), bare, "s1"))["queueNumber"], 4);
}

TEST_F(OrderQueueTest, OrdersAskingSideBySideGetNumbersOneAfterAnother)
{
    put("old", {{"queueNumber", 3}});
    const Json bare{{"status", "pending"}};
    QCoro::Task<Json> first = queue->ensureOrderQueue(back(put("a", bare)), bare, "s1");
    QCoro::Task<Json> second = queue->ensureOrderQueue(back(put("b", bare)), bare, "s1");
    // Both orders run as far as they can. The first is held at the gate with 3 already read; had
    // the second asked too, it would also have read 3, and both would have become 4.
    testsupport::spin();
    EXPECT_EQ(source->calls, 1) << "the second waits for the first to write its number";
    source->gate.complete();
    EXPECT_EQ(run(std::move(first))["queueNumber"], 4);
    EXPECT_EQ(run(std::move(second))["queueNumber"], 5);
    EXPECT_EQ(stored("a"), 4);
    EXPECT_EQ(stored("b"), 5);
}

} // namespace
