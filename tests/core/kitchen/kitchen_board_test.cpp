/*
 * Drives a KitchenBoard with shop documents, order lists and a manual clock, and checks the
 * columns it builds and the alerts it raises. Orders go in through setOrders and take effect at
 * rebuild, which sorts them into waiting, cooking and done, applies the chosen station and reports
 * whether to ring and what to print. That report depends on what earlier rebuilds saw, so the
 * order of the feeds within a test matters. Other tests cover the settings read by applyShop and
 * the helpers for times, badges and line text.
 */
#include "core/kitchen/kitchen_board.h"

#include "base/clock.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using base::Json;
using core::KitchenBoard;
using core::KitchenGroup;
using core::KitchenOrder;

// 2025-01-01 07:00 in Vientiane.
constexpr qint64 kStart = 1735689600000;
constexpr qint64 kMinute = 60000;

// A one-piece order line. Keys in extra are set last, so they add to the defaults or replace them.
Json line(const char *name, const char *category, Json extra = Json::object())
{
    Json l{{"product", {{"name", name}, {"category", category}}}, {"quantity", 1}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        l[it.key()] = it.value();
    return l;
}

// A null kitchen leaves the kitchenStatus key out altogether, which is how an order never marked
// for the kitchen looks. Unless items are given, the order holds one Food line.
KitchenOrder order(const char *id, qint64 dateMs, const char *status, const char *kitchen,
        Json items = Json::array({line("ເຝີ", "Food")}))
{
    Json d{{"status", status}, {"dateMs", dateMs}, {"items", std::move(items)}};
    if (kitchen)
        d["kitchenStatus"] = kitchen;
    return {QString::fromLatin1(id), std::move(d)};
}

QStringList ids(const std::vector<KitchenOrder> &orders)
{
    QStringList out;
    for (const KitchenOrder &o : orders)
        out.append(o.id);
    return out;
}

class Board : public testing::Test
{
protected:
    Board() { board.applyShop(std::nullopt, false); }

    // One delivery of the order list and one rebuild. The board remembers earlier lists, so the
    // first feed of a test primes it and later ones are compared with that.
    KitchenBoard::Detection feed(std::vector<KitchenOrder> orders, bool autoPrint = true)
    {
        board.setOrders(std::move(orders));
        return board.rebuild(autoPrint);
    }

    // Declared before the board, which is built from it. The board reads it live, so advancing the
    // clock moves the board's present time.
    base::ManualClock clock{kStart};
    KitchenBoard board{clock};
};

TEST(KitchenBoardRules, GroupsByStatusAndKitchenStatus)
{
    struct Case
    {
        const char *status;
        const char *kitchen;
        KitchenGroup group;
    };
    // A missing kitchen status means waiting for a pending order but no group for a completed one.
    // Once a status is present, pending and completed orders are grouped by it alike. Voided wins
    // over it, and an unknown status such as "served" gives no group.
    const Case cases[] = {
            {"pending", nullptr, KitchenGroup::Waiting}, // a table round without a kitchen status
            {"pending", "cooking", KitchenGroup::Cooking},
            {"completed", nullptr, KitchenGroup::None}, // a paid counter sale
            {"completed", "waiting", KitchenGroup::Waiting},
            {"completed", "cooking", KitchenGroup::Cooking},
            {"completed", "done", KitchenGroup::Done},
            {"pending", "done", KitchenGroup::Done},
            {"voided", "done", KitchenGroup::None},
            {"voided", "waiting", KitchenGroup::None},
            {"completed", "served", KitchenGroup::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.status) + "/" + (c.kitchen ? c.kitchen : "-"));
        EXPECT_EQ(KitchenBoard::groupOf(order("x", kStart, c.status, c.kitchen).data), c.group);
    }
}

