/*
 * Checks the rules around a table's open rounds: editing one stored line, choosing the queue
 * number and building a new round, grouping bills whose place is not in the plan, and wording the
 * cards, headers and line details. Many inputs are JSON lines from `roundLine`, passed straight to
 * the editing code or first through `CartItem::fromJson`. The tests share no state. Expected
 * amounts are in kip, which shows no decimals, so fractions have to be rounded in a fixed way.
 */
#include "core/tables/round_rules.h"

#include "core/money/shop_currency.h"
#include "core/tables/round_line_fixture.h"
#include "core/tables/table_bills.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDateTime>

using namespace core;
using base::Json;
using roundtest::roundLine;

namespace {

// One edit with its expected outcome. The last three fields are compared only when `result` is
// Update, so the other cases leave them empty or zero.
struct EditCase
{
    const char *name;
    Json items;
    int index;
    // Does not limit a Remove: the line of three goes as a whole although its case passes 1.
    qint64 delta;
    LineEdit mode;
    ItemEdit::Result result;
    Json quantities; // of the lines left
    // Line totals as stored, where an untouched line may keep a fraction such as 100.5.
    Json totals;
    qint64 total; // kip
};

TEST(TableRoundEdit, Arithmetic)
{
    // A step rescales the line total by quantity: 30000 for 2 becomes 45000 for 3. Rounding must
    // wait until the end: 10000 for 3 less one is 6666.67, stored as 6667, while a unit price
    // rounded to 3333 first would give 6666. Likewise 1001 for 2 becomes 1501.5 for 3, stored as
    // 1502. The untouched 100.5 stays as it is in its line but enters the sum as 101, so 1502 +
    // 101 = 1603.
    const EditCase cases[] = {
            {"plus from two", Json::array({roundLine("a", 2, 30000)}), 0, 1, LineEdit::Step,
                    ItemEdit::Result::Update, {3}, {45000.0}, 45000},
            {"plus from zero divides by one", Json::array({roundLine("a", 0, 5000)}), 0, 1,
                    LineEdit::Step, ItemEdit::Result::Update, {1}, {5000.0}, 5000},
            {"minus keeps the other line",
                    Json::array({roundLine("a", 1, 10000), roundLine("b", 2, 8000)}), 0, -1,
                    LineEdit::Step, ItemEdit::Result::Update, {2}, {8000.0}, 8000},
            {"remove a line of three",
                    Json::array({roundLine("a", 3, 9000), roundLine("b", 1, 500)}), 0, 1,
                    LineEdit::Remove, ItemEdit::Result::Update, {1}, {500.0}, 500},
            {"minus on the lone line", Json::array({roundLine("a", 1, 10000)}), 0, -1,
                    LineEdit::Step, ItemEdit::Result::Delete, Json::array(), Json::array(), 0},
            {"index outside", Json::array({roundLine("a", 1, 10000)}), 1, 1, LineEdit::Step,
                    ItemEdit::Result::Unchanged, Json::array(), Json::array(), 0},
            {"negative index", Json::array({roundLine("a", 1, 10000)}), -1, 1, LineEdit::Step,
                    ItemEdit::Result::Unchanged, Json::array(), Json::array(), 0},
            {"missing quantity counts one", Json::array({{{"totalPrice", 7000}}}), 0, 1,
                    LineEdit::Step, ItemEdit::Result::Update, {2}, {14000.0}, 14000},
            {"a third of a total is rounded once, half away from zero",
                    Json::array({roundLine("a", 3, 10000), roundLine("b", 2, 5001)}), 0, -1,
                    LineEdit::Step, ItemEdit::Result::Update, {2, 2}, {6667.0, 5001.0}, 11668},
            {"a stored fraction counts as it shows",
                    Json::array({roundLine("a", 2, 1001), roundLine("b", 1, 100.5)}), 0, 1,
                    LineEdit::Step, ItemEdit::Result::Update, {3, 1}, {1502.0, 100.5}, 1603},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ItemEdit e = editItems(c.items, c.index, c.delta, QStringLiteral("LAK"), c.mode);
        // A wrong result ends the whole test, so the cases after it do not run; the trace names
        // the one that failed.
        ASSERT_EQ(e.result, c.result);
        if (e.result != ItemEdit::Result::Update)
            continue;
        // Gathering the values into arrays makes a missing or extra line fail too, through the
        // length.
        Json qty = Json::array(), totals = Json::array();
        for (const Json &l : e.items) {
            qty.push_back(l["quantity"]);
            totals.push_back(l["totalPrice"]);
        }
        EXPECT_EQ(qty, c.quantities);
        // JSON numbers compare by value, so an integer 45000 equals the expected 45000.0.
        EXPECT_EQ(totals, c.totals);
        EXPECT_EQ(e.total, base::Money::ofUnits(c.total, QStringLiteral("LAK")));
    }
    const ItemEdit kept =
            editItems(Json::array({roundLine("a", 2, 30000)}), 0, 1, QStringLiteral("LAK"));
    EXPECT_EQ(kept.items[0]["note"], "ໃຫ້ໄວ") << "other fields of the line stay";
    EXPECT_EQ(kept.items[0]["product"]["id"], "a");
}

// A new round takes the table's smallest queue number among its rounds still on the table:
// a round pulled into a cart is off it, unless the new round is made of that very pull.
TEST(TableRoundQueue, SmallestOfTheRoundsStillOnTheTable)
{
    // Without a puller the key is absent, not null.
    auto stored = [](qint64 queue, const char *pulledBy = nullptr) {
        Json r = {{"queueNumber", queue}};
        if (pulledBy)
            r["pulledBy"] = pulledBy;
        return r;
    };
    // Zero and negative numbers count as no number; otherwise the stored 0 would beat 5 as the
    // smallest.
    const std::vector<Json> rounds{stored(7), stored(3, "d/r:1"), stored(0), stored(5)};
    EXPECT_EQ(tableRoundQueue(rounds, {}), 5) << "the pulled round's 3 is not the table's";
    // The mark names the pull stored on the round with 3, so that round joins the candidates and
    // wins; the other mark in the next check matches nothing and leaves 5.
    EXPECT_EQ(tableRoundQueue(rounds, {TablePullMark{QStringLiteral("d/r:1"), {}, {}}}), 3);
    EXPECT_EQ(tableRoundQueue(rounds, {TablePullMark{QStringLiteral("d/r:2"), {}, {}}}), 5);
    EXPECT_EQ(tableRoundQueue({stored(0), stored(-2)}, {}), 0) << "no number: the day's next";

    const QList<CartItem> lines{CartItem::fromJson(roundLine("a", 2, 30000), ShopCurrency::kip),
            CartItem::fromJson(roundLine("b", 1, 5000), ShopCurrency::kip)};
    // The amount is not passed in but summed from the lines, 30000 + 5000 = 35000, while the 5 at
    // the end comes back as the queue number.
    const Json round = tableRoundData(QStringLiteral("TBL-9"), QStringLiteral("Table 4"), lines,
            {QStringLiteral("Noy"), QStringLiteral("u1"), QStringLiteral("b1")}, 1735689600000, 5);
    EXPECT_EQ(round["id"], "TBL-9");
    EXPECT_EQ(round["status"], "pending");
    EXPECT_EQ(round["kitchenStatus"], "waiting");
    EXPECT_EQ(round["orderType"], "Dine-in");
    EXPECT_EQ(round["tableName"], "Table 4");
    EXPECT_EQ(round["queueNumber"], 5);
    EXPECT_DOUBLE_EQ(round["totalAmount"].get<double>(), 35000);
    EXPECT_DOUBLE_EQ(round["finalAmount"].get<double>(), 35000);
}

TEST(TableBills, OtherPlacesAndCards)
{
    TableZone main = legacyZone(QStringLiteral("ໂຕະ"), QStringLiteral("1-10"));
    TableZone vip;
    vip.id = "zv";
    vip.name = "VIP";
    vip.numbers = "1-2";
    vip.tableCharge = 5000;
    // Spots of the legacy zone are known by their bare number, those of the VIP zone by name and
    // number. VIP 3 is unknown because that zone's list ends at 2.
    const QSet<QString> known = knownSpotKeys({main, vip});
    EXPECT_TRUE(known.contains("3") && known.contains("VIP 2") && !known.contains("VIP 3"));

    // Table 3 is in the plan, and Walk-in and the nameless bill yield no place, so two places
    // remain; both bills of Table 99 fall into one.
    const std::vector<Json> pending{{{"tableName", "Table 99"}, {"finalAmount", 20000}},
            {{"tableName", "Table 3"}, {"finalAmount", 1}}, {{"tableName", "Walk-in"}},
            {{"finalAmount", 5}}, {{"tableName", "Table VIP 3"}, {"finalAmount", "x"}},
            {{"tableName", "Table 99"}, {"finalAmount", 500.5}}};
    const auto kip = [](qint64 n) { return base::Money::ofUnits(n, ShopCurrency::kip); };
    const QList<OtherPlace> others = otherPlaces(pending, known, ShopCurrency::kip);
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others[0].key, "99");
    EXPECT_EQ(others[0].bills.count, 2);
    EXPECT_EQ(others[0].bills.total, kip(20501)) << "500.5 reads as the 501 it shows";
    EXPECT_EQ(others[1].key, "VIP 3");
    EXPECT_EQ(others[1].bills.total, kip(0)) << "a malformed amount counts 0";
    // The "Table " prefix is cut off where there is one, and a name without it passes through
    // whole.
    EXPECT_EQ(keyOfTableName("Table VIP 3"), "VIP 3");
    EXPECT_EQ(keyOfTableName("Walk-in"), "Walk-in");

