// The rules of a bill entered after the fact: its time, its lines and typed amounts.

#include "core/sale/backdated_bill.h"

#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

namespace bd = core::backdated;

// A local time in March 2025; only the day and the time vary between cases.
QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute));
}

// The barcode is optional, so the search can be tried on a product that has none.
core::Product billProduct(const char *id, const char *name, double price, const char *barcode = "")
{
    core::Product p(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(price, "LAK"), QStringLiteral("Food"),
            QString());
    p.barcode = QString::fromLatin1(barcode);
    return p;
}

TEST(BackdatedBill, ReadsTypedAmounts)
{
    struct Case
    {
        const char *text;
        qint64 amount; // kip, rounded once
        double cost; // kept as typed
    };
    // Commas and spaces are dropped before reading. Text that is not wholly a number gives 0, so
    // "1,2x" does not pass as 12. Amounts round halves away from zero, 7.5 to 8 and -2.5 to -3,
    // while a cost keeps its fraction.
    const Case cases[] = {{"1,250,000", 1250000, 1250000}, {" 12 500 ", 12500, 12500}, {"", 0, 0},
            {"abc", 0, 0}, {"1,2x", 0, 0}, {"7.5", 8, 7.5}, {"-2.5", -3, -2.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(bd::readAmount(text, core::ShopCurrency::kip),
                base::Money::ofUnits(c.amount, core::ShopCurrency::kip));
        EXPECT_EQ(bd::readCost(text).perUnit(), c.cost);
    }
}

// quickDay and pickedWhen only propose a time; settleWhen then decides. A proposal after now is
// replaced by now and marked refused, so the caller can tell the user, while an earlier one passes
// through unchanged.
TEST(BackdatedBill, DatesTheBillNoLaterThanNow)
{
    const QDateTime now = at(20, 9, 0);
    struct Case
    {
        const char *name;
        QDateTime wanted;
        QDateTime expected;
        bool refused;
    };
    const Case cases[] = {
            // Seven days back keeps the bill's 18:30 even though it is 09:00 now.
            {"a week back", bd::quickDay(now, at(19, 18, 30), 7), at(13, 18, 30), false},
            {"yesterday evening", bd::quickDay(now, at(19, 18, 30), 1), at(19, 18, 30), false},
            {"today later than now", bd::pickedWhen(QDate(2025, 3, 20), QTime(18, 30), now), now,
                    true},
            {"today earlier", bd::pickedWhen(QDate(2025, 3, 20), QTime(8, 15), now), at(20, 8, 15),
                    false},
            {"time picker cancelled keeps the old hour",
                    bd::pickedWhen(QDate(2025, 3, 2), std::nullopt, at(19, 18, 30)), at(2, 18, 30),
                    false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bd::WhenChoice choice = bd::settleWhen(now, c.wanted);
        EXPECT_EQ(choice.when, c.expected);
        EXPECT_EQ(choice.refused, c.refused);
    }
    // The chip of a day shows chosen for any time on that day.
    EXPECT_TRUE(bd::isQuickDay(now, at(19, 23, 59), 1));
    EXPECT_FALSE(bd::isQuickDay(now, at(19, 23, 59), 2));
    EXPECT_TRUE(bd::isQuickDay(now, at(13, 0, 0), 7));
}

// Adding a product that is already on the bill raises its line instead of making a second one.
// Water comes to 2 * 5000 and rice to 12000, so the total is 22,000 for 3 units.
TEST(BackdatedBill, LinesFollowTheProductPrice)
{
    core::Product water = billProduct("w", "Water", 5000);
    water.priceL = testmoney::kip(9000); // sizes play no part: the bill is at priceM
    QList<core::CartItem> lines;
    bd::addProduct(lines, water, core::ShopCurrency::kip);
    bd::addProduct(lines, billProduct("r", "Rice", 12000), core::ShopCurrency::kip);
    bd::addProduct(lines, water, core::ShopCurrency::kip);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].quantity, 2);
    EXPECT_EQ(lines[0].totalPrice.toDouble(), 10000);
    EXPECT_EQ(lines[0].size, QStringLiteral("Normal"));
    EXPECT_EQ(bd::linesTotal(lines), testmoney::kip(22000));
    EXPECT_EQ(bd::unitCount(lines), 3);

    // bump takes the line's index and a change in quantity, and recomputes the line total: 3 *
    // 5000. Indexes shift once a line has been removed, so one must not be kept across a bump.
    bd::bump(lines, 0, 1);
    EXPECT_EQ(lines[0].totalPrice.toDouble(), 15000);
    bd::bump(lines, 1, -1);
    ASSERT_EQ(lines.size(), 1) << "a line going to 0 is removed";
    EXPECT_EQ(lines[0].product.id, QStringLiteral("w"));

    // Fields that a backdated bill does not carry are filled here to show that savedCopy clears
    // them. Quantity and total are kept, and the total remains 15,000 because the topping's 1000
    // was never part of it.
    core::CartItem edited = lines[0];
    edited.note = QStringLiteral("kitchen");
    edited.variantLabel = QStringLiteral("Red");
    edited.toppings = {billProduct("t", "Ice", 1000)};
    const core::CartItem copy = bd::savedCopy(edited);
    EXPECT_EQ(copy.quantity, 3);
    EXPECT_EQ(copy.totalPrice.toDouble(), 15000);
    EXPECT_TRUE(copy.note.isEmpty());
    EXPECT_TRUE(copy.variantLabel.isEmpty());
    EXPECT_TRUE(copy.toppings.isEmpty());
}

