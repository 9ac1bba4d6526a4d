// The form of the product dialogs without a screen: opening, category and mode changes, both
// saves, prices in foreign currencies, device details and the switch from sizes to variants.

#include "base/prefs.h"
#include "support/money_values.h"
#include "core/catalogue/form/device_details.h"
#include "core/catalogue/form/product_form.h"
#include "core/catalogue/form/product_specs.h"
#include "core/catalogue/variants/sizes_to_variants.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace core;
using namespace Qt::StringLiterals;

namespace {

// Order matters: the first entry is the one an add form falls back to, and one test replaces entry
// 0. The values also steer the form, since they decide the proposed sale mode and device type.
const QList<CategoryDef> shopCategories = {
        CategoryDef(u"Drink"_s, u"ເຄື່ອງດື່ມ"_s, u"drink"_s),
        CategoryDef(u"Food"_s, u"ອາຫານ"_s, u"food"_s),
        CategoryDef(u"laptop"_s, u"ໂນ໊ດບຸກ"_s, u"computer"_s),
        CategoryDef(u"it_acc"_s, u"ອຸປະກອນເສີມ"_s, u"phone"_s),
        CategoryDef(u"shirt"_s, u"ເສື້ອ"_s, u"shirt"_s),
        CategoryDef(u"Topping"_s, u"ທັອບປິ້ງ"_s, u"topping"_s),
};

// A refused save is reported as a failure but does not stop the test; the empty Product lets the
// caller's checks go on without reading an empty optional.
Product saved(const ProductForm &form)
{
    const std::optional<Product> p = form.save(0);
    EXPECT_TRUE(p.has_value());
    return p.value_or(Product());
}

// The name is filled in because an add form with an empty name refuses to save.
ProductForm addForm(const QString &category = u"Food"_s)
{
    ProductForm f = ProductForm::forAdd(category, shopCategories);
    f.name = u"Coke"_s;
    return f;
}

// Stock 40 and threshold 3 differ from what a new product gets (the threshold there is 5), so a
// test can tell a kept value from a default.
Product existing()
{
    Product p(u"p1"_s, u"ເຂົ້າຜັດ"_s, testmoney::kip(25000), u"Food"_s, QString());
    p.stock = 40;
    p.lowStockThreshold = 3;
    return p;
}

// A rate of 0 is not written at all, so the form sees a missing key and not a stored zero.
base::MemoryPrefs ratesPrefs(bool on, double thb, double usd, double cny)
{
    base::MemoryPrefs prefs;
    prefs.setBool(u"multi_currency"_s, on);
    if (thb)
        prefs.setDouble(u"rate_thb"_s, thb);
    if (usd)
        prefs.setDouble(u"rate_usd"_s, usd);
    if (cny)
        prefs.setDouble(u"rate_cny"_s, cny);
    return prefs;
}

// --- Opening ------------------------------------------------------------------------------------

TEST(ProductFormOpening, DrinkOpensInTwoSizesAndSavesItsDefaults)
{
    // The category alone proposes the two-size mode and both prices; nothing is typed before the
    // save.
    ProductForm f = addForm(u"Drink"_s);
    EXPECT_EQ(f.saleMode(), u"ml"_s);
    EXPECT_TRUE(f.twoSizes());
    EXPECT_EQ(f.priceMText, u"15,000"_s);
    EXPECT_EQ(f.priceLText, u"20,000"_s);
    EXPECT_EQ(f.warrantyText, u"12"_s);
    const Product p = saved(f);
    EXPECT_EQ(p.priceM.toDouble(), 15000);
    EXPECT_EQ(p.priceL.toDouble(), 20000);
    // Two sizes are stored as M and L. The small price stays 0, which is also how a later edit
    // tells this mode from three sizes.
    EXPECT_EQ(p.priceS.toDouble(), 0);
    EXPECT_EQ(p.lowStockThreshold, 5);
    EXPECT_TRUE(p.isAvailable);
    EXPECT_TRUE(p.sizeNames.isEmpty());
    EXPECT_EQ(p.priceCurrency, u"LAK"_s);
    EXPECT_EQ(p.category, u"Drink"_s);
    EXPECT_EQ(p.warrantyMonths, 12);
}

TEST(ProductFormOpening, ChoosesTheCategory)
{
    EXPECT_EQ(ProductForm::forAdd(u"Food"_s, shopCategories).category(), u"Food"_s);
    EXPECT_EQ(ProductForm::forAdd(u"Gone"_s, shopCategories).category(), u"Drink"_s); // first
    const ProductForm none = ProductForm::forAdd(u"Food"_s, {});
    EXPECT_EQ(none.category(), u"Drink"_s);
    EXPECT_EQ(none.saleMode(), u"ml"_s); // the stand-in record still proposes by its value
    EXPECT_TRUE(none.categoryChoices().isEmpty());
}

TEST(ProductFormOpening, EditListsALostCategoryAsOld)
{
    // The product's category is no longer in the shop's list. It is added as a last choice, marked
    // as old, so that opening and saving the product does not silently move it to another
    // category.
    Product p = existing();
    p.category = u"Snacks"_s;
    const ProductForm f = ProductForm::forEdit(p, shopCategories);
    const QList<ProductForm::Choice> choices = f.categoryChoices();
    ASSERT_EQ(choices.size(), shopCategories.size() + 1);
    EXPECT_EQ(choices.last(), (ProductForm::Choice{u"Snacks"_s, u"Snacks (ເກົ່າ)"_s}));
    // With no category record to take an icon from, the form uses the box.
    EXPECT_EQ(f.placeholderIcon(), u"box"_s);
    EXPECT_EQ(saved(f).category, u"Snacks"_s); // kept unless changed
}

TEST(ProductFormOpening, EditInfersTheMode)
{
    // Each shape changes one existing product that would otherwise open as single. The rows with
    // two features fix which one wins.
    struct Case
    {
        const char *name;
        std::function<void(Product &)> shape;
        const char *mode;
    };
    const Case cases[] = {
            {"plain", [](Product &) {}, "single"},
            {"large only", [](Product &p) { p.priceL = testmoney::kip(30000); }, "ml"},
            {"small", [](Product &p) { p.priceS = testmoney::kip(20000); }, "sml"},
            {"units",
                    [](Product &p) {
                        p.units = {ProductUnit(u"ແພັກ"_s, testmoney::kip(1000), 6, {})};
                    },
                    "units"},
            {"variants",
                    [](Product &p) {
                        // Variants and pack units together open as variants, so variants are
                        // looked at before units.
                        p.variants = {ProductVariant(u"M"_s, {}, 1, {}, {}, {})};
                        p.units = {ProductUnit(u"ແພັກ"_s, testmoney::kip(1000), 6, {})};
                    },
                    "variants"},
            {"device type", [](Product &p) { p.deviceType = u"tablet"_s; }, "it"},
            {"serialized with variants",
                    [](Product &p) {
                        // The serial flag alone is enough for the device mode, even with no device
                        // type and with variants present.
                        p.serialized = true;
                        p.variants = {ProductVariant(u"128GB"_s, {}, 2, {}, {}, {})};
                    },
                    "it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Product p = existing();
        c.shape(p);
        EXPECT_EQ(ProductForm::forEdit(p, shopCategories).saleMode(), QString::fromUtf8(c.mode));
    }
}

// --- Saving -------------------------------------------------------------------------------------

TEST(ProductFormSave, NameRulesOfTheTwoDialogs)
{
    ProductForm add = addForm();
    // Only a truly empty name is refused, and only when adding; the edit form below saves the same
    // empty name.
    add.name.clear();
    EXPECT_FALSE(add.save(0).has_value());
    add.name = u"   "_s;
    EXPECT_EQ(saved(add).name, u"   "_s); // blanks count as a name, stored untrimmed

    ProductForm edit = ProductForm::forEdit(existing(), shopCategories);
    edit.name.clear();
    EXPECT_EQ(saved(edit).name, QString());
}

TEST(ProductFormSave, IdFromTheLocalTime)
{
    // Built from local time and turned into epoch milliseconds, so the expected text holds in
    // whatever time zone the test runs.
    const qint64 ms = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 123)).toMSecsSinceEpoch();
    EXPECT_EQ(productIdAt(ms * 1000), u"2026-03-05 14:07:09.123"_s);
    // The id takes microseconds. A remainder of 456 is appended to the milliseconds; a remainder
    // of 0 is left out, which gives the shorter form above.
    EXPECT_EQ(productIdAt(ms * 1000 + 456), u"2026-03-05 14:07:09.123456"_s);
    // 23 characters is the form without microseconds: ten for the date, a blank and twelve for the
    // time.
    EXPECT_EQ(saved(addForm()).id.size(), 23);
}

