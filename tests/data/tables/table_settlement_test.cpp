/*
 * Checks pulling a table's rounds off the floor and moving them to another table, together with
 * the seat clock that runs beside them. Both operations write order documents and clock documents
 * in one batch, so the tests make the commit fail and then read both collections for traces.
 * Pulled rounds stay stored under a mark, and the queries for pending orders and for a table's
 * rounds leave them out. Rounds are found by table name such as "Table 3", clocks by a key such as
 * "3".
 */
#include "data/tables/table_settlement.h"

#include "core/docstore/facade_fixture.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/firebase_firestore.h"
#include "core/tables/table_settle.h"
#include "data/tables/seat_timer_store.h"
#include "data/tables/table_rounds.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace core;
using base::Json;

namespace {

Json settlementLine(const char *id, qint64 qty, double total)
{
    return {{"product",
                    {{"id", id}, {"name", std::string("N-") + id}, {"priceM", 0.0},
                            {"category", "Food"}, {"image", ""}}},
            {"size", "Normal"}, {"ice", ""}, {"toppings", Json::array()}, {"quantity", qty},
            {"totalPrice", total}};
}


// A memory store whose batch commits can be made to fail.
class FlakyCommitBackend : public MemoryFsBackend
{
public:
    using MemoryFsBackend::MemoryFsBackend;
    // Throwing before the base class is called means that nothing of the batch is applied. Reads
    // do not pass through here, so a test can inspect the store while commits still fail.
    void commit(const std::vector<FsWrite> &writes) override
    {
        if (failCommits)
            throw FirebaseException(
                    QStringLiteral("local"), QStringLiteral("unavailable"), QStringLiteral("offline"));
        MemoryFsBackend::commit(writes);
    }
    bool failCommits = false;
};

class TableSettlementTest : public testing::Test, protected facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        // The backend goes in before a test body runs; settlement and clocks were built earlier on
        // the same firestore and reach the store through it.
        flaky = std::make_shared<FlakyCommitBackend>(clock);
        firestore.useBackend(flaky);
    }
    void TearDown() override { uninstall(); }

    CollectionReference orders() { return data::TableRounds::ordersIn(firestore, QStringLiteral("s1")); }
    // The status must be pending, and finalAmount repeats the single line's 1000 so that the
    // document agrees with itself.
    void putRound(const char *id, const char *table)
    {
        testsupport::run(orders().doc(QString::fromUtf8(id))
                                 .set({{"id", id}, {"tableName", table}, {"status", "pending"},
                                         {"items", Json::array({settlementLine("a", 1, 1000)})},
                                         {"finalAmount", 1000}, {"queueNumber", 4}}));
    }
    Json stored(const char *id)
    {
        const DocumentSnapshot s = testsupport::run(orders().doc(QString::fromUtf8(id)).get());
        return s.exists() ? s.data() : Json();
    }
    // The start time is chosen by the caller instead of taken from the test clock, so two clocks
    // can be told apart after a move.
    TableTimer startClock(const char *key, qint64 startMs)
    {
        TableTimer t;
        t.key = QString::fromUtf8(key);
        t.startMs = startMs;
        t.by = QStringLiteral("Noy");
        testsupport::run(clocks.save(t));
        return t;
    }
    // Reads the clock documents directly instead of through a watch, skipping any that do not
    // parse as a timer.
    SeatTimers timers()
    {
        SeatTimers out;
        const QuerySnapshot s = testsupport::run(clocks.collection().get());
        for (const DocumentSnapshot &d : s.docs()) {
            if (auto t = TableTimer::fromJson(d.data()))
                out.insert(t->key, *t);
        }
        return out;
    }

    std::shared_ptr<FlakyCommitBackend> flaky;
    data::TableSettlement settlement{firestore, QStringLiteral("s1")};
    data::SeatTimerStore clocks{firestore, QStringLiteral("s1"), clock};
};