// A lump sum has no real product, so the line gets a made-up one with a fixed id and the whole
// amount as its price, in quantity 1. Stock tracking is off, since there is nothing to count down.
// A cost left out reads as 0.
TEST(BackdatedBill, ALumpSumIsOneLineOfItsOwnProduct)
{
    const core::CartItem line = bd::lumpSumLine(
            base::Money::ofUnits(1250000, core::ShopCurrency::kip), core::UnitCost());
    EXPECT_EQ(line.product.id, QStringLiteral("manual-backdated"));
    EXPECT_EQ(line.product.name, QStringLiteral("ຂາຍລວມ (ຍ້ອນຫຼັງ)"));
    EXPECT_EQ(line.product.category, QStringLiteral("Other"));
    EXPECT_EQ(line.product.priceM.toDouble(), 1250000);
    EXPECT_EQ(line.product.cost.perUnit(), 0);
    EXPECT_FALSE(line.product.trackStock);
    EXPECT_EQ(line.quantity, 1);
    EXPECT_EQ(line.totalPrice.toDouble(), 1250000);
    // The currency follows the amount given: 500 baht stay baht and are not turned into kip.
    const core::CartItem baht = bd::lumpSumLine(
            base::Money::ofUnits(500, core::ShopCurrency::baht), core::UnitCost(320.5));
    EXPECT_EQ(baht.product.cost.perUnit(), 320.5);
    EXPECT_EQ(baht.totalPrice, base::Money::ofUnits(500, core::ShopCurrency::baht));
}

// The query is trimmed and matched without regard to case anywhere in the name, so "TEA" finds
// both "Green Tea" and "Tea Egg". Part of a barcode is enough too: "9900" finds 990022. An empty
// query keeps the whole list.
TEST(BackdatedBill, MatchesProductsByNameOrBarcode)
{
    const std::vector<core::Product> products = {billProduct("a", "Green Tea", 1, "885001"),
            billProduct("b", "Iced Coffee", 1, "990022"), billProduct("c", "Tea Egg", 1)};
    // Joining the ids into one text checks the order of the matches as well as which ones they
    // are.
    auto ids = [&](const char *query) {
        QStringList out;
        for (const core::Product &p : bd::matchProducts(products, QString::fromLatin1(query)))
            out << p.id;
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(ids(""), QStringLiteral("a,b,c"));
    EXPECT_EQ(ids("  TEA "), QStringLiteral("a,c"));
    EXPECT_EQ(ids("9900"), QStringLiteral("b"));
    EXPECT_EQ(ids("milk"), QString());
}

} // namespace
