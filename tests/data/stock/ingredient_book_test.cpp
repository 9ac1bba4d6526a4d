// Ingredients on a real SQLite store: the receipt, count and waste figures, their movements
// and cost, a count taken against the stock stored at saving, an edit that writes only what
// changed, and the rules the screens show (uses, low, usage from sales, portion cost).

#include "core/catalogue/lists/ingredient_rules.h"
#include "core/money/shop_finance.h"
#include "support/money_values.h"
#include "data/orders/booking_fixture.h"
#include "data/stock/ingredient_book.h"

#include <gtest/gtest.h>

namespace {

using namespace bookingtest;

// Covers ingredients on two levels: the plain rules, tested with values and no store, and
// IngredientBook, tested on a real shop store. The fixture saves an ingredient, hands out books
// that act for the user "Noy" and collects the stock movements of one product. The store tests
// often change the stock behind the book's back with adjustStock, because receipts, counts and
// edits must start from the figure stored at that moment and not from the one a screen showed
// earlier.
class IngredientBookTest : public BookingTest
{
protected:
    // Returns the product as read back from the store, not the one built here, so a test starts
    // from what a screen would load.
    core::Product stockedIngredient(const char *id, qint64 stock, double cost)
    {
        core::Product p = ingredient(id, id, stock);
        p.cost = core::UnitCost(cost);
        shop->catalogue().saveProduct(p);
        return *shop->catalogue().productById(QString::fromLatin1(id), testmoney::lak);
    }
    // Keeps the order in which docs() gives the movements; the tests index into the result as the
    // order in which they were made.
    std::vector<base::Json> movesOf(const char *id)
    {
        std::vector<base::Json> out;
        for (const base::Json &m : shop->documents().docs(QStringLiteral("stock_movements")))
            if (m.value("productId", std::string()) == id)
                out.push_back(m);
        return out;
    }
    data::IngredientBook book() { return data::IngredientBook(*shop, finance, QStringLiteral("Noy")); }

    core::ShopFinance finance; // kip
};

} // namespace

TEST(IngredientRules, ReceivedUnitsAndCost)
{
    struct Case
    {
        double quantity, multiplier;
        qint64 units;
    };
    // Packs times units per pack, rounded to a whole number: 1.5 x 3 = 4.5 gives 5 and 0.4 x 1
    // gives 0. A multiplier of zero or below counts as 1, so 3 stays 3.
    const Case cases[] = {{2, 6, 12}, {1.5, 3, 5}, {0.4, 1, 0}, {3, 0, 3}, {3, -2, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(core::receivedUnits(c.quantity, c.multiplier), c.units) << c.quantity << "x" << c.multiplier;
    const auto kip = [](qint64 units) { return base::Money::ofUnits(units, QStringLiteral("LAK")); };
    // The weighted average of old and new: (10 x 1,000 + 50,000) / (10 + 20) = 2,000 a unit.
    EXPECT_DOUBLE_EQ(core::receivedUnitCost(10, core::UnitCost(1000), 20, kip(50000)).perUnit(), 2000);
    // Stock below zero weighs nothing in the average, so only the receipt counts: 10,000 / 10 =
    // 1,000.
    EXPECT_DOUBLE_EQ(core::receivedUnitCost(-5, core::UnitCost(3000), 10, kip(10000)).perUnit(), 1000);
    // A receipt with no amount paid keeps the old cost; averaging it in would drag 1,000 down to
    // about 333.
    EXPECT_DOUBLE_EQ(core::receivedUnitCost(10, core::UnitCost(1000), 20, kip(0)).perUnit(), 1000);
}

TEST(IngredientRules, UsesLowUsageAndPortionCost)
{
    core::Product milk(QStringLiteral("milk"), QStringLiteral("Milk"), testmoney::kip(0), QStringLiteral("ingredient"), QString());
    milk.isIngredient = true;
    milk.cost = core::UnitCost(4000);
    milk.stock = 5;
    // Copied from milk, so cup is an ingredient as well; the fields set below are the only
    // differences.
    core::Product cup = milk;
    cup.id = QStringLiteral("cup");
    cup.name = QStringLiteral("Cup");
    cup.stock = 6;
    cup.cost = core::UnitCost(2000);
    core::Product latte(QStringLiteral("latte"), QStringLiteral("Latte"), testmoney::kip(10000), QStringLiteral("Drink"), QString());
    // Milk stands on two lines, to be counted as one use but costed as 2 + 0.5 portions, and
    // "gone" names a product that doesn't exist.
    latte.recipe = {core::RecipeLine(QStringLiteral("milk"), QStringLiteral("Milk"), 2, 0, 0, QStringLiteral("both")),
            core::RecipeLine(QStringLiteral("milk"), QStringLiteral("Milk"), 0.5, 0, 0, QStringLiteral("both")),
            core::RecipeLine(QStringLiteral("gone"), QStringLiteral("Gone"), 1, 0, 0, QStringLiteral("both"))};
    const QList<core::Product> all = {latte, cup, milk};
    EXPECT_EQ(core::ingredientUses(all).value(QStringLiteral("milk")), 1); // twice in one menu: once
    EXPECT_TRUE(core::ingredientIsLow(milk)); // 5 at threshold 5
    // Cup has 6, one above the threshold, so the limit itself is the highest stock that still
    // counts as low.
    EXPECT_FALSE(core::ingredientIsLow(cup));
    const QList<core::Product> shown = core::ingredientsOf(all);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].name, QStringLiteral("Cup"));
    QHash<QString, core::Product> byId{{milk.id, milk}, {cup.id, cup}};
    EXPECT_DOUBLE_EQ(core::portionCost(latte, byId).perUnit(), 10000); // 2.5 x 4,000; a gone ingredient adds 0

    const auto move = [](const char *id, double q, const char *reason) {
        return base::Json{{"productId", id}, {"quantityChange", q}, {"reason", reason}};
    };
    // Only movements with the sale reason count as usage. Milk comes to 3, as the void, the waste
    // and the receipt are left out; cup comes to 0.25 + 0.25 = 0.5; latte was sold but isn't an
    // ingredient.
    const std::vector<base::Json> moves = {move("cup", -0.25, "ຂາຍອອກ (Sale): Latte"),
            move("cup", -0.25, "ຂາຍອອກ (Sale): Latte"), move("milk", -3, "ຂາຍອອກ (Sale): Latte"),
            move("milk", 2, "ຍົກເລີກບິນ (Void): x"), move("milk", -1, "ຂອງເສຍ"), move("milk", 10, "ຮັບວັດຖຸດິບເຂົ້າ"),
            move("latte", -1, "ຂາຍອອກ (Sale)")};
    const QList<core::IngredientUse> used = core::ingredientUsage(all, moves);
    ASSERT_EQ(used.size(), 2);
    // Milk leads with the larger usage, although cup stands before it in both the products and the
    // movements.
    EXPECT_EQ(used[0].ingredientId, QStringLiteral("milk"));
    EXPECT_DOUBLE_EQ(used[0].used, 3);
    EXPECT_DOUBLE_EQ(used[1].used, 0.5);
}

