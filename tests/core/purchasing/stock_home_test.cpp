// The purchasing home's figures and tasks, the stock tab's rules and the opening of stock into
// lots.

#include "core/purchasing/stock_home.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using namespace core::purchasing;

constexpr qint64 kHomeDay = 86'400'000;
// Noon local time keeps the due times, which are whole days away, far from midnight.
const qint64 kHomeNow = QDateTime(QDate(2026, 6, 15), QTime(12, 0)).toMSecsSinceEpoch();

TEST(StockHome, OwedOverdueDueSoonAndOwedBack)
{
    EXPECT_EQ(homeFigures(Records(), kHomeNow).owed, 0);
    // Owed adds the three open bills, 500 + 200 + 50 = 750. The 300 overpaid to C is counted on
    // its own and does not lower that sum.
    const Records records({Json{{"kind", "invoice"}, {"id", "late"}, {"supplierId", "A"}, {"total", 500}, {"dueMs", kHomeNow - kHomeDay}},
                           Json{{"kind", "invoice"}, {"id", "soon"}, {"supplierId", "B"}, {"total", 200}, {"dueMs", kHomeNow + 3 * kHomeDay}},
                           Json{{"kind", "invoice"}, {"id", "later"}, {"supplierId", "B"}, {"total", 50}, {"dueMs", kHomeNow + 8 * kHomeDay}},
                           Json{{"kind", "invoice"}, {"id", "back"}, {"supplierId", "C"}, {"total", 0}, {"paid", 300}}});
    const HomeFigures f = homeFigures(records, kHomeNow);
    EXPECT_EQ(f.owed, 750);
    EXPECT_EQ(f.overdue, 500);
    EXPECT_EQ(f.dueSoon, 200); // 8 days out is owed but not soon
    EXPECT_EQ(f.owedBack, 300);
    // A has one open bill and B has two. C is owed nothing, so it adds neither a supplier nor a
    // bill to the line.
    EXPECT_EQ(owedLine(f), QStringLiteral("ຕິດໜີ້ 2 ຜູ້ສະໜອງ · 3 ບິນ"));
}

TEST(StockHome, TasksInRankOrderAndNoneForSettledRecords)
{
    // The records are loaded in a different order from the ranks expected below. The credited and
    // the reversed return need no more work and must produce no task.
    const Records records({Json{{"kind", "supplier"}, {"id", "A"}},
                           Json{{"kind", "po"}, {"id", "draft"}, {"status", "draft"}},
                           Json{{"kind", "po"}, {"id", "wait"}, {"status", "approved"}, {"lines", Json::array({Json{{"quantity", 10}, {"received", 4}}, Json{{"quantity", 5}, {"received", 0}}})}},
                           Json{{"kind", "invoice"}, {"id", "soon"}, {"total", 200}, {"dueMs", kHomeNow + 3 * kHomeDay}},
                           Json{{"kind", "invoice"}, {"id", "late"}, {"total", 500}, {"dueMs", kHomeNow - kHomeDay}},
                           Json{{"kind", "invoice"}, {"id", "back"}, {"total", 0}, {"paid", 300}},
                           Json{{"kind", "receipt"}, {"id", "rcp"}, {"invoiced", false}, {"total", 70}},
                           Json{{"kind", "return"}, {"id", "open"}},
                           Json{{"kind", "return"}, {"id", "credited"}, {"credited", true}},
                           Json{{"kind", "return"}, {"id", "reversed"}, {"reversed", true}}});
    const std::vector<GuidedTask> tasks =
            guidedTasks(records, true, kHomeNow, QStringLiteral("LAK"));
    QStringList order;
    for (const GuidedTask &t : tasks)
        order << text(t.doc, "id");
    // The overdue bill leads, then the approved order waiting for goods, the bill due soon, the
    // receipt without a bill, the draft order, the open return, and last the money to get back.
    EXPECT_EQ(order, (QStringList{"late", "wait", "soon", "rcp", "draft", "open", "back"}));
    EXPECT_EQ(tasks[0].color, 0xFFC62828u);
    // The units are summed over all lines of the order: 4 + 0 received out of 10 + 5.
    EXPECT_EQ(tasks[1].subtitle, QStringLiteral("ຮັບແລ້ວ 4 ຈາກ 15 ໜ່ວຍ"));
    EXPECT_EQ(tasks.back().actionLabel, QStringLiteral("ບັນທຶກຮັບເງິນ"));
    // The balance of this bill is -300; the title shows it as a positive 300.
    EXPECT_TRUE(tasks.back().title.endsWith(moneyText(300, QStringLiteral("LAK"))));
    // Without the permission, whatever is still listed must not offer an action.
    for (const GuidedTask &t : guidedTasks(records, false, kHomeNow, QStringLiteral("LAK")))
        EXPECT_FALSE(t.actionable);
    EXPECT_EQ(noTasksText(Records()), QStringLiteral("ຍັງບໍ່ມີວຽກ — ເພີ່ມຜູ້ສະໜອງ ແລ້ວສັ່ງຊື້ເຄື່ອງ"));
}

