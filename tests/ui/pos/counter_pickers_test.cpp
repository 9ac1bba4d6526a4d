/*
 * Drives the dialogs the counter opens when a tapped product needs a choice before it can become a
 * cart line: units, variants, serial numbers, and sizes with toppings. Each test stores a product,
 * taps it through sell(), works the widgets by object name and compares what the dialog shows with
 * the line that reaches the cart. Because widgets are found by name, closed or rebuilt ones must
 * be deleted before the next lookup, which is why event spinning and flushDeletes() recur between
 * steps.
 */
#include "counter_fixture.h"
#include "support/money_values.h"

#include "ui/cart/cart_model.h"
#include "ui/entry/counter_entry.h"
#include "ui/cart/order_dialog.h"
#include "ui/entry/serial_sheet.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using countertest::CounterScreenTest;

namespace {

// The price becomes the product's base price in LAK. Category is decoded as UTF-8 because one test
// passes a Lao one.
core::Product pickerProduct(const char *id, const char *name, double price, const char *category)
{
    return core::Product(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(price, "LAK"),
            QString::fromUtf8(category), QString());
}

// A price of 0 means the variant has none of its own, and the line then sells at the product's
// priceM.
core::ProductVariant variant(const char *size, const char *color, qint64 stock, double price = 0)
{
    return core::ProductVariant(QString::fromUtf8(size), QString::fromUtf8(color), stock, {},
            testmoney::money(price, "LAK"), {});
}

class CounterPickers : public CounterScreenTest
{
protected:
    // Opens the counter with `p` in the catalogue and taps it (through the counter's route).
    void sell(const core::Product &p)
    {
        testsupport::spin();
        uitest::flushDeletes(); // closed pickers go before the next one opens
        // Saved on every call, so a test can change stock or units on its copy and tap again; the
        // counter screen itself is opened once and reused.
        shop->catalogue().saveProduct(p);
        if (!screen())
            open("Admin");
        // Lets the counter take in the saved product and any config change before the tap.
        settle();
        counter().openProductForSale(p);
        testsupport::spin();
    }
    // False for a disabled button and also for one that does not exist.
    bool enabled(const char *name) const
    {
        auto *b = find<QAbstractButton>(name);
        return b && b->isEnabled();
    }
    // click() spins the event loop after each press, so a picker has reacted, for example by
    // enabling plus or changing the quantity, before the next press. A missing button fails the
    // test inside click(), but the loop here goes on.
    void press(const char *name, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            click(name);
    }
    // Pending deletes are flushed first, since a dialog that is closed but not yet destroyed could
    // still be found by name.
    bool gone(const char *name) const
    {
        testsupport::spin();
        uitest::flushDeletes();
        return !find(name);
    }
    QString bar() const { return root->messageBars()->currentText(); }
    const QList<core::CartItem> &lines() const { return counter().cartModel().lines(); }
};

TEST_F(CounterPickers, UnitPickerAddsThePackTimesTheQuantityAndTheGateJudgesThePieces)
{
    core::Product water = pickerProduct("w1", "Water", 5000, "Drink");
    // The pack has its own price: 25,000 for 6 pieces, not 6 × 5,000 = 30,000.
    water.units = {core::ProductUnit(u"Bottle"_s, testmoney::kip(5000), 1, {}),
            core::ProductUnit(u"Pack"_s, testmoney::kip(25000), 6, {})};
    sell(water);
    ASSERT_TRUE(find("unitPicker"));
    EXPECT_FALSE(enabled("unitMinus")) << "minus is off below 2";
    press("unitRow1");
    press("unitPlus", 2);
    EXPECT_TRUE(enabled("unitMinus"));
    // The quantity starts at 1, so two presses give 3 packs: 3 × 25,000 = 75,000.
    EXPECT_EQ(labelText("unitTotal"), u"75,000 ກີບ"_s);
    EXPECT_EQ(find<QPushButton>("unitConfirm")->text(), u"ຢືນຢັນ · ເພີ່ມລົງກະຕ່າ (3 Pack)"_s);
    press("unitConfirm");
    EXPECT_TRUE(gone("unitPicker"));
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0].size, u"Pack"_s);
    // quantity counts packs and unitQty the pieces in one, so this line stands for 18 pieces.
    EXPECT_EQ(lines()[0].quantity, 3);
    EXPECT_EQ(lines()[0].unitQty, 6);
    EXPECT_EQ(lines()[0].totalPrice.toDouble(), 75000);

    // A tracked product with 17 pieces cannot give 3 packs of 6 while negative stock is off.
    counter().clearCart();
    water.trackStock = true;
    // One piece short of 3 × 6 = 18. The stock is judged in pieces, so comparing the 3 packs with
    // 17 would wrongly let the sale through.
    water.stock = 17;
    sell(water);
    press("unitRow1");
    press("unitPlus", 2);
    press("unitConfirm");
    EXPECT_TRUE(lines().isEmpty());
    ASSERT_TRUE(find("actionDialog")) << "the out-of-stock notice";
    EXPECT_EQ(labelText("actionTitle"), u"ສິນຄ້າໝົດ"_s);
    EXPECT_TRUE(labelText("actionMessage").contains(u"ເຫຼືອພຽງ 17"_s));
}