TEST_F(TableSettlementTest, APullMarksRoundsAndClockTogetherOrNothingAndHidesThem)
{
    putRound("TBL-1", "Table 3");
    putRound("TBL-2", "Table 3");
    startClock("3", 500);
    const QStringList both{QStringLiteral("TBL-1"), QStringLiteral("TBL-2")};
    const QString key = QStringLiteral("3");
    // An unmarked round gives an empty string, but value() throws on a null Json, so a round that
    // had vanished would fail the test instead of passing as unmarked.
    auto markOf = [&](const char *id) {
        return QString::fromStdString(stored(id).value("pulledBy", ""));
    };

    flaky->failCommits = true;
    EXPECT_THROW(testsupport::run(settlement.markPulled(both, key, true, QStringLiteral("d/r:1"))),
            FirebaseException);
    EXPECT_TRUE(markOf("TBL-1").isEmpty());
    EXPECT_TRUE(timers().contains(key)) << "a failed pull leaves the table";
    flaky->failCommits = false;

    // A round gone meanwhile fails the whole pull.
    EXPECT_ANY_THROW(testsupport::run(settlement.markPulled(
            both + QStringList{QStringLiteral("TBL-9")}, key, true, QStringLiteral("d/r:1"))));
    // TBL-2 exists and stands before the missing TBL-9 in the list, so a mark here would mean the
    // pull was written piecemeal.
    EXPECT_TRUE(markOf("TBL-2").isEmpty());

    // The same rounds can be pulled after two failures, which shows that neither attempt left
    // anything behind to block a retry.
    const TablePullMark mark =
            testsupport::run(settlement.markPulled(both, key, true, QStringLiteral("d/r:2")));
    EXPECT_EQ(mark.id, QStringLiteral("d/r:2"));
    EXPECT_EQ(mark.roundIds, both);
    EXPECT_EQ(mark.clockKey, key);
    EXPECT_EQ(markOf("TBL-1"), QStringLiteral("d/r:2")) << "the rounds stay stored";
    EXPECT_EQ(markOf("TBL-2"), QStringLiteral("d/r:2"));
    // The documents still exist, as the marks just read show, so these empty results come from the
    // queries leaving marked rounds out.
    EXPECT_TRUE(testsupport::run(settlement.roundsOf(QStringLiteral("Table 3"))).empty());
    EXPECT_TRUE(pendingAmounts(testsupport::run(settlement.pendingOrders()), QStringLiteral("LAK")).isEmpty());

    // The clock is marked too, so the spot's watch sees none.
    std::optional<SeatTimers> watched;
    QObject context;
    SnapshotListener l = clocks.watch(&context, [&](const SeatTimers &t) { watched = t; });
    // The optional separates "nothing delivered yet" from "delivered an empty set"; checking for
    // emptiness alone would pass before the watch had answered.
    ASSERT_TRUE(testsupport::spinUntil([&] { return watched.has_value(); }));
    EXPECT_TRUE(watched->isEmpty());
    l.cancel();

    // Without a clock nothing of the clock is written.
    putRound("TBL-5", "Table 6");
    // The key "6" is passed, but the false flag says no clock runs there, so the returned mark
    // must not name one.
    const TablePullMark bare = testsupport::run(settlement.markPulled(
            {QStringLiteral("TBL-5")}, QStringLiteral("6"), false, QStringLiteral("d/r:3")));
    EXPECT_TRUE(bare.clockKey.isEmpty());
    EXPECT_EQ(markOf("TBL-5"), QStringLiteral("d/r:3"));
}

TEST_F(TableSettlementTest, RelocatingRelabelsRoundsAndCarriesTheClockToAFreeSpot)
{
    putRound("TBL-1", "Table 3");
    const Json before = stored("TBL-1");
    const TableTimer source = startClock("3", 500);

    // The new clock key "7" follows from the name "Table 7", while the old key and the running
    // clocks are passed in by the caller.
    EXPECT_TRUE(testsupport::run(settlement.relocate(
            {QStringLiteral("TBL-1")}, QStringLiteral("Table 7"), QStringLiteral("3"), timers())));
    // Comparing the whole document, not just the name, also catches a field that the move adds or
    // drops.
    Json expected = before;
    expected["tableName"] = "Table 7";
    EXPECT_EQ(stored("TBL-1"), expected) << "only the table name changes";
    const SeatTimers after = timers();
    // A size of one shows that the clock under "3" is gone, not copied; the unchanged start time
    // keeps the elapsed time running on.
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().key, QStringLiteral("7"));
    EXPECT_EQ(after.first().startMs, source.startMs);
    EXPECT_EQ(after.first().by, source.by);
}

TEST_F(TableSettlementTest, RelocatingOntoARunningClockLeavesBothClocks)
{
    putRound("TBL-1", "Table 3");
    putRound("TBL-2", "Table 7");
    startClock("3", 500);
    startClock("7", 900);

    // False reports that the clock was not carried over, not that the move failed: the round still
    // changes to Table 7. Overwriting "7" would lose its start at 900.
    EXPECT_FALSE(testsupport::run(settlement.relocate(
            {QStringLiteral("TBL-1")}, QStringLiteral("Table 7"), QStringLiteral("3"), timers())));
    EXPECT_EQ(stored("TBL-1")["tableName"], "Table 7");
    EXPECT_EQ(stored("TBL-2")["tableName"], "Table 7");
    const SeatTimers after = timers();
    EXPECT_EQ(after.value(QStringLiteral("3")).startMs, 500);
    EXPECT_EQ(after.value(QStringLiteral("7")).startMs, 900);
}

TEST_F(TableSettlementTest, AFailedRelocationLeavesTheTableWhole)
{
    putRound("TBL-1", "Table 3");
    putRound("TBL-2", "Table 3");
    startClock("3", 500);
    flaky->failCommits = true;
    EXPECT_THROW(testsupport::run(settlement.relocate(
                         {QStringLiteral("TBL-1"), QStringLiteral("TBL-2")},
                         QStringLiteral("Table 7"), QStringLiteral("3"), timers())),
            FirebaseException);
    // Two rounds and a clock are at stake, so a move written document by document could leave the
    // table split between both names.
    EXPECT_EQ(stored("TBL-1")["tableName"], "Table 3");
    EXPECT_EQ(stored("TBL-2")["tableName"], "Table 3");
    EXPECT_TRUE(timers().contains(QStringLiteral("3")));
    EXPECT_FALSE(timers().contains(QStringLiteral("7")));
}

TEST_F(TableSettlementTest, ReadsPendingOrdersUpToTheLimitAndATablesRounds)
{
    putRound("TBL-1", "Table 3");
    putRound("TBL-2", "Table 3");
    putRound("TBL-3", "Table 4");
    // Three rounds are pending across two tables, so the limit of 2 cuts the result whatever the
    // table.
    EXPECT_EQ(testsupport::run(settlement.pendingOrders(2)).size(), 2u);
    const std::vector<DocumentSnapshot> rounds =
            testsupport::run(settlement.roundsOf(QStringLiteral("Table 3")));
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(rounds[0].id(), QStringLiteral("TBL-1"));
}

} // namespace