    // The zone's charge comes on top of the bills: 20000 + 5000 = 25000.
    const SpotCardState charged = spotCardState(vip, {1, kip(20000)}, false, QStringLiteral("ກີບ"));
    EXPECT_EQ(charged.pill, QStringLiteral("1 ບິນ"));
    EXPECT_EQ(charged.chargeLine, QStringLiteral("ຄ່າ VIP 5,000"));
    EXPECT_EQ(charged.amount, QStringLiteral("25,000 ກີບ"));
    EXPECT_TRUE(charged.active && charged.opensDetail && !charged.showStart);
    // With no bill and no clock the charge alone neither makes the spot active nor shows an
    // amount.
    const SpotCardState idle = spotCardState(vip, {}, false, QStringLiteral("ກີບ"));
    EXPECT_TRUE(idle.free && !idle.active && !idle.opensDetail);
    EXPECT_TRUE(idle.amount.isEmpty());
    // With a time rate even a free spot opens its detail, since it now offers to start the clock.
    vip.timeRate = TimeRate{60000};
    const SpotCardState timedFree = spotCardState(vip, {}, false, QStringLiteral("ກີບ"));
    EXPECT_EQ(timedFree.pill, QStringLiteral("ວ່າງ"));
    EXPECT_TRUE(timedFree.showStart && timedFree.opensDetail && !timedFree.showClock);
    // A running clock makes the spot active without a bill. The card is told only that a clock
    // runs, so the amount holds the charge and no time cost.
    const SpotCardState timed = spotCardState(vip, {}, true, QStringLiteral("ກີບ"));
    EXPECT_EQ(timed.pill, QStringLiteral("ກຳລັງໃຊ້"));
    EXPECT_TRUE(timed.showClock && !timed.showStart && timed.active);
    EXPECT_EQ(timed.amount, QStringLiteral("5,000 ກີບ")) << "active with a charge shows it";
}