TEST_F(CounterPickers, VariantPickerWithNothingLeftChoosesTheFirstAndDisablesPlusAndConfirm)
{
    core::Product shirt = pickerProduct("t1", "Shirt", 90000, "Clothes");
    // With every variant at 0 the picker still has a choice, the first one, so its confirm text
    // names S although it cannot be pressed.
    shirt.variants = {variant("S", "", 0), variant("M", "", 0), variant("L", "", 0)};
    sell(shirt);
    ASSERT_TRUE(find("variantPicker"));
    EXPECT_EQ(find<QPushButton>("variantConfirm")->text(), u"ຢືນຢັນ (S)"_s);
    EXPECT_FALSE(enabled("variantPlus"));
    EXPECT_FALSE(enabled("variantConfirm"));
    for (const char *tile : {"variantTile0", "variantTile1", "variantTile2"}) {
        SCOPED_TRACE(tile);
        auto *t = find<QWidget>(tile);
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->isEnabled());
        EXPECT_TRUE(t->graphicsEffect()) << "dimmed";
    }
    EXPECT_EQ(labelText("variantTileStock0"), u"ໝົດ"_s);
}

TEST_F(CounterPickers, ChoosingAVariantCutsTheQuantityToItsStockUnlessNegativeStockIsAllowed)
{
    core::Product shirt = pickerProduct("t1", "Shirt", 90000, "Clothes");
    // Three cases in one product: stock to spare with its own price, a small stock without a
    // price, and nothing left. XL also has no colour, hence no dot.
    shirt.variants = {variant("M", "ແດງ", 9, 95000), variant("L", "blue", 2), variant("XL", "", 0)};
    sell(shirt);
    EXPECT_TRUE(find("variantDot0")) << "ແດງ is in the colour table";
    EXPECT_TRUE(find("variantDot1"));
    EXPECT_FALSE(find("variantDot2"));
    press("variantPlus", 4);
    // 1 + 4 presses, within M's stock of 9.
    EXPECT_EQ(labelText("variantQty"), u"5"_s);
    press("variantTile1");
    // Switching to L cuts the 5 to the 2 in stock, and plus goes off because the limit is reached.
    EXPECT_EQ(labelText("variantQty"), u"2"_s);
    EXPECT_FALSE(enabled("variantPlus"));
    press("variantConfirm");
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0].variantLabel, u"L · blue"_s);
    EXPECT_EQ(lines()[0].totalPrice.toDouble(), 2 * 90000) << "a variant without a price sells at priceM";

    counter().clearCart();
    // The setting is written to the shop's config while the counter is open; the settle() after it
    // lets the change arrive before the picker opens again.
    shop->documents().saveShopConfig({{"allowNegativeStock", true}});
    settle();
    sell(shirt);
    press("variantPlus", 4);
    ASSERT_TRUE(enabled("variantTile2")) << "nothing left, but selling below zero is allowed";
    press("variantTile2");
    // XL has 0 in stock, yet the quantity is not cut once stock may go below zero.
    EXPECT_EQ(labelText("variantQty"), u"5"_s);
    EXPECT_TRUE(enabled("variantConfirm"));
}

