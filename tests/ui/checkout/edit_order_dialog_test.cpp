// The correction of a saved sale as the dashboard opens it, offscreen: the method chips, the
// discount and the new total, quantities at the line's own price, adding through the picker
// and the options dialog, and cancelling.

#include "ui/checkout/edit_order_dialog.h"

#include "core/money/shop_currency.h"
#include "core/sale/order.h"
#include "support/money_values.h"
#include "ui/checkout/add_product_picker.h"

#include <QLineEdit>
#include <QTest>

#include <optional>

#include "../ui_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a cart line whose stored total is unit times quantity, so line("b", "B", 15000, 2)
// carries 30,000. Product price and line total are separate values, which lets a test overwrite
// the total alone.
core::CartItem line(const char *id, const char *name, double unit, qint64 qty)
{
    return core::CartItem(core::Product(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(unit, "LAK"),
                                  u"Food"_s, QString()),
            u"M"_s, QString(), {}, qty,
            base::Money::fromDouble(unit * double(qty), core::ShopCurrency::kip));
}

// Builds the saved sale to be corrected. The final amount is total minus discount with no floor,
// and the id, queue number 12 and points 3 are fixed so that a test can look for them in the saved
// copy.
core::Order order(QList<core::CartItem> items, const QString &method, double discount = 0)
{
    double total = 0;
    // The sum has to be taken before the items are moved into the order below, since the list
    // can't be relied on afterwards.
    for (const core::CartItem &l : items)
        total += l.totalPrice.toDouble();
    core::Order o(u"ORD-1"_s, u"Noy"_s, core::DateTime::fromMs(1772600000000), std::move(items),
            method, base::Money::fromDouble(total, core::ShopCurrency::kip),
            base::Money::fromDouble(discount, core::ShopCurrency::kip),
            base::Money::fromDouble(total - discount, core::ShopCurrency::kip), 12);
    o.pointsEarned = 3;
    return o;
}

// Each test opens the dialog under the fixture's root, works it through object names and reads the
// outcome from the save callback, which counts calls and keeps the last order.
class EditOrderDialogTest : public uitest::RootTest
{
protected:
    ui::EditOrderDialog *openDialog(const core::Order &o)
    {
        auto *dialog = new ui::EditOrderDialog(o, products, [this](const core::Order &c) {
            ++saves;
            saved = c;
        });
        // EXPECT is used because ASSERT returns void and would not compile in a function that
        // returns a pointer.
        EXPECT_TRUE(dialog->open(root.get()));
        testsupport::spin();
        return dialog;
    }
    void click(const char *name)
    {
        auto *b = find<QAbstractButton>(name);
        // A missing button ends only this helper, not the calling test, whose next lines still
        // run.
        ASSERT_TRUE(b) << name;
        b->click();
        testsupport::spin();
        uitest::flushDeletes(); // closed dialogs and redrawn rows go at once
    }
    void typeDiscount(const QString &text)
    {
        auto *field = find<QLineEdit>("editOrderDiscount");
        // The field already holds a formatted amount such as 0.0; selecting it makes the first key
        // replace that text instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, text);
        testsupport::spin();
    }

    // Coffee has a barcode for the search. Pearl and sugar are there to be left out by the picker:
    // pearl by its Topping category, sugar by its ingredient flag alone, as its category is Food
    // like the rice.
    QList<core::Product> products = [] {
        core::Product coffee(u"p1"_s, u"ກາເຟເຢັນ"_s, testmoney::kip(25000), u"Drink"_s, QString());
        coffee.barcode = u"885001"_s;
        core::Product rice(u"p2"_s, u"ເຂົ້າຜັດ"_s, testmoney::kip(30000), u"Food"_s, QString());
        core::Product pearl(u"t1"_s, u"ໄຂ່ມຸກ"_s, testmoney::kip(5000), u"Topping"_s, QString());
        core::Product sugar(u"i1"_s, u"ນ້ຳຕານ"_s, testmoney::kip(0), u"Food"_s, QString());
        sugar.isIngredient = true;
        return QList<core::Product>{coffee, rice, pearl, sugar};
    }();
    int saves = 0;
    // Empty until the first save, so tests assert the save count before reading it.
    std::optional<core::Order> saved;
};