TEST(ProductFormSave, StockTextOfTheTwoDialogs)
{
    struct Case
    {
        const char *text;
        qint64 added;
        qint64 edited; // the product had 40
    };
    // Text that is not a whole number counts as no answer: adding stores 0, editing keeps the 40.
    // Grouping commas are accepted, and a typed 0 is a real answer that must replace the 40.
    const Case cases[] = {{"12.5", 0, 40}, {"abc", 0, 40}, {"1,234", 1234, 1234}, {"0", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ProductForm add = addForm();
        add.stockText = QString::fromUtf8(c.text);
        EXPECT_EQ(saved(add).stock, c.added);
        ProductForm edit = ProductForm::forEdit(existing(), shopCategories);
        edit.stockText = QString::fromUtf8(c.text);
        const Product p = saved(edit);
        EXPECT_EQ(p.stock, c.edited);
        // Saving an edit keeps the product's id; a new one would turn the edit into a second
        // product.
        EXPECT_EQ(p.id, u"p1"_s);
        EXPECT_EQ(p.lowStockThreshold, 3);
    }
}

TEST(ProductFormSave, EditKeepsWhatTheFormDoesNotCover)
{
    Product p = existing();
    p.isAvailable = false;
    // The variant's stock of 1 differs from the product's 40 on purpose: the save below must leave
    // the product's own count alone.
    p.variants = {ProductVariant(u"M"_s, {}, 1, {}, {}, {})};
    ProductForm f = ProductForm::forEdit(p, shopCategories);
    EXPECT_FALSE(f.available);
    f.available = true;
    const Product out = saved(f);
    EXPECT_TRUE(out.isAvailable);
    EXPECT_EQ(out.variants.size(), 1);
    EXPECT_EQ(out.stock, 40);
}

TEST(ProductFormSave, IngredientDropsBrandAndRecipe)
{
    // Brand and recipe are filled before the ingredient switch is turned on, to show that the
    // switch hides them and the save leaves them out while the form still holds them.
    ProductForm f = addForm();
    f.brand = u"Nivea"_s;
    f.recipe = {RecipeLine(u"i1"_s, u"ນ້ຳຕານ"_s, 2, 0, 0, u"both"_s)};
    f.unit = u"  kg "_s;
    EXPECT_TRUE(f.showsOtherBrand());
    f.isIngredient = true;
    EXPECT_FALSE(f.showsOtherBrand());
    const Product p = saved(f);
    EXPECT_TRUE(p.isIngredient);
    EXPECT_EQ(p.brand, QString());
    EXPECT_TRUE(p.recipe.isEmpty());
    EXPECT_EQ(p.unit, u"kg"_s);

    // Turning the switch off brings back brand and recipe without typing them again. The unit goes
    // the other way: it is stored trimmed for an ingredient and left empty for a dish.
    f.isIngredient = false;
    f.recipe.append(RecipeLine(QString(), QString(), 1, 0, 0, u"both"_s));
    const Product dish = saved(f);
    ASSERT_EQ(dish.recipe.size(), 1); // the line without an ingredient is dropped
    EXPECT_EQ(dish.recipe[0].ingredientId, u"i1"_s);
    EXPECT_EQ(dish.brand, u"Nivea"_s);
    EXPECT_EQ(dish.unit, QString());
}

TEST(ProductFormSave, WhatEachModeLeaves)
{
    // One form goes through three modes in turn. It holds size names, axis names, device details
    // and a recipe together, and each save must write just what fits the mode of that moment.
    ProductForm f = addForm(u"Drink"_s);
    f.sizeNames = {{u"M"_s, u"ຈອກ"_s}};
    f.variantAxes = {{u"a"_s, u"ລົດ"_s}};
    f.setSpecText(u"RAM"_s, u"8GB"_s);
    f.recipe = {RecipeLine(u"i1"_s, u"ນົມ"_s, 1, 0, 0, u"both"_s)};
    Product p = saved(f);
    EXPECT_EQ(p.sizeNames.value(u"M"_s), u"ຈອກ"_s);
    EXPECT_TRUE(p.variantAxes.isEmpty());
    EXPECT_TRUE(p.specs.isEmpty());
    EXPECT_EQ(p.deviceType, QString());

    // Size names belong to the size modes and axis names to variants, so this change swaps which
    // of the two is saved.
    f.chooseMode(u"variants"_s);
    p = saved(f);
    EXPECT_TRUE(p.sizeNames.isEmpty());
    EXPECT_EQ(p.variantAxes.value(u"a"_s), u"ລົດ"_s);
    EXPECT_EQ(p.priceL.toDouble(), 0); // the two-size flag went with the mode

    f.chooseMode(u"it"_s);
    // Device mode tracks stock whatever the switch says, so turning it off here must have no
    // effect on the saved product.
    f.trackStock = false;
    p = saved(f);
    EXPECT_TRUE(p.trackStock);
    // The drink category suggests no device type, so the default, phone, is stored.
    EXPECT_EQ(p.deviceType, u"phone"_s);
    EXPECT_EQ(p.specs.value(u"RAM"_s), u"8GB"_s);
    // The recipe was saved in the size mode above, but a device never carries one.
    EXPECT_TRUE(p.recipe.isEmpty());
    EXPECT_TRUE(p.variantAxes.isEmpty());
}

// --- Category and mode changes ------------------------------------------------------------------

TEST(ProductFormChanges, ListsGoWithTheirMode)
{
    ProductForm f = addForm(u"shirt"_s);
    ASSERT_EQ(f.saleMode(), u"variants"_s);
    f.variants = {FormVariant(u"M"_s, u"ແດງ"_s, 3, {}, UnitCost(), UnitCost())};
    // Leaving the mode empties its list at once, so coming back starts with no variants instead of
    // bringing hidden ones back.
    f.chooseMode(u"single"_s);
    f.chooseMode(u"variants"_s);
    EXPECT_TRUE(f.variants.isEmpty());
    EXPECT_TRUE(saved(f).variants.isEmpty());

    Product packs = existing();
    packs.units = {ProductUnit(u"ແພັກ"_s, testmoney::kip(60000), 6, {})};
    ProductForm edit = ProductForm::forEdit(packs, shopCategories);
    ASSERT_EQ(edit.saleMode(), u"units"_s);
    edit.chooseMode(u"units"_s); // the chosen mode again keeps its own list
    EXPECT_EQ(edit.units.size(), 1);
    // A category that proposes another mode has the same effect as picking that mode: the pack
    // units are gone from the form and from the save.
    edit.chooseCategory(u"Topping"_s); // proposes "single"
    EXPECT_EQ(edit.saleMode(), u"single"_s);
    EXPECT_TRUE(saved(edit).units.isEmpty());
}

TEST(ProductFormChanges, TwoSizeFlagOfAnEditedProduct)
{
    // A large price next to pack units: the units decide the mode, yet the two-size flag is still
    // set from the large price.
    Product p = existing();
    p.priceL = testmoney::kip(30000);
    p.units = {ProductUnit(u"ແພັກ"_s, testmoney::kip(60000), 6, {})};
    ProductForm f = ProductForm::forEdit(p, shopCategories);
    EXPECT_EQ(f.saleMode(), u"units"_s);
    EXPECT_EQ(saved(f).priceL.toDouble(), 30000); // kept until a mode change
    // Picking the current mode again keeps its list but drops the two-size flag, and with it the
    // large price. Opening and saving alone must not lose that price.
    f.chooseMode(u"units"_s);
    EXPECT_EQ(saved(f).priceL.toDouble(), 0);
}

TEST(ProductFormChanges, PriceLabelsFollowTheModeAndSizeNames)
{
    QList<CategoryDef> cats = shopCategories;
    // Names S and L but not M. In two sizes the M price is the smaller cup, so its label borrows
    // the S name.
    cats[0] = CategoryDef(u"Drink"_s, u"ເຄື່ອງດື່ມ"_s, u"drink"_s, {},
            {{u"S"_s, u"ຈອກນ້ອຍ"_s}, {u"L"_s, u"ຈອກໃຫຍ່"_s}});
    ProductForm f = ProductForm::forAdd(u"Drink"_s, cats);
    EXPECT_EQ(f.priceLabel(u"M"_s), u"ລາຄາ ຈອກນ້ອຍ"_s); // M takes the small name in two sizes
    EXPECT_EQ(f.priceLabel(u"L"_s), u"ລາຄາ ຈອກໃຫຍ່"_s);
    f.chooseMode(u"sml"_s);
    // With three sizes M is a size of its own and no longer borrows; as the category gives it no
    // name, the bare code is shown.
    EXPECT_EQ(f.priceLabel(u"M"_s), u"ລາຄາ M"_s);
    f.chooseMode(u"variants"_s);
    EXPECT_EQ(f.priceLabel(u"M"_s), u"ລາຄາ (ເລີ່ມຕົ້ນ)"_s);
    f.chooseMode(u"single"_s);
    EXPECT_EQ(f.priceLabel(u"M"_s), u"ລາຄາ"_s);
}

TEST(ProductFormChanges, StockBlockAndBrandButton)
{
    ProductForm f = addForm(u"Drink"_s);
    EXPECT_TRUE(f.showsStockBlock());
    EXPECT_FALSE(f.showsSizeStockHint());
    // The hint about stock per size needs both a size mode and stock tracking, so it appears once
    // tracking is on and not before.
    f.trackStock = true;
    EXPECT_TRUE(f.showsSizeStockHint());
    f.chooseMode(u"variants"_s);
    // In this mode each variant has its own stock, so the block for the whole product is hidden.
    EXPECT_FALSE(f.showsStockBlock());
    f.chooseMode(u"single"_s);
    EXPECT_TRUE(f.showsBrandButton());
    f.brandOpen = true;
    EXPECT_FALSE(f.showsBrandButton()); // stays a field, also when emptied

    Product branded = existing();
    branded.brand = u"Honda"_s;
    // A product that has a brand opens with the field showing, so the button that would reveal it
    // is not offered.
    EXPECT_FALSE(ProductForm::forEdit(branded, shopCategories).showsBrandButton());
}

TEST(ProductFormChanges, ExpiryPickerBounds)
{
    ProductForm f = addForm();
    const QDate today(2026, 12, 15);
    // The range runs from 1 January of last year to 1 January ten years ahead; for a day in 2026
    // that is 2025 to 2036. With no expiry set, the picker starts at today.
    ProductForm::ExpiryRange r = f.expiryRange(today);
    EXPECT_EQ(r.first, QDate(2025, 1, 1));
    EXPECT_EQ(r.last, QDate(2036, 1, 1));
    EXPECT_EQ(r.initial, today);
    f.expiry = u"2027-03-05"_s;
    // A stored date inside the range takes the place of today as the starting day.
    EXPECT_EQ(f.expiryRange(today).initial, QDate(2027, 3, 5));
    f.expiry = u"2019-01-01"_s; // older than the first day the picker offers
    EXPECT_EQ(f.expiryRange(today).initial, QDate(2025, 1, 1));
    f.setExpiryDate(QDate(2027, 3, 5));
    EXPECT_EQ(f.expiry, u"2027-03-05"_s);
    EXPECT_EQ(f.expiryTitle(), u"ໝົດອາຍຸ: 2027-03-05"_s);
}

// --- Currency -----------------------------------------------------------------------------------

TEST(ProductFormCurrency, KipPricesAreStoredAsTheMoneyTheyMake)
{
    ProductForm f = addForm(u"Drink"_s);
    // One value lies on the half and one below it: 12,345.5 goes up to 12,346 and 20,000.4 down to
    // 20,000.
    f.priceMText = u"12,345.5"_s;
    f.priceLText = u"20,000.4"_s;
    const Product p = saved(f);
    EXPECT_EQ(p.priceM, testmoney::kip(12346)); // rounded once, half away from zero
    EXPECT_EQ(p.priceL, testmoney::kip(20000));
    // A typed price past what money holds is refused, not stored.
    for (QString *field : {&f.priceMText, &f.priceLText, &f.wholesaleText}) {
        // Each field is put back after its turn, so every pass fails because of one field and not
        // because of one left over from before.
        const QString kept = *field;
        *field = u"90,000,000,000,000,000"_s;
        EXPECT_THROW(saved(f), base::MoneyOverflow);
        *field = kept;
    }
    // A price typed in kip leaves no foreign amount; 0 is what marks the product as having none.
    EXPECT_EQ(p.priceForeign.perUnit(), 0);
    EXPECT_EQ(p.costForeign.perUnit(), 0);
}

TEST(ProductFormCurrency, BahtAtTheDeviceRate)
{
    // A rate with a half in it makes many products land on fractions of a kip, so one save shows
    // the rounding for each kind of price.
    ProductForm f = addForm(u"Drink"_s);
    f.loadRates(ratesPrefs(true, 612.5, 0, 0));
    // Done before the lists are filled, because a mode change empties them.
    f.chooseMode(u"sml"_s);
    f.setPriceCurrency(u"THB"_s);
    f.priceMText = u"35"_s;
    f.priceSText = u"30.5"_s;
    f.priceLText = u"40"_s;
    f.costText = u"20"_s;
    f.wholesaleText = u"33.3"_s;
    // Only prices above zero are converted: 0 stays 0 and -2 stays -2 kip instead of becoming
    // -1,225, while 1.5 becomes 918.75 and rounds to 919.
    f.units = {FormUnit(u"ແພັກ"_s, UnitCost(0), 6, {}), FormUnit(u"ແກັດ"_s, UnitCost(-2), 24, {}),
            FormUnit(u"ຖົງ"_s, UnitCost(1.5), 3, {})};
    f.variants = {FormVariant(u"M"_s, {}, 1, {}, UnitCost(2), UnitCost(1))};
    EXPECT_EQ(f.costLabel(), u"ຕົ້ນທຶນ (THB)"_s);
    // The note rounds the rate for display only. Saving uses 612.5: 35 baht become 21,437.5 and so
    // 21,438 kip, where 613 would have given 21,455.
    EXPECT_EQ(f.rateNote(), u" ລາຄາເປັນ THB (1 THB = 613 ກີບ)"_s);
    const Product p = saved(f);
    EXPECT_EQ(p.priceM, testmoney::kip(21438)); // 21437.5
    EXPECT_DOUBLE_EQ(p.priceForeign.perUnit(), 35);
    EXPECT_DOUBLE_EQ(p.priceS.toDouble(), 18681); // 18681.25
    EXPECT_DOUBLE_EQ(p.priceL.toDouble(), 24500);
    EXPECT_DOUBLE_EQ(p.cost.perUnit(), 12250);
    EXPECT_DOUBLE_EQ(p.costForeign.perUnit(), 20);
    EXPECT_DOUBLE_EQ(p.wholesalePrice.toDouble(), 20396); // 20396.25
    EXPECT_EQ(p.units[0].price, testmoney::kip(0));
    EXPECT_EQ(p.units[1].price, testmoney::kip(-2));
    EXPECT_EQ(p.units[2].price, testmoney::kip(919)); // 918.75
    EXPECT_EQ(p.variants[0].price, testmoney::kip(1225));
    EXPECT_EQ(p.variants[0].wholesale, testmoney::kip(613)); // 612.5, half away from zero
    EXPECT_EQ(p.priceCurrency, u"THB"_s);
}

TEST(ProductFormCurrency, RateTableAndChoices)
{
    ProductForm f = addForm();
    // A currency is offered only when it has a rate; kip needs none and comes first.
    f.loadRates(ratesPrefs(true, 0, 21500, 0));
    EXPECT_TRUE(f.showsCurrencyRow());
    EXPECT_EQ(f.currencyChoices(),
            (QList<ProductForm::Choice>{{u"LAK"_s, u"₭ ກີບ"_s}, {u"USD"_s, u"$ ໂດລາ"_s}}));
    // Loading again replaces the table instead of adding to it, so the dollar from the first load
    // is no longer offered.
    f.loadRates(ratesPrefs(true, 612.5, 0, 3000));
    EXPECT_EQ(f.currencyChoices(),
            (QList<ProductForm::Choice>{{u"LAK"_s, u"₭ ກີບ"_s}, {u"THB"_s, u"ບາດ"_s},
                    {u"CNY"_s, u"¥ ຢວນ"_s}}));
    // The switch outranks the stored rates: with it off, all three are ignored and the note is
    // empty.
    f.loadRates(ratesPrefs(false, 612.5, 21500, 3000));
    EXPECT_FALSE(f.showsCurrencyRow());
    EXPECT_TRUE(f.rates().isEmpty());
    EXPECT_EQ(f.rateNote(), QString());
    // An empty currency, as an older record may hold, is taken as kip.
    f.setPriceCurrency(QString());
    EXPECT_EQ(f.priceCurrency(), u"LAK"_s);
}

// All kip amounts are dollars at 21,500: 2.5 for M, 3 for L, 1 for cost, 2 for wholesale and 6 for
// the pack. The tests below read these round numbers back.
Product dollarProduct()
{
    Product p = existing();
    p.priceCurrency = u"USD"_s;
    p.priceForeign = core::UnitCost(2.5);
    p.priceM = testmoney::kip(53750);
    p.priceL = testmoney::kip(64500);
    p.cost = core::UnitCost(21500);
    p.costForeign = core::UnitCost(1);
    p.wholesalePrice = testmoney::kip(43000);
    p.units = {ProductUnit(u"ແພັກ"_s, testmoney::kip(129000), 6, {})};
    return p;
}

TEST(ProductFormCurrency, EditOpensInTheProductsCurrency)
{
    ProductForm f = ProductForm::forEdit(dollarProduct(), shopCategories);
    EXPECT_EQ(f.priceCurrency(), u"USD"_s);
    // The factor is dollars per kip, taken from the product's own price pair and not from a device
    // rate, since no rates are loaded here.
    EXPECT_DOUBLE_EQ(f.factor(), 2.5 / 53750);
    // An amount with a fraction is shown with two decimals, a whole one with none, hence 2.50 next
    // to 3.
    EXPECT_EQ(f.priceMText, u"2.50"_s);
    EXPECT_EQ(f.priceLText, u"3"_s);
    EXPECT_EQ(f.costText, u"1"_s);
    EXPECT_EQ(f.wholesaleText, u"2"_s);
    EXPECT_DOUBLE_EQ(f.units[0].price.perUnit(), 6);

    Product noForeign = dollarProduct();
    // Without a foreign price there is no ratio to work from, so the factor is 1 and the fields
    // show the stored kip.
    noForeign.priceForeign = core::UnitCost(0);
    noForeign.costForeign = core::UnitCost(0);
    const ProductForm plain = ProductForm::forEdit(noForeign, shopCategories);
    EXPECT_EQ(plain.factor(), 1);
    EXPECT_EQ(plain.priceMText, u"53,750"_s);
    EXPECT_EQ(plain.costText, u"21,500"_s);

    Product derivedCost = dollarProduct();
    // Only the foreign cost is missing here. It is worked out from the ratio of the price: 21500 *
    // 2.5 / 53750 = 1.
    derivedCost.costForeign = core::UnitCost(0);
    EXPECT_EQ(ProductForm::forEdit(derivedCost, shopCategories).costText, u"1"_s);
}

TEST(ProductFormCurrency, SaveUsesTheRateOfTheMoment)
{
    ProductForm f = ProductForm::forEdit(dollarProduct(), shopCategories);
    // The device rate differs from the 21,500 the product was priced at. The dollar amounts stay
    // as they are and the kip move: 2.5 * 22000 = 55,000 for M and 6 * 22000 = 132,000 for the
    // pack.
    f.loadRates(ratesPrefs(true, 0, 22000, 0));
    const Product p = saved(f);
    EXPECT_DOUBLE_EQ(p.priceM.toDouble(), 55000);
    EXPECT_DOUBLE_EQ(p.priceL.toDouble(), 66000);
    EXPECT_DOUBLE_EQ(p.cost.perUnit(), 22000);
    EXPECT_EQ(p.units[0].price, testmoney::kip(132000));
}

TEST(ProductFormCurrency, WithoutARateTheProductsOwnRatioKeepsItsAmounts)
{
    Product p = dollarProduct();
    p.priceL = testmoney::kip(64000); // shows as 2.98: not exact in dollars
    ProductForm f = ProductForm::forEdit(p, shopCategories);
    // No rates at all, so the save has to rely on the ratio the product came with.
    f.loadRates(ratesPrefs(false, 0, 0, 0));
    EXPECT_FALSE(f.showsCurrencyRow());
    EXPECT_EQ(f.priceLText, u"2.98"_s);
    Product out = saved(f);
    EXPECT_DOUBLE_EQ(out.priceM.toDouble(), 53750);
    // 2.98 dollars worked back at 21,500 would give 64,070. The field was not touched, so the
    // stored 64,000 has to come back instead.
    EXPECT_DOUBLE_EQ(out.priceL.toDouble(), 64000);
    EXPECT_DOUBLE_EQ(out.cost.perUnit(), 21500);
    EXPECT_DOUBLE_EQ(out.wholesalePrice.toDouble(), 43000);
    EXPECT_EQ(out.units[0].price, testmoney::kip(129000));
    EXPECT_EQ(out.priceCurrency, u"USD"_s);
    EXPECT_DOUBLE_EQ(out.priceForeign.perUnit(), 2.5);

    // Once a field is edited its new text counts, converted at the product's own 21,500: 3 gives
    // 64,500 and 4 gives 86,000.
    f.priceMText = u"3"_s;
    f.priceLText = u"4"_s;
    out = saved(f);
    EXPECT_DOUBLE_EQ(out.priceM.toDouble(), 64500);
    EXPECT_DOUBLE_EQ(out.priceL.toDouble(), 86000);
}

// A pack or variant price opened in the product's currency and saved untouched comes back as the
// kip it was stored as (a stored fraction of a kip was rounded once where it was read); baht keep
// their satang in the form.
TEST(ProductFormCurrency, UntouchedListPricesKeepTheirStoredKip)
{
    struct Case
    {
        const char *currency;
        double stored; // kip, as stored
        double shown; // in the product's currency
        qint64 saved; // kip
    };
    // At 612 kip a baht, 918 and 919 both show as 1.5 baht, so the shown amount can't tell them
    // apart; the form has to remember the stored kip to return the right one.
    const Case cases[] = {
            {"THB", 918, 1.5, 918}, // 1.5 baht at the product's 612 kip a baht
            {"THB", 919, 1.5, 919}, // not 918: the stored kip, not 1.5 baht worked back
            {"THB", 918.4, 1.5, 918}, // a stored fraction of a kip rounds once
            {"THB", 306, 0.5, 306},
            {"LAK", 1500, 1500, 1500},
            {"LAK", 1500.5, 1501, 1501},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + std::to_string(c.stored));
        Product p = existing();
        p.priceCurrency = QString::fromLatin1(c.currency);
        // A kip product gets no foreign price, so its list prices are shown one to one.
        if (p.priceCurrency != u"LAK"_s) {
            p.priceForeign = core::UnitCost(1);
            p.priceM = testmoney::kip(612);
        }
        // Goes through the same reading step as a stored price, which is where 918.4 becomes 918
        // and 1500.5 becomes 1501, before the form sees it.
        const base::Money asRead = core::storedProductPrice(c.stored, u"LAK"_s);
        p.units = {ProductUnit(u"ຖົງ"_s, asRead, 3, {})};
        ProductForm units = ProductForm::forEdit(p, shopCategories);
        units.loadRates(ratesPrefs(false, 0, 0, 0));
        EXPECT_DOUBLE_EQ(units.units[0].price.perUnit(), c.shown);
        EXPECT_EQ(saved(units).units[0].price, testmoney::kip(c.saved));

        p.units.clear();
        // The same amount serves as price and wholesale price, so both have to keep their stored
        // kip.
        p.variants = {ProductVariant(u"M"_s, {}, 1, {}, asRead, asRead)};
        ProductForm variants = ProductForm::forEdit(p, shopCategories);
        variants.loadRates(ratesPrefs(false, 0, 0, 0));
        EXPECT_DOUBLE_EQ(variants.variants[0].price.perUnit(), c.shown);
        const Product out = saved(variants);
        EXPECT_EQ(out.variants[0].price, testmoney::kip(c.saved));
        EXPECT_EQ(out.variants[0].wholesale, testmoney::kip(c.saved));
    }
}

