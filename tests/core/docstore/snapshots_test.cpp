/*
 * Exercises live query and document streams: a listener registers, the event loop is spun, and the
 * snapshots that arrived are counted and inspected. A write only schedules a recomputation, so
 * nothing reaches a callback until testsupport::spin() runs, and leaving out a spin is how a test
 * reaches the moments in between. The list-call count of the backend tells whether a value came
 * from a new read or from a watch that equal queries share. Handles returned by listen must stay
 * in scope, because dropping the last one ends the subscription.
 */
#include "core/docstore/collection_reference.h"
#include "core/docstore/watch/document_watch.h"
#include "core/docstore/watch/query_watch.h"
#include "core/docstore/state_error.h"

#include <QObject>

#include <vector>

#include "facade_fixture.h"

namespace {

using base::Json;
using facadetest::messageOf;

// Records what one listener received.
struct Received
{
    // Kept in order of arrival, so the size is the number of emissions and index 0 is the first
    // value.
    std::vector<core::QuerySnapshot> values;
    std::vector<QString> errors;
};

class FacadeSnapshots : public facadetest::FacadeTest
{
protected:
    // Builds a new Query on each call, so comparing two results of pending().snapshots() tests
    // equality by content, not by object.
    core::Query pending()
    {
        return fs()
                .collection(QStringLiteral("shops/A/orders"))
                .where("status", {.isEqualTo = "pending"});
    }
    // The listener lives as long as the returned handle, so callers must keep it. The callbacks
    // hold a reference to the Received argument, which the tests declare before the handle so that
    // it is destroyed after it.
    core::SnapshotListener listen(const core::Query &q, Received &into)
    {
        return q.snapshots()->listen(
                &context, [&into](const core::QuerySnapshot &s) { into.values.push_back(s); },
                [&into](std::exception_ptr e) {
                    // An exception_ptr cannot be inspected directly; rethrowing it is what gives
                    // access to the message. An exception that is not a base::Error leaves this
                    // callback.
                    try {
                        std::rethrow_exception(e);
                    } catch (const base::Error &err) {
                        into.errors.push_back(err.message());
                    }
                });
    }

