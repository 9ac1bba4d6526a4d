// Rules behind the shared sections of the product dialogs: the proposed sale mode, recipe
// quantities, size names and pack-unit rows.

#include "core/catalogue/form/recipe_rules.h"
#include "support/money_values.h"
#include "core/catalogue/form/sale_mode.h"
#include "core/catalogue/form/size_names_choice.h"
#include "core/catalogue/form/unit_rows.h"

#include <gtest/gtest.h>

#include <limits>

using namespace core;
using namespace Qt::StringLiterals;

namespace {

// The category value is looked up first, and the icon decides only when the value is in no known
// set. "Phones" with a box icon gives single, while the same value with a phone icon gives it, so
// that value carries no mode of its own. When neither is known the mode is single.
TEST(ModeForCategory, ValueSetsExactThenIcon)
{
    struct Case
    {
        const char *value;
        const char *icon;
        const char *mode;
    };
    const Case cases[] = {
            {"Coffee", "box", "ml"},
            {"coffee", "box", "single"}, // the sets compare case exactly
            {"Phones", "phone", "it"},
            {"Phones", "box", "single"},
            {"shoes", "coffee", "variants"}, // the value wins over any icon
            {"laptop", "shirt", "it"},
            {"Mine", "shirt", "variants"},
            {"Mine", "drink", "ml"},
            {"Mine", "coffee", "ml"},
    };
    for (const Case &c : cases) {
        // The std::string in the middle is needed: adding a literal straight to a const char
        // pointer does not compile.
        SCOPED_TRACE(c.value + std::string(" / ") + c.icon);
        const CategoryDef cat(QString::fromUtf8(c.value), u"x"_s, QString::fromUtf8(c.icon));
        EXPECT_EQ(modeForCategory(cat), QString::fromUtf8(c.mode));
    }
}

TEST(SaleModeOptions, SixInOrderAndNoHintForDevices)
{
    QStringList codes;
    for (const SaleModeOption &o : saleModeOptions())
        codes << o.code;
    // The lists compare position by position, so a reordered option fails here just as a missing
    // one does.
    EXPECT_EQ(codes, (QStringList{u"single"_s, u"ml"_s, u"sml"_s, u"units"_s, u"variants"_s,
                             u"it"_s}));
    EXPECT_TRUE(saleModeHint(u"it"_s).isEmpty());
    EXPECT_EQ(saleModeHint(u"ml"_s), saleModeHint(u"sml"_s));
}

// Whole values lose their decimal part, and others use the fewest digits that read back as the
// same double. No thousands separator is added, so 1500 stays 1500.
TEST(FmtQty, WholeAsIntegerElseShortest)
{
    EXPECT_EQ(fmtQty(2.0), u"2"_s);
    EXPECT_EQ(fmtQty(0.25), u"0.25"_s);
    EXPECT_EQ(fmtQty(0.0), u"0"_s);
    // Negative zero equals zero in a comparison but can print as -0, so its sign has to be
    // dropped.
    EXPECT_EQ(fmtQty(-0.0), u"0"_s);
    EXPECT_EQ(fmtQty(1.5), u"1.5"_s);
    EXPECT_EQ(fmtQty(0.1 + 0.2), u"0.30000000000000004"_s); // reads back as the same number
    EXPECT_EQ(fmtQty(1500), u"1500"_s);
}

TEST(RecipeRules, QuantityDefaultsScopesAndStockLine)
{
    // The second argument is the quantity returned when the text holds no number: empty text gives
    // 1 here, and a lone point gives 0 below. Grouping commas are ignored, so 1,500 reads as 1500.
    EXPECT_EQ(recipeQtyFromText(u"1,500"_s, 1), 1500);
    EXPECT_EQ(recipeQtyFromText(u"0.5"_s, 1), 0.5);
    EXPECT_EQ(recipeQtyFromText(u""_s, 1), 1);
    EXPECT_EQ(recipeQtyFromText(u"."_s, 0), 0);

    QStringList two;
    for (const RecipeScopeOption &o : recipeScopeOptions(false))
        two << o.value;
    EXPECT_EQ(two, (QStringList{u"both"_s, u"M"_s, u"L"_s}));
    // Passing true adds a scope for S, placed at index 1, straight after both.
    EXPECT_EQ(recipeScopeOptions(true).size(), 4);
    EXPECT_EQ(recipeScopeOptions(true)[1].label, u"ສະເພາະ S"_s);

    Product milk(u"milk"_s, u"ນົມ"_s, testmoney::kip(0), u"Ing"_s, QString());
    milk.unit = u"ml"_s;
    milk.stock = 900;
    // The line is the unit followed by the stock left. An id that matches no ingredient still
    // yields a line, with an empty unit and a stock of 0.
    EXPECT_EQ(recipeStockText({milk}, u"milk"_s), u"ml  ·  ຄົງເຫຼືອ 900"_s);
    EXPECT_EQ(recipeStockText({milk}, u"gone"_s), u"  ·  ຄົງເຫຼືອ 0"_s);
    EXPECT_EQ(recipeUnitSuggestions().size(), 11);
}

TEST(SizeNames, SummaryByModeAndOrigin)
{
    const TextMap none;
    EXPECT_EQ(sizeNamesSummary(none, u"ml"_s, none), u"ຊື່ຂະໜາດ: M / L  (ຕາມໝວດ)"_s);

    SizeNamesChoice choice(none);
    EXPECT_EQ(choice.choice(), SizeNamesChoice::inherit);
    choice.pick(u"size"_s);
    const TextMap sizes = choice.result();
    // One map reads differently by mode: ml shows two names and sml three, with ກາງ appearing only
    // under sml. The closing words change once the product has names of its own.
    EXPECT_EQ(sizeNamesSummary(none, u"ml"_s, sizes), u"ຊື່ຂະໜາດ: ນ້ອຍ / ໃຫຍ່  (ສະເພາະສິນຄ້ານີ້)"_s);
    EXPECT_EQ(sizeNamesSummary(none, u"sml"_s, sizes),
            u"ຊື່ຂະໜາດ: ນ້ອຍ / ກາງ / ໃຫຍ່  (ສະເພາະສິນຄ້ານີ້)"_s);
    EXPECT_EQ(inheritChipLabel(none), u"ຕາມໝວດ (S / M / L)"_s);
}

TEST(SizeNamesChoice, PresetsCustomAndInherit)
{
    SizeNamesChoice special({});
    special.pick(u"special"_s);
    const TextMap specialNames = special.result();
    EXPECT_EQ(specialNames, (TextMap{{u"M"_s, u"ທຳມະດາ"_s}, {u"L"_s, u"ພິເສດ"_s}}));
    // Only the names are passed on, so reopening has to recognise the preset by comparing them.
    EXPECT_EQ(SizeNamesChoice(specialNames).choice(), u"special"_s);

    SizeNamesChoice letters({});
    letters.pick(u"sml"_s);
    const TextMap letterNames = letters.result();
    EXPECT_EQ(letterNames, (TextMap{{u"S"_s, u"S"_s}, {u"M"_s, u"M"_s}, {u"L"_s, u"L"_s}}));
    const SizeNamesChoice reopened(letterNames);
    // The sml letters do not come back as their preset: the names survive, but the choice reopens
    // as custom.
    EXPECT_EQ(reopened.choice(), SizeNamesChoice::custom);
    EXPECT_EQ(reopened.text(u"L"_s), u"L"_s);

    // Typed names are trimmed and cut; all empty means the category's names.
    SizeNamesChoice typed(specialNames);
    typed.pick(SizeNamesChoice::custom);
    EXPECT_EQ(typed.text(u"M"_s), u"ທຳມະດາ"_s); // fields open with the names held
    typed.setText(u"S"_s, u"  ຈອກ  "_s);
    typed.setText(u"M"_s, u""_s);
    typed.setText(u"L"_s, u"1234567890123456"_s);
    // S loses its outer spaces, the empty M is left out instead of stored as an empty name, and
    // the 16 characters of L are cut to 12.
    EXPECT_EQ(typed.result(), (TextMap{{u"S"_s, u"ຈອກ"_s}, {u"L"_s, u"123456789012"_s}}));
    for (const char *code : {"S", "L"})
        typed.setText(QString::fromLatin1(code), u"  "_s);
    // M was already emptied above, so blanking S and L leaves no name at all.
    EXPECT_TRUE(typed.result().isEmpty());

    // Inherit drops the names even while the texts still hold them.
    SizeNamesChoice inherit(specialNames);
    inherit.pick(SizeNamesChoice::inherit);
    EXPECT_EQ(inherit.text(u"M"_s), u"ທຳມະດາ"_s);
    EXPECT_TRUE(inherit.result().isEmpty());
}

TEST(SizeNames, CategoryLookupFirstMatch)
{
    const QList<CategoryDef> cats = {
            CategoryDef(u"Drink"_s, u"A"_s, u"drink"_s, {}, {{u"M"_s, u"ກາງ"_s}}),
            CategoryDef(u"Drink"_s, u"B"_s, u"drink"_s, {}, {{u"M"_s, u"ອື່ນ"_s}}),
    };
    // Both categories share the value Drink, and the earlier one supplies the names. An unknown
    // value gives an empty map.
    EXPECT_EQ(categorySizeNames(cats, u"Drink"_s).value(u"M"_s), u"ກາງ"_s);
    EXPECT_TRUE(categorySizeNames(cats, u"Food"_s).isEmpty());
}

TEST(UnitRows, TextsAndReadBack)
{
    const UnitRowTexts box = unitRowTexts(FormUnit(u"ກ່ອງ"_s, UnitCost(12500), 10, u"885"_s));
    EXPECT_EQ(box.price, u"12,500"_s);
    EXPECT_EQ(box.pieces, u"10"_s);
    // A zero cost shows as an empty field, not as 0. Whole costs show no decimals, and fractional
    // ones show two, so 12.5 becomes 12.50.
    EXPECT_EQ(unitRowTexts(FormUnit(u"x"_s, UnitCost(0), 1000, {})).price, u""_s);
    EXPECT_EQ(unitRowTexts(FormUnit(u"x"_s, UnitCost(0), 1000, {})).pieces, u"1,000"_s);
    EXPECT_EQ(unitRowTexts(FormUnit(u"x"_s, UnitCost(12.75), 1, {})).price, u"12.75"_s);
    EXPECT_EQ(unitRowTexts(FormUnit(u"x"_s, UnitCost(12.5), 1, {})).price, u"12.50"_s);

    // Each row holds name, quantity, barcode and price. The row with a blank name is dropped.
    // Quantity 1.5 is cut to 1 and an empty one becomes 1, while a price that is no number becomes
    // 0.
    const QList<FormUnit> units = unitsFromRows({
            {u" ແຜງ "_s, u"1.5"_s, u" 123 "_s, u"1,250.5"_s},
            {u"  "_s, u"1"_s, u""_s, u"5"_s},
            {u"ກ່ອງ"_s, u""_s, u""_s, u"abc"_s},
    });
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[0].name, u"ແຜງ"_s);
    EXPECT_EQ(units[0].qty, 1);
    EXPECT_EQ(units[0].price.perUnit(), 1250.5);
    EXPECT_EQ(units[0].barcode, u"123"_s);
    EXPECT_EQ(units[1].name, u"ກ່ອງ"_s);
    EXPECT_EQ(units[1].qty, 1);
    EXPECT_EQ(units[1].price.perUnit(), 0);
}

} // namespace