TEST_F(Board, SortsOpenOrdersOldestFirstAndDoneNewestFirst)
{
    // The list is fed unsorted. Waiting and cooking put the longest wait first, 9 minutes before 2
    // and 7 before 5, while done puts the latest first, 3 before 30. The paid order without a
    // kitchen status lands in no column.
    feed({order("w2", kStart - 2 * kMinute, "pending", "waiting"),
            order("w1", kStart - 9 * kMinute, "pending", nullptr),
            order("c1", kStart - 5 * kMinute, "pending", "cooking"),
            order("c2", kStart - 7 * kMinute, "completed", "cooking"),
            order("d1", kStart - 30 * kMinute, "completed", "done"),
            order("d2", kStart - 3 * kMinute, "completed", "done"),
            order("paid", kStart, "completed", nullptr)});
    EXPECT_EQ(ids(board.waiting()), (QStringList{"w1", "w2"}));
    EXPECT_EQ(ids(board.cooking()), (QStringList{"c2", "c1"}));
    EXPECT_EQ(ids(board.done()), (QStringList{"d2", "d1"}));
}

TEST_F(Board, FirstListIsSilentThenNewOrdersRingAndPrintOnce)
{
    // What waits when the display opens only primes it, even with auto print on.
    auto found = feed({order("old", kStart - kMinute, "pending", "waiting")});
    EXPECT_FALSE(found.ring);
    EXPECT_TRUE(found.toPrint.isEmpty());

    found = feed({order("old", kStart - kMinute, "pending", "waiting"),
            order("new", kStart, "pending", "waiting")});
    EXPECT_TRUE(found.ring);
    EXPECT_EQ(found.toPrint, QStringList{"new"});

    // A served mark keeps it waiting: nothing new.
    KitchenOrder marked = order("new", kStart, "pending", "waiting");
    marked.data["servedItems"] = Json::array({0});
    found = feed({order("old", kStart - kMinute, "pending", "waiting"), marked});
    EXPECT_FALSE(found.ring);
    EXPECT_TRUE(found.toPrint.isEmpty());

    // Out to cooking and back: it rings again but is not printed again.
    feed({order("old", kStart - kMinute, "pending", "waiting"),
            order("new", kStart, "pending", "cooking")});
    // The trip through cooking makes the order count as newly waiting, but the memory of printed
    // ids outlasts it, so the kitchen does not get a second ticket.
    found = feed({order("old", kStart - kMinute, "pending", "waiting"),
            order("new", kStart, "pending", "waiting")});
    EXPECT_TRUE(found.ring);
    EXPECT_TRUE(found.toPrint.isEmpty());

    // The 20-second refresh on the same orders finds nothing new.
    found = board.rebuild(true);
    EXPECT_FALSE(found.ring);
}

TEST_F(Board, TwoNewOrdersRingOnceAndPrintBoth)
{
    // An empty first list uses up the silent priming pass, so the orders that follow count as new.
    feed({});
    const auto found = feed({order("a", kStart - kMinute, "pending", "waiting"),
            order("b", kStart, "completed", "waiting"),
            order("cooking", kStart, "pending", "cooking")});
    EXPECT_TRUE(found.ring);
    EXPECT_EQ(found.toPrint, (QStringList{"a", "b"})) << "an order arriving as cooking is never new";
}

TEST_F(Board, AutoPrintOffRingsButLeavesOrdersPrintableLater)
{
    feed({});
    auto found = feed({order("a", kStart, "pending", "waiting")}, false);
    // This rebuild already counts the order as seen, although nothing was printed.
    EXPECT_TRUE(found.ring);
    EXPECT_TRUE(found.toPrint.isEmpty());
    // Switching auto print on prints nothing that already waits.
    found = board.rebuild(true);
    EXPECT_FALSE(found.ring);
    EXPECT_TRUE(found.toPrint.isEmpty());
}