TEST_F(CounterPickers, SerialSheetSellsOneImeiWithItsWarrantyAndRefusesBlanksAndRepeats)
{
    core::Product phone = pickerProduct("ph1", "Phone X", 3000000, "Phone");
    phone.serialized = true;
    phone.variants = {variant("128GB", "ດຳ", 3)}; // serialized wins over variants
    phone.warrantyMonths = 1000;
    // Only an in-stock unit of this product gets a row in the sheet; the sold one below must not.
    shop->documents().setDoc(u"units"_s, u"u1"_s,
            {{"productId", "ph1"}, {"imei", "3566"}, {"variantLabel", "128GB · ດຳ"},
                    {"status", "in_stock"}});
    shop->documents().setDoc(
            u"units"_s, u"u2"_s, {{"productId", "ph1"}, {"imei", "9999"}, {"status", "sold"}});
    sell(phone);
    ASSERT_TRUE(find("serialSheet"));
    EXPECT_FALSE(find("variantPicker"));
    auto *imei = find<QLineEdit>("serialImei");
    auto *warranty = find<QLineEdit>("serialWarranty");
    // The field shows a thousands separator, and the line must still read it back as 1000, not 1.
    EXPECT_EQ(warranty->text(), u"1,000"_s);
    EXPECT_TRUE(find("serialUnit0"));
    EXPECT_FALSE(find("serialUnit1")) << "a sold unit is not offered";

    imei->setText(u"   "_s);
    press("serialSell");
    EXPECT_EQ(bar(), u"ສະແກນ/ພິມ IMEI ກ່ອນ"_s);
    EXPECT_TRUE(lines().isEmpty());

    // The spaces around the number are trimmed before it is stored, so the repeat check further
    // down compares plain "111".
    imei->setText(u" 111 "_s);
    press("serialSell");
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0].imei, u"111"_s);
    EXPECT_EQ(lines()[0].warrantyMonths, 1000);
    EXPECT_EQ(bar(), u"✅ ເພີ່ມ Phone X (IMEI: 111)"_s);
    EXPECT_TRUE(gone("serialSheet"));

    counter().openProductForSale(phone);
    testsupport::spin();
    find<QLineEdit>("serialImei")->setText(u"111"_s);
    press("serialSell");
    EXPECT_EQ(bar(), u"ເຄື່ອງນີ້ຢູ່ໃນກະຕ່າແລ້ວ: 111"_s);
    EXPECT_TRUE(find("serialSheet")) << "the sheet stays open";
    EXPECT_EQ(lines().size(), 1);

    // The refused repeat left this sheet open, so the test carries on in it.
    find<QLineEdit>("serialWarranty")->clear();
    // Pressing a unit's row sells it at once, without serialSell, and the line takes its IMEI and
    // variant label from the unit's record.
    press("serialUnit0");
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(lines()[1].imei, u"3566"_s);
    EXPECT_EQ(lines()[1].variantLabel, u"128GB · ດຳ"_s);
    EXPECT_EQ(lines()[1].warrantyMonths, 0) << "an empty warranty field";
}

