/*
 * Checks how a finished order is corrected: OrderEdit takes an order, changes its own copy of the
 * lines, the discount and the payment method, and corrected() builds the order to save from them.
 * The helpers make orders whose totals follow from their lines, so the expected figures can be
 * worked out by hand. The last test covers the picker for products to add, which filters the
 * products first and then searches what is left.
 */
#include "core/checkout/order_edit.h"

#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// The id doubles as the product name, and the line total is unit × qty. A test that needs a line
// sold at another price overwrites totalPrice afterwards.
CartItem editLine(const char *id, double unit, qint64 qty, QString size = QStringLiteral("M"))
{
    return CartItem(Product(id, id, testmoney::money(unit, "LAK"), "Food", ""), size, "", {}, qty,
            base::Money::fromDouble(unit * double(qty), ShopCurrency::kip));
}

// The totals are added up before the items are moved away, as the list must not be read after
// that. The final amount is not floored at 0 here.
Order order(QList<CartItem> items, QString method = QStringLiteral("Cash"), double discount = 0)
{
    double total = 0;
    for (const CartItem &l : items)
        total += l.totalPrice.toDouble();
    Order o(QStringLiteral("o1"), QStringLiteral("Noy"), DateTime::fromMs(1772600000000),
            std::move(items), std::move(method), base::Money::fromDouble(total, ShopCurrency::kip),
            base::Money::fromDouble(discount, ShopCurrency::kip),
            base::Money::fromDouble(total - discount, ShopCurrency::kip), 7);
    o.memberId = QStringLiteral("m1");
    o.pointsEarned = 4;
    return o;
}

TEST(OrderEdit, DiscountFieldStartsAsShortestDecimalTextAndCountsInWholeKip)
{
    // The order's discount is money, rounded once, half away from zero, to the kip where it was
    // made; the field shows it as a decimal text, and what the field gives back is the same.
    const struct
    {
        double value;
        const char *text;
        qint64 kip;
    } cases[] = {{5000, "5,000.0", 5000}, {0, "0.0", 0}, {12.5, "13.0", 13},
            {1234567.25, "1,234,567.0", 1234567}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OrderEdit::discountFieldText(base::Money::fromDouble(c.value, ShopCurrency::kip)),
                QString::fromLatin1(c.text));
        EXPECT_EQ(OrderEdit(order({editLine("a", 1000, 1)}, "Cash", c.value)).discount(),
                base::Money::ofUnits(c.kip, ShopCurrency::kip));
    }
    // 1250 units of dollars are 12.50, and the text drops the last zero.
    EXPECT_EQ(OrderEdit::discountFieldText(base::Money::ofUnits(1250, QStringLiteral("USD"))),
            QStringLiteral("12.5"));
}

TEST(OrderEdit, KeepsAnotherMethodUntilOneIsChosen)
{
    const Order o = order({editLine("a", 10000, 1)}, QStringLiteral("Transfer"));
    OrderEdit edit(o);
    EXPECT_EQ(edit.corrected().paymentMethod, QStringLiteral("Transfer"));
    edit.setMethod(QStringLiteral("QR"));
    EXPECT_EQ(edit.corrected().paymentMethod, QStringLiteral("QR"));
}

TEST(OrderEdit, ADiscountAboveTheTotalShowsNegativeAndSavesNothingDue)
{
    OrderEdit edit(order({editLine("a", 20000, 1), editLine("b", 15000, 2)}));
    edit.setDiscountText(QStringLiteral("60,000"));
    // 20,000 + 2 × 15,000 − 60,000 = −10,000. The running total shows this, while the saved order
    // keeps the discount as typed and floors the final amount at 0.
    EXPECT_EQ(edit.newTotal(), testmoney::kip(-10000));
    const Order saved = edit.corrected();
    EXPECT_EQ(saved.totalAmount.toDouble(), 50000);
    EXPECT_EQ(saved.discount.toDouble(), 60000);
    EXPECT_EQ(saved.finalAmount.toDouble(), 0);

    edit.setDiscountText(QStringLiteral("ten")); // not a number: no discount
    EXPECT_EQ(edit.newTotal(), testmoney::kip(50000));
    EXPECT_EQ(edit.corrected().finalAmount.toDouble(), 50000);
}