    // Receiver for the listeners. As a fixture member it outlives the handles, which are locals of
    // the test bodies.
    QObject context;
};

TEST_F(FacadeSnapshots, FirstValueOnTheNextTurnAndSharedByEqualQueries)
{
    put("shops/A/orders", "o1", Json{{"status", "pending"}});
    Received a, b;
    auto la = listen(pending(), a);
    EXPECT_TRUE(a.values.empty()); // never inside the listen call
    testsupport::spin();
    ASSERT_EQ(a.values.size(), 1u);
    EXPECT_EQ(a.values[0].size(), 1);

    // An equal query built anew shares the watch; its late listener gets the last value
    // without another list.
    const int lists = backend->listCalls();
    // Compares the watch handles themselves, so equality means that both queries got the same
    // watch object.
    EXPECT_EQ(pending().snapshots(), pending().snapshots());
    auto lb = listen(pending(), b);
    testsupport::spin();
    ASSERT_EQ(b.values.size(), 1u);
    EXPECT_EQ(b.values[0].docs()[0].id(), QStringLiteral("o1"));
    EXPECT_EQ(backend->listCalls(), lists);
    // Still one: serving the late listener its cached value must not repeat that value to the
    // earlier one.
    EXPECT_EQ(a.values.size(), 1u);

    // A different value type or limit is a different query.
    const auto col = fs().collection(QStringLiteral("shops/A/orders"));
    // 1 and 1.0 compare equal as numbers, so the identity of a query has to include the type of
    // the value as well.
    EXPECT_NE(col.where("n", {.isEqualTo = 1}).snapshots(),
            col.where("n", {.isEqualTo = 1.0}).snapshots());
    EXPECT_NE(col.where("n", {.isEqualTo = "1"}).snapshots(),
            col.where("n", {.isEqualTo = 1}).snapshots());
    EXPECT_NE(pending().limit(5).snapshots(), pending().snapshots());
    // The first value holds text that looks like a second filter. If filters were joined into a
    // lookup key without quoting, this single filter could collide with the pair x and y, and
    // listeners would get results of the wrong query.
    EXPECT_NE(col.where("a", {.isEqualTo = "x&b==String:\"y\""}).snapshots(),
            col.where("a", {.isEqualTo = "x"}).where("b", {.isEqualTo = "y"}).snapshots());
}

TEST_F(FacadeSnapshots, ABurstOfWritesGivesOneEmissionToEachListener)
{
    Received a, b;
    auto la = listen(pending(), a);
    auto lb = listen(pending(), b);
    testsupport::spin();
    ASSERT_EQ(a.values.size(), 1u);
    ASSERT_EQ(b.values.size(), 1u);
    // Taken after the first emission, so the initial list is not part of the count below.
    const int lists = backend->listCalls();

    // Ten different ids, o0 to o9, give a final size of 10. The burst costs one list for both
    // listeners together, hence lists + 1 and not lists + 2 or lists + 10.
    for (int i = 0; i < 10; ++i)
        put("shops/A/orders", QStringLiteral("o%1").arg(i), Json{{"status", "pending"}});
    EXPECT_EQ(a.values.size(), 1u); // nothing inside the writes
    testsupport::spin();
    ASSERT_EQ(a.values.size(), 2u);
    ASSERT_EQ(b.values.size(), 2u);
    EXPECT_EQ(a.values[1].size(), 10);
    EXPECT_EQ(backend->listCalls(), lists + 1);

    // Writes to another collection do not reach this query.
    put("shops/A/members", "m", Json{{"status", "pending"}});
    // Without this spin the check below would pass even if an emission were queued.
    testsupport::spin();
    EXPECT_EQ(a.values.size(), 2u);
}

TEST_F(FacadeSnapshots, ALateListenerNeverEndsOnAStaleValue)
{
    Received a, b;
    auto la = listen(pending(), a);
    testsupport::spin();
    put("shops/A/orders", "o1", Json{{"status", "pending"}}); // recomputation pending
    // No spin since the write: the watch still holds its empty value while a newer one is due.
    auto lb = listen(pending(), b);
    testsupport::spin();
    // Only the last value is pinned down. Whether the empty one is delivered first is left open,
    // so the test looks at back() and not at the count.
    ASSERT_FALSE(b.values.empty());
    EXPECT_EQ(b.values.back().size(), 1);
    EXPECT_EQ(a.values.back().size(), 1);
}

TEST_F(FacadeSnapshots, DocumentStreamFollowsCreation)
{
    const auto ref = fs().collection(QStringLiteral("shops/A/members")).doc(QStringLiteral("M1"));
    std::vector<core::DocumentSnapshot> seen;
    auto l = ref.snapshots()->listen(
            &context, [&](const core::DocumentSnapshot &s) { seen.push_back(s); });
    testsupport::spin();
    ASSERT_EQ(seen.size(), 1u);
    // A missing document still produces a snapshot, so a listener can tell absence from a value
    // that has not come yet.
    EXPECT_FALSE(seen[0].exists());

    testsupport::run(ref.set(Json{{"name", "Noy"}}));
    testsupport::spin();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].exists());
    EXPECT_EQ(seen[1].get(QStringLiteral("name")), Json("Noy"));
    EXPECT_EQ(seen[1].reference(), ref);
}

TEST_F(FacadeSnapshots, AFailedRecomputationKeepsTheStreamOpen)
{
    Received a;
    auto la = listen(pending(), a);
    testsupport::spin();
    // Armed before the write, so the recomputation meets the error. The write itself still stores
    // o1, which is why the last snapshot of this test holds two documents.
    backend->failReads(std::make_exception_ptr(base::Error(QStringLiteral("ອ່ານບໍ່ໄດ້"))));
    put("shops/A/orders", "o1", Json{{"status", "pending"}});
    testsupport::spin();
    ASSERT_EQ(a.errors.size(), 1u);
    EXPECT_EQ(a.errors[0], QStringLiteral("ອ່ານບໍ່ໄດ້"));
    EXPECT_EQ(a.values.size(), 1u);

    // No new listen call follows: the same handle must recover on the next write.
    backend->failReads(nullptr);
    put("shops/A/orders", "o2", Json{{"status", "pending"}});
    testsupport::spin();
    ASSERT_EQ(a.values.size(), 2u);
    EXPECT_EQ(a.values[1].size(), 2);
}

TEST_F(FacadeSnapshots, DroppingTheLastHandleUnsubscribes)
{
    Received a;
    // Holding the watch separately keeps the object alive once its last listener has gone, so its
    // state can be examined.
    auto watch = pending().snapshots();
    {
        // The inner scope destroys the only handle, which is what ends the subscription.
        auto la = listen(pending(), a);
        testsupport::spin();
        EXPECT_TRUE(watch->isSubscribed());
    }
    EXPECT_FALSE(watch->isSubscribed());
    // The cached value goes with the subscription; otherwise a later listener could be given data
    // from before a write the watch never saw.
    EXPECT_FALSE(watch->hasValue());
    EXPECT_NE(pending().snapshots(), watch); // the lookup forgot it

    const int lists = backend->listCalls();
    put("shops/A/orders", "o1", Json{{"status", "pending"}});
    testsupport::spin();
    EXPECT_EQ(backend->listCalls(), lists);
    EXPECT_EQ(a.values.size(), 1u);

    // Listening to the old watch again subscribes afresh.
    Received again;
    // The fresh subscription reads the current state, so it includes o1, written while nobody was
    // listening.
    auto l2 = watch->listen(
            &context, [&again](const core::QuerySnapshot &s) { again.values.push_back(s); });
    testsupport::spin();
    ASSERT_EQ(again.values.size(), 1u);
    EXPECT_EQ(again.values[0].size(), 1);
}