TEST(StockHome, StockSectionsTransfersAndQuickReceive)
{
    // An unknown section key falls back to the warehouse section, so a bad value still opens a
    // valid view.
    EXPECT_EQ(stockSection(QStringLiteral("nonsense")), QStringLiteral("warehouse"));
    EXPECT_EQ(stockSections(Records()).size(), 3u);
    EXPECT_EQ(stockSections(Records({Json{{"kind", "transfer_loss"}}})).back().key, QStringLiteral("transfer_loss"));
    EXPECT_EQ(emptyHelp(QStringLiteral("transfer_loss")), QStringLiteral("ຍັງບໍ່ມີລາຍການ"));

    const Json w1{{"kind", "warehouse"}, {"id", "W1"}, {"name", "Main"}};
    const Json w2{{"kind", "warehouse"}, {"id", "W2"}, {"name", "Town"}};
    // All 5 units are reserved, so this balance has stock but nothing that could be moved; the
    // next one has 5 - 2 = 3 free.
    const Json reserved{{"kind", "balance"}, {"id", "B1"}, {"warehouseId", "W1"}, {"lotId", "L1"}, {"lotCode", "A"}, {"name", "Milk"}, {"quantity", 5}, {"reserved", 5}};
    const Json free{{"kind", "balance"}, {"id", "B2"}, {"warehouseId", "W2"}, {"lotId", "L2"}, {"lotCode", "B"}, {"name", "Milk"}, {"quantity", 5}, {"reserved", 2}};
    // A transfer needs two warehouses and at least one balance with free stock; each of these two
    // calls lacks one of them.
    EXPECT_FALSE(canCreateTransfer(Records({w1, free})));      // one warehouse
    EXPECT_FALSE(canCreateTransfer(Records({w1, w2, reserved}))); // nothing free
    const Records both({w1, w2, reserved, free});
    EXPECT_TRUE(canCreateTransfer(both));
    EXPECT_TRUE(transferLots(both, "W1").empty()); // the source is fully reserved
    EXPECT_EQ(transferLots(both, "W2").front().label, QStringLiteral("Milk · B · ວ່າງ 3"));
    // The warehouse passed in is left out of the choices, so of the two only W2 remains and a
    // transfer cannot go back to its own source.
    EXPECT_EQ(warehouseChoices(both, "W1").size(), 1u);
    // The arguments are source, target, lot and the quantity as typed, from which the comma is
    // dropped.
    EXPECT_EQ(transferCreateBody("W2", "W1", "L2", "1,200").dump(),
              R"({"fromId":"W2","toId":"W1","lines":[{"lotId":"L2","quantity":1200}]})");
    // Listed in reverse: the device's warehouse (moved last) comes first.
    const std::vector<Record> listed = stockRecords(both, "warehouse", "", QStringLiteral("W1"));
    EXPECT_EQ(text(listed.front(), "id"), QStringLiteral("W1"));

    // Even with no branches loaded the main branch can be chosen, under its built-in name.
    EXPECT_EQ(branchChoices({}).front().label, QStringLiteral("ສາຂາຫຼັກ"));
    // Once the list has its own "main" entry, that name replaces the built-in one. It moves to the
    // front although it was loaded second, and it is not added twice.
    const std::vector<Choice> branches = branchChoices({Json{{"id", "b2"}, {"name", "Pakse"}}, Json{{"id", "main"}, {"name", "HQ"}}});
    EXPECT_EQ(branches.front().label, QStringLiteral("HQ"));
    EXPECT_EQ(branches.size(), 2u);

    const Records orders({Json{{"kind", "po"}, {"id", "d"}, {"status", "draft"}},
                          Json{{"kind", "po"}, {"id", "a"}, {"status", "approved"}, {"supplierName", "Farm"}, {"total", 1500}}});
    ASSERT_EQ(ordersToReceive(orders).size(), 1u);
    // The order has no createdMs, so its date text is empty and the label ends with the bare
    // separator.
    EXPECT_EQ(orderChoices(ordersToReceive(orders), QStringLiteral("LAK")).front().label,
            QStringLiteral("Farm · ") + moneyText(1500, QStringLiteral("LAK"))
                    + QStringLiteral(" · "));
    EXPECT_TRUE(ordersToReceive(Records({orders.items()[0]})).empty());
}