TEST(OrderEdit, QuantityChangesKeepTheLineUnitPrice)
{
    // A variant sold at 45,000 while the product's own price is 30,000.
    CartItem variant = editLine("shirt", 30000, 1, QStringLiteral("Red / L"));
    variant.totalPrice = testmoney::kip(45000);
    variant.variantLabel = QStringLiteral("Red / L");
    const Order o = order({variant, editLine("b", 5000, 1)});
    OrderEdit edit(o);
    EXPECT_TRUE(edit.updateQuantity(0, +1));
    EXPECT_EQ(edit.items()[0].quantity, 2);
    // The unit price comes from the line, 45,000 ÷ 1, so two cost 90,000; the product's own 30,000
    // would give 60,000.
    EXPECT_EQ(edit.items()[0].totalPrice.toDouble(), 90000);
    EXPECT_TRUE(edit.updateQuantity(0, -1));
    EXPECT_EQ(edit.items()[0].totalPrice.toDouble(), 45000);
    EXPECT_FALSE(edit.updateQuantity(1, -1)) << "a line does not go below 1";
    EXPECT_EQ(edit.items()[1].quantity, 1);
    // There are two lines, so index 5 is out of range and is refused with false.
    EXPECT_FALSE(edit.updateQuantity(5, +1));
}

TEST(OrderEdit, WorksOnCopiesAndKeepsTheOrdersOtherFields)
{
    const Order o =
            order({editLine("a", 10000, 2), editLine("b", 5000, 1)}, QStringLiteral("Cash"), 1000);
    OrderEdit edit(o);
    edit.updateQuantity(0, +1);
    edit.removeItem(1);
    edit.addLine(editLine("c", 7000, 1));
    EXPECT_EQ(o.items.size(), 2) << "the order's own lines stay as they were";
    EXPECT_EQ(o.items[0].quantity, 2);
    EXPECT_EQ(o.totalAmount.toDouble(), 25000);

    const Order saved = edit.corrected();
    EXPECT_EQ(saved.id, o.id);
    EXPECT_EQ(saved.queueNumber, 7);
    EXPECT_EQ(saved.memberId, o.memberId);
    EXPECT_EQ(saved.pointsEarned, 4);
    EXPECT_EQ(saved.status, o.status);
    ASSERT_EQ(saved.items.size(), 2);
    EXPECT_EQ(saved.items[1].product.id, QStringLiteral("c"));
    // 3 × 10,000 for a and 7,000 for c make 37,000, with b removed. The order's discount of 1,000
    // still applies, which leaves 36,000.
    EXPECT_EQ(saved.totalAmount.toDouble(), 37000);
    EXPECT_EQ(saved.finalAmount.toDouble(), 36000);

    OrderEdit emptied(o);
    // Index 0 is removed twice because the second line moves up when the first goes. With no lines
    // left, the 1,000 discount does not push the final amount below 0.
    emptied.removeItem(0);
    emptied.removeItem(0);
    EXPECT_EQ(emptied.corrected().totalAmount.toDouble(), 0);
    EXPECT_EQ(emptied.corrected().finalAmount.toDouble(), 0);
}

TEST(OrderEditPicker, OffersNoToppingsNorIngredientsAndSearchesNamesAndBarcodes)
{
    Product latte("latte", "Iced Latte", testmoney::kip(25000), "Drink", "");
    latte.barcode = QStringLiteral("8850001");
    Product rice("rice", "ເຂົ້າຜັດ", testmoney::kip(30000), "Food", "");
    Product pearl("pearl", "Pearl", testmoney::kip(5000), "Topping", "");
    Product sugar("sugar", "Sugar", testmoney::kip(0), "Food", "");
    sugar.isIngredient = true;
    // Pearl is left out by its category and sugar by its ingredient flag, although sugar is filed
    // under Food. The others keep their order.
    const QList<Product> offered = addableProducts({latte, pearl, rice, sugar});
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0].id, QStringLiteral("latte"));
    EXPECT_EQ(offered[1].id, QStringLiteral("rice"));

    struct Case
    {
        const char *search;
        QStringList ids;
    };
    // Blanks around the search and letter case do not matter, 0001 is found inside the barcode
    // 8850001, and a blank search matches everything.
    const Case cases[] = {{"  LAT ", {"latte"}}, {"0001", {"latte"}}, {"ຜັດ", {"rice"}},
            {"   ", {"latte", "rice"}}, {"", {"latte", "rice"}}, {"tea", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        QStringList ids;
        for (const Product &p : matchingProducts(offered, QString::fromUtf8(c.search)))
            ids << p.id;
        EXPECT_EQ(ids, c.ids);
    }
}

} // namespace