// --- Devices ------------------------------------------------------------------------------------

TEST(ProductFormDevices, CategoryProposesTypeAndSerial)
{
    // The category's value, not its icon or label, leads to the type. A computer is counted by
    // serial, so the stock block is hidden.
    const ProductForm laptop = addForm(u"laptop"_s);
    EXPECT_EQ(laptop.saleMode(), u"it"_s);
    EXPECT_EQ(laptop.deviceType(), u"computer"_s);
    EXPECT_TRUE(laptop.serialized());
    EXPECT_FALSE(laptop.showsStockBlock());

    // An accessory opens in the same mode but without serials, so the proposed switch depends on
    // the type.
    ProductForm acc = addForm(u"it_acc"_s);
    EXPECT_EQ(acc.deviceType(), u"accessory"_s);
    EXPECT_FALSE(acc.serialized());
    acc.chooseMode(u"it"_s); // picking "it" turns the serial switch on whatever the type
    EXPECT_TRUE(acc.serialized());

    ProductForm food = addForm(u"Food"_s);
    food.chooseMode(u"it"_s);
    EXPECT_EQ(food.deviceType(), u"phone"_s);
    EXPECT_TRUE(food.serialized());
    food.setDeviceType(u"accessory"_s); // the type alone leaves the switch
    EXPECT_TRUE(food.serialized());
    // Clearing the type does not leave it empty; it falls back to phone.
    food.setDeviceType(QString());
    EXPECT_EQ(food.deviceType(), u"phone"_s);
}