TEST_F(EditOrderDialogTest, AnotherMethodIsKeptUntilAChipIsChosen)
{
    // Transfer matches neither the cash nor the QR chip, so both start unchecked and saving
    // untouched must hand the method back as it was.
    const core::Order transfer = order({line("a", "A", 20000, 1)}, u"Transfer"_s, 5000);
    openDialog(transfer);
    EXPECT_FALSE(find<QPushButton>("editOrderCash")->isChecked());
    EXPECT_FALSE(find<QPushButton>("editOrderQr")->isChecked());
    EXPECT_EQ(find<QLineEdit>("editOrderDiscount")->text(), u"5,000.0"_s);
    click("editOrderSave");
    ASSERT_EQ(saves, 1);
    EXPECT_EQ(saved->paymentMethod, u"Transfer"_s);
    EXPECT_EQ(saved->discount.toDouble(), 5000);
    EXPECT_FALSE(find<QWidget>("editOrderDialog")) << "saving closes the dialog";

    openDialog(transfer);
    click("editOrderQr");
    EXPECT_TRUE(find<QPushButton>("editOrderQr")->isChecked());
    click("editOrderSave");
    // The value left by the first save was Transfer, so this also fails if the second save never
    // reaches the callback.
    EXPECT_EQ(saved->paymentMethod, u"QR"_s);
}

TEST_F(EditOrderDialogTest, ADiscountAboveTheTotalShowsNegativeAndSavesNothingDue)
{
    // 20,000 plus 2 × 15,000 gives the 50,000 expected below.
    openDialog(order({line("a", "A", 20000, 1), line("b", "B", 15000, 2)}, u"Cash"_s));
    EXPECT_EQ(find<QLineEdit>("editOrderDiscount")->text(), u"0.0"_s);
    EXPECT_TRUE(find<QPushButton>("editOrderCash")->isChecked());
    EXPECT_EQ(labelText("editOrderTotal"), u"ຍອດລວມໃໝ່: 50,000 ₭"_s);
    typeDiscount(u"60000"_s);
    EXPECT_EQ(find<QLineEdit>("editOrderDiscount")->text(), u"60,000"_s);
    // The label shows the plain difference, 50,000 − 60,000, while the saved final amount stops at
    // 0 and the saved discount keeps the full 60,000.
    EXPECT_EQ(labelText("editOrderTotal"), u"ຍອດລວມໃໝ່: -10,000 ₭"_s);
    click("editOrderSave");
    ASSERT_EQ(saves, 1);
    EXPECT_EQ(saved->totalAmount.toDouble(), 50000);
    EXPECT_EQ(saved->discount.toDouble(), 60000);
    EXPECT_EQ(saved->finalAmount.toDouble(), 0);
    // These fields can't be edited here and must come through the correction unchanged.
    EXPECT_EQ(saved->id, u"ORD-1"_s);
    EXPECT_EQ(saved->queueNumber, 12);
    EXPECT_EQ(saved->pointsEarned, 3);
}