TEST_F(Board, StationFilterKeepsOrdersAndLinesOfItsCategories)
{
    board.applyShop(Json{{"stations",
                                Json::array({Json{{"id", "bar"}, {"name", "ບາ"},
                                                     {"categories", Json::array({"Drink"})}},
                                        "not a map",
                                        Json{{"id", "grill"}, {"categories", Json::array({"Grill"})}}})}},
            true);
    // Of the three entries the text one is skipped, and the grill entry without a name gets the
    // default name.
    ASSERT_EQ(board.stations().size(), 2);
    EXPECT_EQ(board.stations()[1].name, QStringLiteral("ສະຖານີ"));

    // The lines hold positions 0 to 3 in the whole order. The third has category Extra but is
    // assigned by its addOnCat, Drink.
    const Json items = Json::array({line("ສະເຕັກ", "Grill"), line("ເບຍ", "Drink"),
            line("ນ້ຳກ້ອນ", "Extra", Json{{"addOnCat", "Drink"}}), line("ໄກ່", "Grill")});
    const KitchenOrder mixed = order("mixed", kStart, "pending", "waiting", items);
    const KitchenOrder food = order("food", kStart, "pending", "waiting",
            Json::array({line("ເຝີ", "Food")}));
    feed({mixed, food});
    EXPECT_EQ(board.waiting().size(), 2u) << "no station chosen: no filter";

    // The choice is followed by a rebuild to refresh the columns; the order with only a Food line
    // has nothing for the bar and drops out.
    board.setStationId(QStringLiteral("bar"));
    board.rebuild(false);
    EXPECT_EQ(ids(board.waiting()), QStringList{"mixed"});

    // The station's lines keep their places in the whole order, so marks of two stations
    // never point at the same number.
    const auto bar = KitchenBoard::stationLines(mixed.data, board.stationCategories());
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].position, 1);
    EXPECT_EQ(bar[1].position, 2) << "an add-on belongs to its dish's station";
    const auto grill = KitchenBoard::stationLines(mixed.data, {QStringLiteral("Grill")});
    ASSERT_EQ(grill.size(), 2u);
    EXPECT_EQ(grill[0].position, 0);
    EXPECT_EQ(grill[1].position, 3);

    Json d = mixed.data;
    // Each toggle starts from the set just stored, so the marks of both stations add up in one
    // list: 1 first, then 0, written in ascending order. Toggling a position already present takes
    // it out.
    d["servedItems"] = KitchenBoard::toggledServed(KitchenBoard::servedSet(d), bar[0].position);
    d["servedItems"] = KitchenBoard::toggledServed(KitchenBoard::servedSet(d), grill[0].position);
    EXPECT_EQ(d["servedItems"], Json::array({0, 1}));
    EXPECT_EQ(KitchenBoard::toggledServed({0, 1, 3}, 1), Json::array({0, 3}));
    // Stored marks are cut toward zero, 2.7 to 2 and -0.5 to 0, and entries that are not numbers
    // are skipped.
    d["servedItems"] = Json::array({2.7, "x", -0.5});
    EXPECT_EQ(KitchenBoard::servedSet(d), (QSet<int>{2, 0}));
}

TEST_F(Board, ChangingStationMakesUnseenWaitingOrdersNew)
{
    board.applyShop(Json{{"stations",
                                Json::array({Json{{"id", "bar"}, {"categories", Json::array({"Drink"})}}})}},
            true);
    board.setStationId(QStringLiteral("bar"));
    // While the bar is chosen this priming list shows just the drink, and the food order is
    // filtered out without being remembered as waiting. Clearing the station brings it in for the
    // first time, so it rings and prints although its data did not change.
    feed({order("drink", kStart, "pending", "waiting", Json::array({line("ເບຍ", "Drink")})),
            order("food", kStart, "pending", "waiting")});
    board.setStationId(QString());
    const auto found = board.rebuild(true);
    EXPECT_TRUE(found.ring);
    EXPECT_EQ(found.toPrint, QStringList{"food"});
}