TEST(TableBills, RoundHeaderTimeAndLineDetail)
{
    // The add-on mark needs every line of the round to be an add-on. One plain line removes it,
    // and a round without items must not get it either.
    const Json addOns = {
            {"items", Json::array({roundLine("a", 1, 1, "ເຝີ"), roundLine("b", 1, 1, "ເຝີ")})}};
    const Json mixed = {{"items", Json::array({roundLine("a", 1, 1, "ເຝີ"), roundLine("b", 1, 1)})}};
    EXPECT_EQ(roundHeaderText(addOns, 2), QStringLiteral("ຮອບ 2 · ➕ ເພີ່ມ"));
    EXPECT_EQ(roundHeaderText(mixed, 1), QStringLiteral("ຮອບ 1"));
    EXPECT_EQ(roundHeaderText(Json::object(), 3), QStringLiteral("ຮອບ 3"));

    // Built from local time but compared only with itself, so the checks hold in any time zone.
    const qint64 ms = QDateTime(QDate(2025, 3, 1), QTime(14, 5)).toMSecsSinceEpoch();
    // A `__ts` inside `date` goes before `dateMs`. A date given as text is not parsed: it falls
    // through to `dateMs`, and without that there is no time.
    EXPECT_EQ(roundTimeMs({{"date", {{"__ts", ms}}}, {"dateMs", 1}}), ms);
    EXPECT_EQ(roundTimeMs({{"date", "2025-03-01T14:05:00"}, {"dateMs", ms}}), ms);
    EXPECT_EQ(roundTimeMs({{"date", "2025-03-01T14:05:00"}}), std::nullopt);

    // Normal size, Normal ice and an empty note count as defaults, so no part is left to show.
    Json plain = roundLine("a", 1, 1);
    plain["note"] = "";
    plain["ice"] = "Normal";
    EXPECT_EQ(lineDetailText(CartItem::fromJson(plain, ShopCurrency::kip)), QString());
    // Each filled field adds one part, in the order size, variant, ice, topping, add-on target,
    // note. The size part comes from `sizeText()`, so its wording is not fixed here.
    Json rich = roundLine("a", 1, 1, "ເຝີ");
    rich["size"] = "L";
    rich["ice"] = "ນ້ອຍ";
    rich["variantLabel"] = "ແດງ";
    rich["toppings"] = Json::array({{{"id", "t"}, {"name", "ໄຂ່"}, {"priceM", 0.0},
            {"category", "Topping"}, {"image", ""}}});
    EXPECT_EQ(lineDetailText(CartItem::fromJson(rich, ShopCurrency::kip)),
            CartItem::fromJson(rich, ShopCurrency::kip).sizeText()
                    + QStringLiteral(" · ແດງ · ນ້ອຍ · +ໄຂ່ · ➕ ໃສ່ ເຝີ · 📝ໃຫ້ໄວ"));
}

} // namespace