TEST(ProductFormDevices, DeviceTypeForCategory)
{
    // The icon is the same in every row, so the value alone decides. The match is case-sensitive:
    // Laptop is not laptop and gets phone, the answer for values that are not known.
    const std::pair<const char *, const char *> cases[] = {{"laptop", "computer"},
            {"computer", "computer"}, {"tablet", "tablet"}, {"it_acc", "accessory"},
            {"it_part", "other"}, {"Laptop", "phone"}, {"phone", "phone"}};
    for (const auto &[value, type] : cases)
        EXPECT_EQ(deviceTypeForCategory(CategoryDef(QString::fromUtf8(value), {}, u"box"_s)),
                QString::fromUtf8(type))
                << value;
}

TEST(ProductFormDevices, DetailsSurviveTypeChangesButOnlyTheTypesAreSaved)
{
    ProductForm f = addForm(u"Food"_s);
    f.chooseMode(u"it"_s);
    // Makes an empty entry for every detail of the type, as an open dialog would hold them; the
    // entries left blank must not reach the saved product.
    for (const QString &label : f.specLabels())
        f.ensureSpec(label);
    f.setSpecText(u"RAM"_s, u"8GB"_s);
    // A camera detail belongs to a phone and not to a computer. The form keeps it through the
    // change of type, but the save as a computer leaves it out.
    f.setSpecText(u"ກ້ອງ"_s, u"48MP"_s);
    f.setSpecText(u"ສີ"_s, u"   "_s);
    f.setDeviceType(u"computer"_s);
    EXPECT_EQ(f.specText(u"RAM"_s), u"8GB"_s);
    TextMap specs = saved(f).specs;
    EXPECT_EQ(specs, (TextMap{{u"RAM"_s, u"8GB"_s}}));
    f.setDeviceType(u"phone"_s);
    // Back on phone, the camera text returns without being typed again.
    specs = saved(f).specs;
    EXPECT_EQ(specs.keys(), (QStringList{u"RAM"_s, u"ກ້ອງ"_s})); // in the type's order, blanks out

    // A type that is not known still gets one general detail field, so there is somewhere to
    // write.
    f.setDeviceType(u"gadget"_s);
    EXPECT_EQ(f.specLabels(), QStringList{u"ລາຍລະອຽດ"_s});
    EXPECT_EQ(specLabelsOf(u"printer"_s).size(), 3);
}

