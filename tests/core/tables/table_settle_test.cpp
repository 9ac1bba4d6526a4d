#include "core/tables/table_settle.h"

#include "core/docstore/facade_fixture.h"
#include "core/docstore/firebase_exception.h"
#include "core/tables/seat_service.h"
#include "core/tables/table_rounds.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace core;
using base::Json;

namespace {

Json line(const char *id, qint64 qty, double total)
{
    return {{"product",
                    {{"id", id}, {"name", std::string("N-") + id}, {"priceM", 0.0},
                            {"category", "Food"}, {"image", ""}}},
            {"size", "Normal"}, {"ice", ""}, {"toppings", Json::array()}, {"quantity", qty},
            {"totalPrice", total}};
}

Json round(Json items, Json queue, const char *table = "Table 3")
{
    Json r = {{"items", std::move(items)}, {"tableName", table}, {"status", "pending"}};
    if (!queue.is_null())
        r["queueNumber"] = std::move(queue);
    return r;
}

TEST(TablePull, QueueNameAndLines)
{
    struct Case
    {
        const char *name;
        std::vector<Json> rounds;
        std::optional<qint64> queue;
        QString tableName;
        int lines;
    };
    const Case cases[] = {
            {"smallest positive queue",
                    {round(Json::array({line("a", 1, 10)}), 7), round(Json::array({line("b", 1, 10)}), 0),
                            round(Json::array({line("c", 1, 10)}), 5)},
                    5, QStringLiteral("Table 3"), 3},
            {"no positive queue", {round(Json::array({line("a", 1, 10)}), 0), round(Json::array({line("a", 2, 20)}), nullptr)},
                    std::nullopt, QStringLiteral("Table 3"), 1},
            {"first non-empty trimmed name",
                    {round({}, 2, "  "), round({}, 3, " Table 9 "), round({}, 1, "Table 4")}, 1,
                    QStringLiteral("Table 9"), 0},
            {"no rounds", {}, std::nullopt, QStringLiteral("Table 3"), 0},
    };
    for (const Case &c : cases) {
        const TablePull pull = tablePull(c.rounds, {}, QStringLiteral("3"));
        EXPECT_EQ(pull.queue, c.queue) << c.name;
        EXPECT_EQ(pull.tableName, c.tableName) << c.name;
        EXPECT_EQ(pull.items.size(), c.lines) << c.name;
    }
}

TEST(TablePull, EqualLinesMergeAfterTheSeatCharges)
{
    TableZone hut;
    hut.id = QStringLiteral("h");
    hut.name = QStringLiteral("Hut");
    hut.tableCharge = 20000;
    const QList<CartItem> seats =
            tableServiceLines(hut, QStringLiteral("Hut 1"), std::nullopt, 1'000'000);
    ASSERT_EQ(seats.size(), 1);
    const TablePull pull = tablePull(
            {round(Json::array({line("a", 2, 30000)}), 1), round(Json::array({line("a", 1, 15000), line("b", 1, 5000)}), 1)},
            seats, QStringLiteral("Hut 1"));
    ASSERT_EQ(pull.items.size(), 3);
    EXPECT_EQ(pull.items[0].product.id, seats[0].product.id) << "the charge line first";
    EXPECT_EQ(pull.items[1].product.id, QStringLiteral("a"));
    EXPECT_EQ(pull.items[1].quantity, 3);
    EXPECT_DOUBLE_EQ(pull.items[1].totalPrice.toDouble(), 45000);
    EXPECT_TRUE(tableServiceLines(std::nullopt, QStringLiteral("x"), std::nullopt, 0).isEmpty());
}

TEST(TableCheckBill, IsATakeAwayBillNeverStored)
{
    const Order bill = checkBillOrder(1234, QStringLiteral("Table 3"),
            {CartItem::fromJson(line("a", 1, 9000))}, 5, 29000);
    const Json j = bill.toJson();
    EXPECT_EQ(j["id"], "CHECK-1234");
    EXPECT_EQ(j["queueNumber"], 5);
    EXPECT_EQ(j["orderType"], "Take-away");
    EXPECT_EQ(j["status"], "completed");
    EXPECT_EQ(j["paidCurrency"], "LAK");
    EXPECT_EQ(j["tableName"], "Table 3");
    EXPECT_DOUBLE_EQ(j["totalAmount"].get<double>(), 29000);
    EXPECT_DOUBLE_EQ(j["finalAmount"].get<double>(), 29000);
    EXPECT_DOUBLE_EQ(j["discount"].get<double>(), 0);
    EXPECT_EQ(j["cashierName"], "");
    EXPECT_EQ(j["paymentMethod"], "");
}

TEST(TablePendingAmounts, SumsByKeyOfTableNamesOnly)
{
    const QMap<QString, double> amounts = pendingAmounts({
            {{"tableName", "Table 1"}, {"finalAmount", 10000}},
            {{"tableName", "Table 1"}, {"finalAmount", 5000}},
            {{"tableName", "Table VIP 2"}},
            {{"tableName", "Take-away"}, {"finalAmount", 7000}},
            {{"finalAmount", 3000}},
    });
    EXPECT_EQ(amounts, (QMap<QString, double>{{QStringLiteral("1"), 15000},
                               {QStringLiteral("VIP 2"), 0}}));
}

// A memory store whose batch commits can be made to fail.
class FlakyBackend : public MemoryFsBackend
{
public:
    using MemoryFsBackend::MemoryFsBackend;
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
        flaky = std::make_shared<FlakyBackend>(clock);
        FirebaseFirestore::useBackend(flaky);
    }
    void TearDown() override { uninstall(); }