TEST_F(Board, ShopDocumentSwitchStationsAndZones)
{
    struct SendCase
    {
        Json value;
        bool on;
    };
    // The switch needs a JSON true; 1, "true" and null leave it off rather than being converted.
    const SendCase sends[] = {{true, true}, {false, false}, {1, false}, {"true", false}, {nullptr, false}};
    for (const SendCase &c : sends) {
        SCOPED_TRACE(c.value.dump());
        board.applyShop(Json{{"sendPosToKitchen", c.value}}, true);
        EXPECT_EQ(board.sendPosToKitchen(), c.on);
    }

    // The first station list handed out is "[]", before the shop document arrives.
    KitchenBoard fresh(clock);
    // A station id set before the document arrives is kept, because an empty list at that point
    // does not prove the station is gone. After delivery it stays while the list holds its id and
    // is cleared once the list comes without it.
    fresh.setStationId(QStringLiteral("bar"));
    fresh.applyShop(std::nullopt, false);
    EXPECT_EQ(fresh.takeStationsJson(), QStringLiteral("[]"));
    EXPECT_EQ(fresh.stationId(), QStringLiteral("bar")) << "nothing delivered yet";
    const Json stations = Json::array({Json{{"id", "bar"}, {"name", "ບາ"}}});
    fresh.applyShop(Json{{"stations", stations}}, true);
    // The text is handed out when it has changed and nullopt otherwise, so a caller can save
    // whenever a value comes back.
    EXPECT_EQ(fresh.takeStationsJson(), QString::fromUtf8(base::dumpJson(stations)));
    fresh.applyShop(Json{{"stations", stations}}, true);
    EXPECT_EQ(fresh.takeStationsJson(), std::nullopt) << "unchanged text is not written again";
    EXPECT_EQ(fresh.stationId(), QStringLiteral("bar"));
    fresh.applyShop(Json{{"stations", Json::array()}}, true);
    EXPECT_TRUE(fresh.stationId().isEmpty()) << "a station that went falls back to all";

    // Zones: a bad colour keeps the last zones that read.
    EXPECT_EQ(board.zones().size(), 1);
    EXPECT_EQ(board.zones()[0].name, QStringLiteral("ໂຕະ"));
    const Json vip = Json{{"id", "v"}, {"name", "VIP"}, {"numbers", "1-3"}};
    board.applyShop(Json{{"tableZones", Json::array({vip})}}, true);
    ASSERT_EQ(board.zones().size(), 1);
    EXPECT_EQ(board.zones()[0].name, QStringLiteral("VIP"));
    Json bad = vip;
    bad["name"] = "ຫ້ອງ";
    bad["color"] = "red";
    board.applyShop(Json{{"tableZones", Json::array({bad})}, {"sendPosToKitchen", true}}, true);
    EXPECT_EQ(board.zones()[0].name, QStringLiteral("VIP"));
    EXPECT_TRUE(board.sendPosToKitchen()) << "the rest of the document still applies";
    // The word Table is dropped from the label, and an empty name gives the label for the shop
    // front.
    EXPECT_EQ(board.tableLabel(Json{{"tableName", "Table VIP 2"}}), QStringLiteral("VIP 2"));
    EXPECT_EQ(board.tableLabel(Json{{"tableName", ""}}), QStringLiteral("ໜ້າຮ້ານ"));
}

TEST_F(Board, OrdersQueryFollowsTheSwitchAndMidnight)
{
    EXPECT_FALSE(board.ordersQuery().today);
    board.applyShop(Json{{"sendPosToKitchen", true}}, true);
    const core::KitchenOrdersQuery today = board.ordersQuery();
    EXPECT_TRUE(today.today);
    EXPECT_EQ(today.limit, 300);
    // The query starts at local midnight, and these steps need a local time seven hours ahead of
    // UTC, where the clock starts at 07:00. Sixteen hours later it is 23:00 and the query is
    // unchanged; 61 minutes more make it 00:01, and the start moves by a full day.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(today.fromMs).toString(Qt::ISODate),
            QStringLiteral("2025-01-01T00:00:00"));
    clock.advance(16 * 60 * kMinute); // 23:00
    EXPECT_EQ(board.ordersQuery(), today);
    clock.advance(61 * kMinute); // past midnight
    EXPECT_NE(board.ordersQuery(), today);
    EXPECT_EQ(board.ordersQuery().fromMs, today.fromMs + 24 * 60 * kMinute);
}