TEST(ProductFormDevices, OlderSpellingsAndWarranty)
{
    Product phone = existing();
    phone.deviceType = u"phone"_s;
    // The first key is an older spelling of the screen label. Opening moves its text to the
    // current spelling, and saving writes that one only, so the old key disappears from the
    // record.
    phone.specs = {{u"ຈອ"_s, u"6.1\""_s}, {u"RAM"_s, u"4GB"_s}};
    phone.warrantyMonths = 24;
    ProductForm f = ProductForm::forEdit(phone, shopCategories);
    EXPECT_EQ(f.specText(u"ຈໍ"_s), u"6.1\""_s);
    EXPECT_EQ(f.warrantyText, u"24"_s);
    Product out = saved(f);
    EXPECT_EQ(out.specs.value(u"ຈໍ"_s), u"6.1\""_s);
    EXPECT_FALSE(out.specs.contains(u"ຈອ"_s));
    // Unreadable warranty text is stored as 0 and does not fall back to the 24 the product had,
    // unlike the stock text of an edit.
    f.warrantyText = u"abc"_s;
    EXPECT_EQ(saved(f).warrantyMonths, 0);
}

// --- Sizes to variants --------------------------------------------------------------------------

TEST(SizesToVariants, NamesAndPrices)
{
    // The category's names and the product's own names are separate inputs. An empty map leaves
    // the built-in size names in place.
    struct Case
    {
        const char *name;
        const char *mode;
        AmountMap prices;
        TextMap categoryNames;
        TextMap productNames;
        QStringList names;
        QList<double> amounts;
    };
    // S and L are dropped without a price, while M is kept even at 0, so there is at least one
    // variant. In two sizes M takes the small name, and a product name that merely repeats the
    // code M is passed over for the built-in one.
    const Case cases[] = {
            {"three sizes", "sml", {{u"S"_s, 10000}, {u"M"_s, 15000}, {u"L"_s, 20000}}, {}, {},
                    {u"ນ້ອຍ"_s, u"ກາງ"_s, u"ໃຫຍ່"_s}, {10000, 15000, 20000}},
            {"two sizes, no large", "ml", {{u"M"_s, 25000}, {u"L"_s, 0}}, {}, {}, {u"ນ້ອຍ"_s},
                    {25000}},
            {"M kept without a price", "ml", {}, {}, {}, {u"ນ້ອຍ"_s}, {0}},
            {"no small", "sml", {{u"S"_s, 0}, {u"M"_s, 15000}, {u"L"_s, 20000}}, {}, {},
                    {u"ກາງ"_s, u"ໃຫຍ່"_s}, {15000, 20000}},
            {"category names, two sizes", "ml", {{u"M"_s, 15000}, {u"L"_s, 20000}},
                    {{u"S"_s, u"ຈອກນ້ອຍ"_s}, {u"L"_s, u"ຈອກໃຫຍ່"_s}}, {},
                    {u"ຈອກນ້ອຍ"_s, u"ຈອກໃຫຍ່"_s}, {15000, 20000}},
            {"a name that is the code", "sml", {{u"M"_s, 15000}}, {}, {{u"M"_s, u"M"_s}},
                    {u"ກາງ"_s}, {15000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<FormVariant> v = variantsFromSizes(
                c.categoryNames, QString::fromUtf8(c.mode), c.prices, c.productNames);
        ASSERT_EQ(v.size(), c.names.size());
        for (qsizetype i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v[i].size, c.names[i]);
            EXPECT_EQ(v[i].price.perUnit(), c.amounts[i]);
            // Stock starts at 0 and the colour empty, because a size carries neither.
            EXPECT_EQ(v[i].stock, 0);
            EXPECT_TRUE(v[i].color.isEmpty());
        }
    }
}

TEST(SizesToVariants, FormMovesToVariantsAndConvertsAtSave)
{
    ProductForm f = addForm(u"Drink"_s);
    f.loadRates(ratesPrefs(true, 612.5, 0, 0));
    f.chooseMode(u"sml"_s);
    // A pack unit is present to show that the move clears it, just like a mode change picked by
    // hand.
    f.units = {FormUnit(u"ແພັກ"_s, UnitCost(1), 6, {})};
    f.setPriceCurrency(u"THB"_s);
    f.priceSText = u"10"_s;
    f.priceMText = u"15"_s;
    f.priceLText = u"20"_s;
    // Turns the three price texts into variants in the order small, middle, large, so index 2
    // below is the large one.
    f.sizesToVariants();
    EXPECT_EQ(f.saleMode(), u"variants"_s);
    EXPECT_FALSE(f.twoSizes());
    EXPECT_TRUE(f.units.isEmpty());
    ASSERT_EQ(f.variants.size(), 3);
    EXPECT_EQ(f.variants[2].price.perUnit(), 20); // still in baht
    // Conversion happens here and only once: 20 baht at 612.5 give 12,250 kip. Converting during
    // the move as well would multiply by the rate twice.
    const Product p = saved(f);
    EXPECT_EQ(p.variants[2].price, testmoney::kip(12250));
    EXPECT_EQ(p.variants[0].size, u"ນ້ອຍ"_s);
    // The large price now lives in its variant, so the product's own field is empty.
    EXPECT_EQ(p.priceL.toDouble(), 0);
}

} // namespace