    CollectionReference orders() { return TableRounds(QStringLiteral("s1")).orders(); }
    void putRound(const char *id, const char *table)
    {
        testsupport::run(orders().doc(QString::fromUtf8(id))
                                 .set({{"id", id}, {"tableName", table}, {"status", "pending"},
                                         {"items", Json::array({line("a", 1, 1000)})},
                                         {"finalAmount", 1000}, {"queueNumber", 4}}));
    }
    Json stored(const char *id)
    {
        const DocumentSnapshot s = testsupport::run(orders().doc(QString::fromUtf8(id)).get());
        return s.exists() ? s.data() : Json();
    }
    TableTimer startClock(const char *key, qint64 startMs)
    {
        TableTimer t;
        t.key = QString::fromUtf8(key);
        t.startMs = startMs;
        t.by = QStringLiteral("Noy");
        testsupport::run(clocks.save(t));
        return t;
    }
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

    std::shared_ptr<FlakyBackend> flaky;
    TableSettlement settlement{QStringLiteral("s1")};
    SeatTimerStore clocks{QStringLiteral("s1"), clock};
};

TEST_F(TableSettlementTest, APullMarksRoundsAndClockTogetherOrNothingAndHidesThem)
{
    putRound("TBL-1", "Table 3");
    putRound("TBL-2", "Table 3");
    startClock("3", 500);
    const QStringList both{QStringLiteral("TBL-1"), QStringLiteral("TBL-2")};
    const QString key = QStringLiteral("3");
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
    EXPECT_TRUE(markOf("TBL-2").isEmpty());

    const TablePullMark mark =
            testsupport::run(settlement.markPulled(both, key, true, QStringLiteral("d/r:2")));
    EXPECT_EQ(mark.id, QStringLiteral("d/r:2"));
    EXPECT_EQ(mark.roundIds, both);
    EXPECT_EQ(mark.clockKey, key);
    EXPECT_EQ(markOf("TBL-1"), QStringLiteral("d/r:2")) << "the rounds stay stored";
    EXPECT_EQ(markOf("TBL-2"), QStringLiteral("d/r:2"));
    EXPECT_TRUE(testsupport::run(settlement.roundsOf(QStringLiteral("Table 3"))).empty());
    EXPECT_TRUE(pendingAmounts(testsupport::run(settlement.pendingOrders())).isEmpty());

    // The clock is marked too, so the spot's watch sees none.
    std::optional<SeatTimers> watched;
    QObject context;
    SnapshotListener l = clocks.watch(&context, [&](const SeatTimers &t) { watched = t; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return watched.has_value(); }));
    EXPECT_TRUE(watched->isEmpty());
    l.cancel();

    // Without a clock nothing of the clock is written.
    putRound("TBL-5", "Table 6");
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

    EXPECT_TRUE(testsupport::run(settlement.relocate(
            {QStringLiteral("TBL-1")}, QStringLiteral("Table 7"), QStringLiteral("3"), timers())));
    Json expected = before;
    expected["tableName"] = "Table 7";
    EXPECT_EQ(stored("TBL-1"), expected) << "only the table name changes";
    const SeatTimers after = timers();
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
    EXPECT_EQ(testsupport::run(settlement.pendingOrders(2)).size(), 2u);
    const std::vector<DocumentSnapshot> rounds =
            testsupport::run(settlement.roundsOf(QStringLiteral("Table 3")));
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(rounds[0].id(), QStringLiteral("TBL-1"));
}

} // namespace