TEST_F(Board, TimesAgesAndBadges)
{
    const Json ts{{"__ts", kStart - 12 * kMinute}};
    // A __ts stamp in date wins over dateMs, and dateMs wins over a text date. A text date on its
    // own is read as local time, so 06:58 is two minutes before the start. With an unreadable date
    // and a dateMs that is text, the present time stands in and the age is 0.
    EXPECT_EQ(board.timeOf(Json{{"date", ts}, {"dateMs", kStart}}), kStart - 12 * kMinute);
    EXPECT_EQ(board.timeOf(Json{{"date", "2025-01-01T06:58:00"}, {"dateMs", kStart - kMinute}}),
            kStart - kMinute);
    EXPECT_EQ(board.timeOf(Json{{"date", "2025-01-01T06:58:00"}}), kStart - 2 * kMinute);
    EXPECT_EQ(board.timeOf(Json{{"date", "yesterday"}, {"dateMs", "12"}}), kStart);
    EXPECT_EQ(board.minutesSince(board.timeOf(Json::object())), 0);
    EXPECT_EQ(board.minutesSince(kStart + 5 * kMinute), 0) << "a time in the future";
    // Minutes are rounded down: one millisecond short of five gives 4.
    EXPECT_EQ(board.minutesSince(kStart - 5 * kMinute + 1), 4);

    struct AgeCase
    {
        int minutes;
        quint32 color;
    };
    // The colour changes at 5 and at 10 minutes, so the cases sit on both sides of each limit. The
    // first entry names its type because the braced list takes its element type from it.
    for (const AgeCase c : {AgeCase{0, 0xFF2E7D32}, {4, 0xFF2E7D32}, {5, 0xFFEF6C00},
                 {9, 0xFFEF6C00}, {10, 0xFFD32F2F}, {90, 0xFFD32F2F}}) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(KitchenBoard::ageColor(KitchenBoard::ageOf(c.minutes)), c.color);
    }

    struct BadgeCase
    {
        const char *type;
        const char *label;
    };
    // QR and table orders count as dine-in, and an empty type falls back to take-away.
    for (const BadgeCase c : {BadgeCase{"Delivery", "ສົ່ງ"}, {"Dine-in", "ກິນຢູ່ຮ້ານ"},
                 {"QR order", "ກິນຢູ່ຮ້ານ"}, {"TABLE", "ກິນຢູ່ຮ້ານ"}, {"Take-away", "ຫໍ່ກັບ"},
                 {"", "ຫໍ່ກັບ"}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(KitchenBoard::typeBadge(QString::fromUtf8(c.type)).label, QString::fromUtf8(c.label));
    }
}

TEST(KitchenBoardRules, SubLinesOfALine)
{
    EXPECT_EQ(KitchenBoard::itemSub(line("ກາເຟ", "Drink", Json{{"ice", "Normal"}})), QString());
    // The parts come in a fixed order: size, variant, ice, each topping with a plus, and last the
    // dish an add-on goes with. Normal ice, as in the line above, is the ordinary case and is left
    // out.
    EXPECT_EQ(KitchenBoard::itemSub(line("ກາເຟ", "Drink",
                      Json{{"size", "L"}, {"variantLabel", "ແດງ · XL"}, {"ice", "Less"},
                              {"toppings", Json::array({Json{{"name", "ໄຂ່ມຸກ"}}, Json{{"name", "ວຸ້ນ"}}})},
                              {"addOnTo", "ເຝີ"}})),
            QStringLiteral("L · ແດງ · XL · Less · +ໄຂ່ມຸກ · +ວຸ້ນ · ➕ ໃສ່ ເຝີ"));
    // A topping that is not a map still gets its plus sign, with nothing after it.
    EXPECT_EQ(KitchenBoard::itemSub(Json{{"toppings", Json::array({3})}}), QStringLiteral("+"));
    EXPECT_EQ(KitchenBoard::itemSub(Json("not a line")), QString());
}

} // namespace