TEST_F(CounterPickers, OrderDialogNumbersItsSectionsAndBuildsTheLineItShows)
{
    core::Product latte = pickerProduct("d1", "Latte", 20000, "Drink");
    core::Product pearl = pickerProduct("x1", "Pearl", 5000, "Topping");
    core::Product jelly = pickerProduct("x2", "Jelly", 3000, "Topping");
    core::Product egg = pickerProduct("x3", "Egg", 4000, "Topping");
    // Limits the topping to food, so the latte should offer two of the three.
    egg.toppingFor = u"food"_s;
    // Toppings are ordinary catalogue products in the Topping category, stored before the dialog
    // opens.
    for (const core::Product &t : {pearl, jelly, egg})
        shop->catalogue().saveProduct(t);
    open("Admin");
    sell(latte);
    ASSERT_TRUE(find("orderDialog"));
    EXPECT_EQ(labelText("orderSection1"), u"1. ນ້ຳກ້ອນ"_s) << "no size section without sizes";
    EXPECT_EQ(labelText("orderSection2"), u"2. ເພີ່ມເຕີມ (Topping)"_s);
    EXPECT_FALSE(find("orderTopping2")) << "a food topping is not offered on a drink";
    EXPECT_FALSE(enabled("orderMinus"));
    press("orderTopping0");
    press("orderTopping1");
    press("orderPlus");
    press("orderIce2");
    // Toppings are charged for each cup: (20,000 + 5,000 + 3,000) × 2 = 56,000.
    EXPECT_EQ(labelText("orderTotal"), u"56,000 ₭"_s);
    find<QLineEdit>("orderNote")->setText(u"no sugar "_s);
    press("orderConfirm");
    EXPECT_TRUE(gone("orderDialog"));
    ASSERT_EQ(lines().size(), 1);
    const core::CartItem &line = lines()[0];
    // A product without sizes still gets a size value, Normal, but an empty label.
    EXPECT_EQ(line.size, u"Normal"_s);
    EXPECT_EQ(line.sizeLabel, QString());
    EXPECT_EQ(line.ice, u"ປັ່ນ"_s);
    EXPECT_EQ(line.note, u"no sugar "_s) << "as typed";
    EXPECT_EQ(line.toppings.size(), 2);
    EXPECT_EQ(line.totalPrice.toDouble(), 56000);

    // Closing adds nothing.
    sell(latte);
    // Changes the dialog's state first, so that closing is shown to discard a choice and not just
    // an untouched dialog.
    press("orderPlus");
    press("orderClose");
    EXPECT_TRUE(gone("orderDialog"));
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(CounterPickers, OrderDialogSizesAndSpicinessFollowTheShopsNames)
{
    core::Product soup = pickerProduct("f1", "Tom Yum", 30000, "ຕຳ");
    // Only M, from the constructor's price, and L have prices, so no S button appears.
    soup.priceL = testmoney::kip(40000);
    // Only M is renamed; L keeps its letter on the button.
    soup.sizeNames.insert(u"M"_s, u"ຖ້ວຍກາງ"_s);
    sell(soup);
    ASSERT_TRUE(find("orderDialog"));
    EXPECT_FALSE(find("orderSizeS")) << "no S price";
    EXPECT_EQ(find<QPushButton>("orderSizeM")->text(), u"ຖ້ວຍກາງ (30,000)"_s);
    EXPECT_EQ(find<QPushButton>("orderSizeL")->text(), u"L (40,000)"_s);
    EXPECT_EQ(labelText("orderSection1"), u"1. ເລືອກຂະໜາດ"_s);
    EXPECT_EQ(labelText("orderSection2"), u"2. ເລືອກຄວາມເຜັດ"_s);
    EXPECT_EQ(find<QPushButton>("orderSpicy3")->text(), u"ເຜັດຫຼາຍ 🔥"_s);
    press("orderSpicy3");
    press("orderConfirm");
    ASSERT_EQ(lines().size(), 1);
    // The choice is written into the note behind a prefix, without the flame the button shows.
    EXPECT_EQ(lines()[0].note, u"ເຜັດ: ເຜັດຫຼາຍ"_s);
    EXPECT_EQ(lines()[0].sizeLabel, u"ຖ້ວຍກາງ"_s);
    EXPECT_EQ(lines()[0].ice, QString());
    // No size was pressed, so the line takes the preselected M at 30,000.
    EXPECT_EQ(lines()[0].totalPrice.toDouble(), 30000);
}

TEST_F(CounterPickers, ATwoAxisProductIsChosenThroughItsAxesAndTheQuantityFollowsTheChoice)
{
    core::Product shirt = pickerProduct("t2", "Polo", 120000, "Clothes");
    // Black exists only in S, with nothing left, and red in both sizes, so the colour can be kept
    // when the size changes to M.
    shirt.variants = {variant("S", "ແດງ", 3), variant("S", "ດຳ", 0), variant("M", "ແດງ", 1, 130000)};
    sell(shirt);
    ASSERT_TRUE(find("variantAxes")) << "every variant has a size and a colour";
    EXPECT_FALSE(find("variantTile0"));
    EXPECT_EQ(find<QPushButton>("variantConfirm")->text(), u"ຢືນຢັນ (S · ແດງ)"_s);
    // The object name contains the Lao colour, so it is looked up with a QString.
    auto *black = root->findChild<QPushButton *>(u"vb-ດຳ"_s);
    ASSERT_TRUE(black);
    EXPECT_FALSE(black->isEnabled()) << "nothing left and no selling below zero";
    press("variantPlus", 2);
    // 1 + 2 presses reach exactly the 3 in stock for S · ແດງ.
    EXPECT_EQ(labelText("variantQty"), u"3"_s);

    press("va-M");
    testsupport::spin();
    uitest::flushDeletes(); // the chooser is built again around the choice
    EXPECT_EQ(find<QPushButton>("variantConfirm")->text(), u"ຢືນຢັນ (M · ແດງ)"_s);
    EXPECT_EQ(labelText("variantQty"), u"1"_s) << "cut to the one left";
    // One piece at this variant's own price instead of the product's 120,000.
    EXPECT_EQ(labelText("variantTotal"), u"130,000 ກີບ"_s);
    press("variantConfirm");
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0].variantLabel, u"M · ແດງ"_s);
    EXPECT_EQ(lines()[0].quantity, 1);
    EXPECT_EQ(lines()[0].totalPrice.toDouble(), 130000);
}

TEST_F(CounterPickers, SerialSheetListsUnitsReceivedWhileItIsOpen)
{
    core::Product phone = pickerProduct("ph2", "Phone Y", 2500000, "Phone");
    phone.serialized = true;
    sell(phone);
    ASSERT_TRUE(find("serialSheet"));
    EXPECT_TRUE(find("serialEmpty"));
    EXPECT_FALSE(find("serialUnit0"));
    // Both units arrive after the sheet was built, so it has to follow the store; only u7 belongs
    // to this product.
    shop->documents().setDoc(u"units"_s, u"u7"_s,
            {{"productId", "ph2"}, {"imei", "8601"}, {"variantLabel", ""}, {"status", "in_stock"}});
    shop->documents().setDoc(u"units"_s, u"u8"_s,
            {{"productId", "other"}, {"imei", "8602"}, {"status", "in_stock"}});
    testsupport::spin();
    // Clears widgets the refresh replaced, so that the empty notice is not found after the first
    // unit is listed.
    uitest::flushDeletes();
    EXPECT_FALSE(find("serialEmpty"));
    ASSERT_TRUE(find("serialUnit0"));
    EXPECT_FALSE(find("serialUnit1")) << "another product's unit";
    press("serialUnit0");
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0].imei, u"8601"_s);
}

} // namespace
