/*
 * Checks the store of table clocks against the fixture's document facade. The tests write through
 * the store, or put raw documents into its collection, and read the result back by subscribing
 * afresh with watched(). Time comes from the fixture's clock, which the tests expect to begin at
 * storeT0 and which they advance by hand.
 */
#include "data/tables/seat_timer_store.h"

#include "core/docstore/facade_fixture.h"
#include "core/docstore/firebase_firestore.h"

#include <gtest/gtest.h>

using namespace core;
using data::SeatTimerStore;

namespace {

constexpr qint64 storeMinute = 60000;
const qint64 storeT0 = 1735689600000;

class SeatTimerStoreTest : public facadetest::FacadeTest
{
protected:
    // Returns what the watch has delivered once the first snapshot arrives; on a timeout the
    // expectation fails and the map is empty. The listener and context are declared after the
    // locals the callback writes to, so they are destroyed first.
    SeatTimers watched()
    {
        SeatTimers out;
        bool got = false;
        QObject context;
        auto listener = store.watch(&context, [&](const SeatTimers &t) {
            out = t;
            got = true;
        });
        EXPECT_TRUE(testsupport::spinUntil([&] { return got; }));
        return out;
    }
    // Counts stored documents, including those a watch would skip or merge under one key.
    int documents() { return testsupport::run(store.collection().get()).size(); }

    SeatTimerStore store{firestore, QStringLiteral("s1"), clock};
};

TEST_F(SeatTimerStoreTest, StartSaveStop)
{
    testsupport::run(store.start("VIP 3"));
    clock.advance(storeMinute);
    testsupport::run(store.start("VIP 4"));
    SeatTimers timers = watched();
    ASSERT_EQ(timers.size(), 2);
    EXPECT_EQ(timers["VIP 3"].startMs, storeT0);
    EXPECT_EQ(store.collection().doc(TableTimer::docId("VIP 3")).path(),
            "shops/s1/table_timers/tmac82b0050c362b195123");

    // VIP 3 began at storeT0 and is paused one minute later. VIP 4 began at minute one and is
    // started again at minute two, which replaces its start.
    testsupport::run(store.save(timers["VIP 3"].pause(clock.nowMs())));
    clock.advance(storeMinute);
    testsupport::run(store.start("VIP 4")); // restarts from zero
    timers = watched();
    EXPECT_EQ(timers["VIP 3"].pausedAtMs, storeT0 + storeMinute);
    EXPECT_EQ(timers["VIP 4"].startMs, storeT0 + 2 * storeMinute);

    testsupport::run(store.stop("VIP 3"));
    EXPECT_EQ(watched().keys(), QStringList{"VIP 4"});
}

TEST_F(SeatTimerStoreTest, WatchSkipsBadDocumentsAndReportsBadPauses)
{
    put("shops/s1/table_timers", "junk", {{"key", ""}, {"startMs", 1}});
    put("shops/s1/table_timers", "a", {{"key", "A"}, {"startMs", 1}});
    put("shops/s1/table_timers", "b", {{"key", "A"}, {"startMs", 2}});
    const SeatTimers timers = watched();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers["A"].startMs, 2) << "the later document of one key wins";

    // Unlike an empty key, a pausedMs of the wrong type fails the whole snapshot: the readable
    // clock A is not delivered either.
    put("shops/s1/table_timers", "c", {{"key", "C"}, {"startMs", 1}, {"pausedMs", "x"}});
    bool failed = false, delivered = false;
    QObject context;
    auto listener = store.watch(
            &context, [&](const SeatTimers &) { delivered = true; },
            [&](std::exception_ptr) { failed = true; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return failed; }));
    EXPECT_FALSE(delivered);
}

TEST_F(SeatTimerStoreTest, Move)
{
    testsupport::run(store.start("A 1"));
    testsupport::run(store.start("A 2"));
    SeatTimers timers = watched();
    // A pause and a name are set so that the move has more than the start time to carry over.
    timers["A 1"] = timers["A 1"].pause(storeT0 + 5);
    timers["A 1"].by = "Noy";
    testsupport::run(store.save(timers["A 1"]));

    // Three refusals: the target is taken, source and target are the same, and the source has no
    // clock. The store must be unchanged after them.
    EXPECT_FALSE(testsupport::run(store.move("A 1", "A 2", timers))) << "target has a clock";
    EXPECT_FALSE(testsupport::run(store.move("A 1", "A 1", timers)));
    EXPECT_FALSE(testsupport::run(store.move("B 1", "B 2", timers)));
    EXPECT_EQ(watched(), timers);

    EXPECT_TRUE(testsupport::run(store.move("A 1", "B 7", timers)));
    const SeatTimers after = watched();
    EXPECT_EQ(after.keys(), (QStringList{"A 2", "B 7"}));
    TableTimer moved = timers["A 1"];
    moved.key = "B 7";
    EXPECT_EQ(after["B 7"], moved);
    // The document id comes from the key, so a move writes a new document; a count of two shows
    // that the old one was removed.
    EXPECT_EQ(documents(), 2);
}

} // namespace