TEST_F(EditOrderDialogTest, QuantityChangesKeepTheLinePriceAndCancellingLeavesTheOrder)
{
    core::CartItem variant = line("shirt", "ເສື້ອ", 30000, 1);
    variant.size = u"ແດງ / L"_s;
    variant.variantLabel = u"ແດງ / L"_s;
    // Two pieces must therefore cost 2 × 45,000 = 90,000; working from the product price would
    // give 60,000.
    variant.totalPrice = testmoney::kip(45000); // the variant's price, not the product's
    const core::Order o = order({variant, line("b", "B", 10000, 1)}, u"Cash"_s);
    openDialog(o);
    click("editOrderPlus0");
    EXPECT_EQ(labelText("editOrderQty0"), u"2"_s);
    EXPECT_EQ(labelText("editOrderLineTotal0"), u"90,000 ₭"_s);
    click("editOrderMinus1");
    EXPECT_EQ(labelText("editOrderQty1"), u"1"_s) << "a line does not go below 1";
    click("editOrderDelete1");
    EXPECT_FALSE(find<QWidget>("editOrderLine1"));
    // The deleted line took its 10,000 with it, leaving only the two shirts.
    EXPECT_EQ(labelText("editOrderTotal"), u"ຍອດລວມໃໝ່: 90,000 ₭"_s);

    click("editOrderCancel");
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(find<QWidget>("editOrderDialog"));
    // The caller's order must still have both lines and the old quantity, although the dialog had
    // changed one line and deleted the other.
    EXPECT_EQ(o.items.size(), 2);
    EXPECT_EQ(o.items[0].quantity, 1);
    EXPECT_EQ(o.items[0].totalPrice.toDouble(), 45000);

    openDialog(o);
    click("editOrderPlus0");
    click("editOrderSave");
    ASSERT_EQ(saves, 1);
    EXPECT_EQ(saved->items[0].totalPrice.toDouble(), 90000);
    // 90,000 for the shirts plus 10,000 for line b, which shows that the deletion cancelled
    // earlier did not carry over.
    EXPECT_EQ(saved->totalAmount.toDouble(), 100000);
}

TEST_F(EditOrderDialogTest, AProductIsAddedThroughThePickerAndTheOptionsDialog)
{
    openDialog(order({line("a", "A", 20000, 1)}, u"Cash"_s));
    click("editOrderAdd");
    EXPECT_TRUE(find<QWidget>("add-product-p1"));
    EXPECT_TRUE(find<QWidget>("add-product-p2"));
    EXPECT_FALSE(find<QWidget>("add-product-t1")) << "no toppings";
    EXPECT_FALSE(find<QWidget>("add-product-i1")) << "no ingredients";

    // Neither a name nor the barcode 885001 contains 0050, so the list gives way to the empty
    // notice.
    QTest::keyClicks(find<QLineEdit>("add-product-search"), u"  0050 "_s);
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_TRUE(find<QWidget>("add-product-empty"));
    // setText replaces the earlier search, where more key clicks would have been added to it. The
    // leading space must be ignored for the barcode to match.
    find<QLineEdit>("add-product-search")->setText(u" 8850"_s); // a barcode, inside
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_TRUE(find<QWidget>("add-product-p1"));
    EXPECT_FALSE(find<QWidget>("add-product-p2"));
    click("add-product-p1");
    uitest::flushDeletes();
    EXPECT_FALSE(find<QWidget>("add-product-search")) << "picking closes the picker";

    // The options dialog opens for the product; closing it adds nothing, confirming adds the line.
    ASSERT_TRUE(find<QWidget>("orderDialog"));
    // Raises the quantity from 1 to 2, so the new line adds 2 × 25,000 to the 20,000 already
    // there.
    click("orderPlus");
    click("orderConfirm");
    uitest::flushDeletes();
    ASSERT_TRUE(find<QWidget>("editOrderLine1"));
    EXPECT_EQ(labelText("editOrderLineName1"), u"ກາເຟເຢັນ"_s);
    EXPECT_EQ(labelText("editOrderQty1"), u"2"_s);
    EXPECT_EQ(labelText("editOrderTotal"), u"ຍອດລວມໃໝ່: 70,000 ₭"_s);

    click("editOrderAdd");
    click("add-product-p2");
    // Closes the options dialog without confirming, so the rice must not become a third line.
    find<ui::ModalDialog>("orderDialog")->done(false);
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_FALSE(find<QWidget>("editOrderLine2"));
    click("editOrderSave");
    ASSERT_EQ(saved->items.size(), 2);
    EXPECT_EQ(saved->items[1].product.id, u"p1"_s);
}

} // namespace