TEST_F(IngredientBookTest, ReceiveCountAndWasteMoveFromTheStoredStock)
{
    stockedIngredient("fish", 10, 1000);
    auto b = book();
    // The 10 in stock at 1,000 and 20 more for 50,000 make 30 at an average of 2,000.
    const auto r = b.receive(QStringLiteral("fish"), 20, base::Money::ofUnits(50000, QStringLiteral("LAK")));
    EXPECT_DOUBLE_EQ(r.next, 30);
    core::Product fish = *shop->catalogue().productById(QStringLiteral("fish"), testmoney::lak);
    EXPECT_DOUBLE_EQ(fish.stock, 30);
    EXPECT_DOUBLE_EQ(fish.cost.perUnit(), 2000);

    // A sale arrives after the card was shown: the count moves from what is stored.
    shop->stock().adjustStock(QStringLiteral("fish"), -4);
    const auto c = b.count(QStringLiteral("fish"), 20);
    // The receipt left 30 and the sale took 4, so the count starts at 26 and moves by 20 - 26 =
    // -6.
    EXPECT_DOUBLE_EQ(c.previous, 26);
    EXPECT_DOUBLE_EQ(c.delta, -6);
    EXPECT_DOUBLE_EQ(shop->catalogue().productById(QStringLiteral("fish"), testmoney::lak)->stock, 20);

    b.count(QStringLiteral("fish"), 20); // equal: a movement of 0 all the same
    // A note of blanks counts as no note, so the movement's reason is the bare word for waste.
    b.waste(QStringLiteral("fish"), 3, QStringLiteral("   "));
    const auto moves = movesOf("fish");
    // Receipt, two counts and waste make four; the adjustStock call in between changed the stock
    // without adding a movement here.
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0].value("reason", std::string()), "ຮັບວັດຖຸດິບເຂົ້າ");
    EXPECT_EQ(moves[0].value("userId", std::string()), "Noy");
    EXPECT_EQ(moves[1].value("quantityChange", 0.0), -6);
    EXPECT_EQ(moves[1].value("previousStock", 0.0), 26);
    // The default of 1 makes a missing field fail the check; with a default of 0 it would pass as
    // the expected zero.
    EXPECT_EQ(moves[2].value("quantityChange", 1.0), 0);
    EXPECT_EQ(moves[3].value("reason", std::string()), "ຂອງເສຍ");
    EXPECT_EQ(moves[3].value("quantityChange", 0.0), -3);
    EXPECT_DOUBLE_EQ(shop->catalogue().productById(QStringLiteral("fish"), testmoney::lak)->stock, 17);

    // A negative stock counts as none for the average cost.
    stockedIngredient("milk", -5, 3000);
    // The stock itself does add up from below zero, -5 + 10 = 5, while the cost is taken over the
    // 10 received alone.
    b.receive(QStringLiteral("milk"), 10, base::Money::ofUnits(10000, QStringLiteral("LAK")));
    EXPECT_DOUBLE_EQ(shop->catalogue().productById(QStringLiteral("milk"), testmoney::lak)->cost.perUnit(), 1000);
    EXPECT_DOUBLE_EQ(shop->catalogue().productById(QStringLiteral("milk"), testmoney::lak)->stock, 5);
}