TEST_F(FacadeSnapshots, AListenerMayCancelFromItsOwnCallback)
{
    // An optional, so that the callback can destroy its own handle while it is running.
    std::optional<core::SnapshotListener> first;
    int calls = 0, others = 0;
    first = pending().snapshots()->listen(&context, [&](const core::QuerySnapshot &) {
        ++calls;
        first.reset(); // may drop the last owner of the watch
    });
    auto second =
            pending().snapshots()->listen(&context, [&](const core::QuerySnapshot &) { ++others; });
    testsupport::spin();
    put("shops/A/orders", "o1", Json{{"status", "pending"}});
    testsupport::spin();
    // The first listener sees the initial value only; the second sees that and the one after the
    // write, so a cancellation during delivery must not disturb the other listener.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(others, 2);
}

TEST_F(FacadeSnapshots, AThrowingListenerDoesNotStopTheOthers)
{
    int others = 0;
    auto bad = pending().snapshots()->listen(&context,
            [](const core::QuerySnapshot &) { throw base::Error(QStringLiteral("boom")); });
    auto good = pending().snapshots()->listen(
            &context, [&others](const core::QuerySnapshot &) { ++others; });
    testsupport::spin();
    put("shops/A/orders", "o1", Json{{"status", "pending"}});
    testsupport::spin();
    // The initial value and the one after the write, although the other listener throws on its
    // deliveries.
    EXPECT_EQ(others, 2);
}

TEST_F(FacadeSnapshots, ADeadContextGetsNothing)
{
    int calls = 0;
    // On the heap so that it can die between listen and the first delivery. The handle is still
    // alive, so the dead context alone must silence the callback.
    auto *ctx = new QObject;
    auto l = pending().snapshots()->listen(ctx, [&calls](const core::QuerySnapshot &) { ++calls; });
    delete ctx;
    testsupport::spin();
    EXPECT_EQ(calls, 0);
}

TEST_F(FacadeSnapshots, PagedQueriesAreNotSharedAndNeedABackendAtOnce)
{
    put("shops/A/orders", "o1", Json{{"dateMs", 1}});
    put("shops/A/orders", "o2", Json{{"dateMs", 2}});
    const auto col = fs().collection(QStringLiteral("shops/A/orders"));
    // Ordering by dateMs with a limit of 1 returns o1, so a page that starts after it begins at
    // o2.
    const auto first = testsupport::run(col.orderBy("dateMs").limit(1).get());
    const auto paged = col.orderBy("dateMs").startAfterDocument(first.docs()[0]);
    EXPECT_NE(paged.snapshots(), paged.snapshots());

    Received a;
    auto l = listen(paged, a);
    testsupport::spin();
    ASSERT_EQ(a.values.size(), 1u);
    EXPECT_EQ(a.values[0].docs()[0].id(), QStringLiteral("o2"));

    uninstall();
    const QString expected =
            QStringLiteral("ຍັງບໍ່ໄດ້ຕໍ່ບ່ອນເກັບ — ເອີ້ນ FirebaseFirestore.useBackend() ກ່ອນ");
    // For a paged query snapshots() itself throws, before anyone listens; a shared one can still
    // be obtained without a backend.
    EXPECT_EQ(messageOf<core::StateError>([&] { paged.snapshots(); }), expected);
    // A shared watch needs the backend only when its first listener comes.
    auto watch = pending().snapshots();
    EXPECT_EQ(messageOf<core::StateError>(
                      [&] { watch->listen(&context, [](const core::QuerySnapshot &) {}); }),
            expected);
    // The failed listen must not leave a half-registered listener behind.
    EXPECT_EQ(watch->listenerCount(), 0);
}

TEST_F(FacadeSnapshots, InstallingABackendForgetsSharedWatches)
{
    // Keeping the old watch alive also keeps its address in use, so a new watch cannot happen to
    // compare equal to it.
    auto before = pending().snapshots();
    install();
    EXPECT_NE(pending().snapshots(), before);
}

} // namespace
