/*
 * Covers settling a table: its rounds are pulled together into one cart with a queue number and a
 * table name, and a bill is built from lines and a total. Seat charge lines are worked out
 * separately and handed to tablePull, which puts them before the ordered lines. The last test sums
 * pending amounts per table straight from the stored rounds.
 */
#include "core/tables/table_settle.h"

#include "core/money/shop_currency.h"
#include "core/tables/seat_service.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace core;
using base::Json;

namespace {

Json settleLine(const char *id, qint64 qty, double total)
{
    return {{"product",
                    {{"id", id}, {"name", std::string("N-") + id}, {"priceM", 0.0},
                            {"category", "Food"}, {"image", ""}}},
            {"size", "Normal"}, {"ice", ""}, {"toppings", Json::array()}, {"quantity", qty},
            {"totalPrice", total}};
}

// A null queue leaves the field out altogether, which is a different input from a stored 0.
Json round(Json items, Json queue, const char *table = "Table 3")
{
    Json r = {{"items", std::move(items)}, {"tableName", table}, {"status", "pending"}};
    if (!queue.is_null())
        r["queueNumber"] = std::move(queue);
    return r;
}

// Only positive queues count, so 7, 0 and 5 give 5, and with none there is no queue. The name is
// the first one not blank after trimming and need not come from the round that gives the queue:
// below, Table 9 goes with queue 1 of the Table 4 round. Without rounds the name is built from the
// key 3.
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
                    {round(Json::array({settleLine("a", 1, 10)}), 7), round(Json::array({settleLine("b", 1, 10)}), 0),
                            round(Json::array({settleLine("c", 1, 10)}), 5)},
                    5, QStringLiteral("Table 3"), 3},
            {"no positive queue", {round(Json::array({settleLine("a", 1, 10)}), 0), round(Json::array({settleLine("a", 2, 20)}), nullptr)},
                    std::nullopt, QStringLiteral("Table 3"), 1},
            {"first non-empty trimmed name",
                    {round({}, 2, "  "), round({}, 3, " Table 9 "), round({}, 1, "Table 4")}, 1,
                    QStringLiteral("Table 9"), 0},
            {"no rounds", {}, std::nullopt, QStringLiteral("Table 3"), 0},
    };
    for (const Case &c : cases) {
        const TablePull pull = tablePull(c.rounds, {}, QStringLiteral("3"), ShopCurrency::kip);
        EXPECT_EQ(pull.queue, c.queue) << c.name;
        EXPECT_EQ(pull.tableName, c.tableName) << c.name;
        EXPECT_EQ(pull.items.size(), c.lines) << c.name;
    }
}

// Both rounds hold product a at 15000 apiece, so its lines merge into 2 + 1 = 3 for 45000. With b
// and the hut's charge that leaves three lines.
TEST(TablePull, EqualLinesMergeAfterTheSeatCharges)
{
    TableZone hut;
    hut.id = QStringLiteral("h");
    hut.name = QStringLiteral("Hut");
    hut.tableCharge = 20000;
    const QList<CartItem> seats = tableServiceLines(
            hut, QStringLiteral("Hut 1"), std::nullopt, 1'000'000, ShopCurrency::kip);
    ASSERT_EQ(seats.size(), 1);
    const TablePull pull =
            tablePull({round(Json::array({settleLine("a", 2, 30000)}), 1),
                              round(Json::array({settleLine("a", 1, 15000), settleLine("b", 1, 5000)}), 1)},
                    seats, QStringLiteral("Hut 1"), ShopCurrency::kip);
    ASSERT_EQ(pull.items.size(), 3);
    EXPECT_EQ(pull.items[0].product.id, seats[0].product.id) << "the charge line first";
    EXPECT_EQ(pull.items[1].product.id, QStringLiteral("a"));
    EXPECT_EQ(pull.items[1].quantity, 3);
    EXPECT_DOUBLE_EQ(pull.items[1].totalPrice.toDouble(), 45000);
    EXPECT_TRUE(
            tableServiceLines(std::nullopt, QStringLiteral("x"), std::nullopt, 0, ShopCurrency::kip)
                    .isEmpty());
}

// The single line comes to 9000 but the total passed in is 29000, which shows that the bill takes
// its total from the argument.
TEST(TableCheckBill, IsATakeAwayBillNeverStored)
{
    const Order bill = checkBillOrder(1234, QStringLiteral("Table 3"),
            {CartItem::fromJson(settleLine("a", 1, 9000), ShopCurrency::kip)}, 5,
            base::Money::ofUnits(29000, ShopCurrency::kip));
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

// Each amount is rounded to whole kip before adding: 10000 + 5000 = 15000, where adding first
// would give 15000.8 and round to 15001. A table without an amount still gets an entry of 0; names
// without the Table prefix and rounds without a name are left out.
TEST(TablePendingAmounts, SumsByKeyOfTableNamesOnly)
{
    const auto kip = [](qint64 n) { return base::Money::ofUnits(n, ShopCurrency::kip); };
    const QMap<QString, base::Money> amounts = pendingAmounts({
            {{"tableName", "Table 1"}, {"finalAmount", 10000.4}},
            {{"tableName", "Table 1"}, {"finalAmount", 5000.4}},
            {{"tableName", "Table VIP 2"}},
            {{"tableName", "Take-away"}, {"finalAmount", 7000}},
            {{"finalAmount", 3000}},
    }, ShopCurrency::kip);
    // Each stored fraction reads as the kip it shows.
    EXPECT_EQ(amounts, (QMap<QString, base::Money>{{QStringLiteral("1"), kip(15000)},
                               {QStringLiteral("VIP 2"), kip(0)}}));
}

} // namespace