TEST_F(IngredientBookTest, EditWritesOnlyWhatChangedAndAddStoresTheWholeMap)
{
    core::Product both = stockedIngredient("egg", 12, 500);
    // Price, image and category are not among the values given to edit(), so they show whether an
    // edit leaves the rest of the product alone.
    both.priceM = testmoney::kip(3000);
    both.image = QStringLiteral("egg.png");
    both.category = QStringLiteral("Food");
    shop->catalogue().saveProduct(both);
    // Taken before the sale below, so `shown` says 12 while the store goes on to hold 10.
    const core::Product shown = *shop->catalogue().productById(QStringLiteral("egg"), testmoney::lak);
    shop->stock().adjustStock(QStringLiteral("egg"), -2); // sold meanwhile

    auto b = book();
    // The stock passed, 12, equals the one in `shown`, so it counts as unchanged. Comparing it
    // with the stored 10 instead would turn a mere rename into a count and undo the sale.
    b.edit(shown, {QStringLiteral("Eggs"), shown.unit, 12, core::UnitCost(500), 5});
    const core::Product after = *shop->catalogue().productById(QStringLiteral("egg"), testmoney::lak);
    EXPECT_EQ(after.name, QStringLiteral("Eggs"));
    EXPECT_DOUBLE_EQ(after.priceM.toDouble(), 3000);
    EXPECT_EQ(after.image, QStringLiteral("egg.png"));
    EXPECT_EQ(after.category, QStringLiteral("Food"));
    EXPECT_DOUBLE_EQ(after.stock, 10); // the sale is kept: no stock written
    EXPECT_TRUE(movesOf("egg").empty());

    b.edit(after, {QStringLiteral("Eggs"), QString(), 7, core::UnitCost(500), 5}); // a changed stock is a count
    // Here `after` shows 10 and the form says 7, so the stock is set to 7 and one movement is
    // written.
    EXPECT_DOUBLE_EQ(shop->catalogue().productById(QStringLiteral("egg"), testmoney::lak)->stock, 7);
    EXPECT_EQ(movesOf("egg").size(), 1u);

    // Only name, unit, stock, cost and threshold are given; the category, the three flags and the
    // zero price checked below are filled in by add(), which also trims the name.
    const QString id = b.add({QStringLiteral("  Rice "), QString(), 0, core::UnitCost(), 5});
    const core::Product rice = *shop->catalogue().productById(id, testmoney::lak);
    EXPECT_EQ(rice.name, QStringLiteral("Rice"));
    EXPECT_EQ(rice.category, QStringLiteral("ingredient"));
    EXPECT_TRUE(rice.isIngredient && rice.trackStock && rice.isAvailable);
    EXPECT_DOUBLE_EQ(rice.priceM.toDouble(), 0);
    EXPECT_EQ(rice.lowStockThreshold, 5);
}

TEST_F(IngredientBookTest, ReportBoundsIncludeTheLastMicrosecondOfTheDay)
{
    const auto put = [&](const char *id, const char *date) {
        shop->documents().setDoc(QStringLiteral("stock_movements"), QString::fromLatin1(id),
                base::Json{{"productId", "x"}, {"quantityChange", -1}, {"reason", "ຂາຍອອກ (Sale)"},
                        {"date", date}});
    };
    put("a", "2025-06-01T00:00:00.000");
    // Half a second into the last second of the day; an end bound of 23:59:59 would lose it.
    put("b", "2025-06-02T23:59:59.500");
    // Midnight of the day after the range, which must stay out.
    put("c", "2025-06-03T00:00:00.000");
    // This date is an object instead of text, and the movement isn't among the two found below.
    shop->documents().setDoc(QStringLiteral("stock_movements"), QStringLiteral("d"),
            base::Json{{"productId", "x"}, {"date", base::Json{{"__ts", 1}}}});
    EXPECT_EQ(book().movements(QDate(2025, 6, 1), QDate(2025, 6, 2)).size(), 2u);
}