TEST(StockHome, OpeningStockIntoLots)
{
    // Gives a product that qualifies for opening; the id doubles as the name. Each variant below
    // changes one property, so a product that is refused shows which rule refused it.
    auto product = [](const char *id, double stock) {
        core::Product p(QString::fromLatin1(id), QString::fromLatin1(id), testmoney::kip(100), QString(), QString());
        p.trackStock = true;
        p.stock = stock;
        return p;
    };
    core::Product glass = product("glass", 12);
    glass.unit = QStringLiteral("ແກ້ວ");
    core::Product ingredient = product("flour", 3);
    ingredient.isIngredient = true;
    core::Product serial = product("phone", 1);
    serial.serialized = true;
    core::Product untracked = product("service", 0);
    untracked.trackStock = false;
    core::Product opened = product("beans", 4);
    const Records records({Json{{"kind", "inventory"}, {"productId", "beans"}}, Json{{"kind", "warehouse"}, {"id", "W1"}}});
    // Ingredients, serialized and untracked products are refused, and beans already has an
    // inventory record. The apple has no stock and is still offered, and it comes before the glass
    // although it was passed last.
    const std::vector<core::Product> offered = openableProducts({glass, ingredient, serial, untracked, opened, product("apple", 0)}, records);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].id, QStringLiteral("apple"));
    EXPECT_EQ(offered[1].id, QStringLiteral("glass"));

    // Opening spreads the 12 units already on hand into a lot and does not add another 12, which
    // the text spells out as 12 and not 24.
    EXPECT_TRUE(openingInfo(glass, "Main").contains(QStringLiteral("12 (ບໍ່ແມ່ນ 24)")));
    EXPECT_TRUE(openingInfo(glass, "Main").startsWith(QStringLiteral("ຈະຈັດ 12 ແກ້ວ")));
    EXPECT_EQ(unitWord(offered[0]), QStringLiteral("ໜ່ວຍ"));
    EXPECT_EQ(openingLotCode(QDate(2026, 3, 4)), QStringLiteral("OPEN-20260304"));
    // The range runs from 1 January of the year before to 1 January fifteen years ahead, so a lot
    // that has already expired can be entered too.
    EXPECT_EQ(expiryRange(QDate(2026, 3, 4)), std::pair(QDate(2025, 1, 1), QDate(2041, 1, 1)));
    // A code of spaces counts as empty. It is a problem only because the glass has stock to put
    // into a lot.
    EXPECT_EQ(*openingProblem(glass, QStringLiteral("  ")), QStringLiteral("ໃສ່ລະຫັດລັອດ"));
    EXPECT_FALSE(openingProblem(offered[0], QString())); // stock 0 needs no code
    // With stock 0 there is nothing to put into a lot, so the lines stay empty, but the product is
    // still opened in the named warehouse.
    EXPECT_EQ(inventoryOpenBody(offered[0], "W1", "", std::nullopt).dump(), R"({"productId":"apple","warehouseId":"W1","lines":[]})");
    // The quantity is taken from the product's own stock, not asked for; the code is trimmed and
    // the expiry is sent as an ISO date.
    EXPECT_EQ(inventoryOpenBody(glass, "W1", " L1 ", QDate(2027, 5, 6))["lines"][0].dump(),
              R"({"warehouseId":"W1","quantity":12,"code":"L1","expiry":"2027-05-06"})");
    // The wanted warehouse is not loaded, so the choice falls back to the one that is; with no
    // warehouse at all the result is empty.
    EXPECT_EQ(*openingWarehouse(records, QStringLiteral("gone")), QStringLiteral("W1"));
    EXPECT_FALSE(openingWarehouse(Records(), std::nullopt));

    // The device has no warehouse chosen. A warehouse record exists, so the first step is done,
    // but the second can only wait and the third stays disabled until one is chosen.
    const Guide none = inventoryGuide(records, "warehouse", std::nullopt, true);
    EXPECT_EQ(none.heading, QStringLiteral("ເຄື່ອງນີ້ຍັງບໍ່ໄດ້ເລືອກຄັງຂາຍ"));
    EXPECT_TRUE(none.stepsOpen);
    EXPECT_EQ(none.steps[1].buttonLabel, QStringLiteral("ລໍເລືອກຄັງ"));
    EXPECT_FALSE(none.steps[2].enabled);
    EXPECT_TRUE(none.steps[0].done);
    // openLots is an optional flag: it is present in both cases here, and only its value changes
    // once the device has a warehouse.
    EXPECT_FALSE(*inventoryGuide(records, "balance", std::nullopt, true).openLots);
    EXPECT_TRUE(*inventoryGuide(records, "balance", QStringLiteral("W1"), true).openLots);
    EXPECT_EQ(inventoryGuide(records, "transfer", std::nullopt, true).notes.size(), 3);
}

} // namespace
