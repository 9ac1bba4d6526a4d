/*
 * Pins the rules that turn a category's texts into a kind, the names shown for the sizes S, M and
 * L, and the shop's currency choice. Kinds are inferred by the first rule that applies, driven by
 * one table of cases. Size names pass through parsing, lookup with overrides and two-size mode,
 * display, and matching back to a preset. The last test shows that a currency code other than THB
 * ends up as kip.
 */
#include "core/catalogue/categories/category_kind.h"

#include "core/money/shop_finance.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. Note that the label stands before the value, as in the call to inferCategoryKind.
struct KindCase
{
    const char *name;
    const char *label;
    const char *value;
    const char *explicitKind;
    const char *icon;
    const char *expected;
};

// The order is explicit kind, exact value, icon, then words in label and value.
// "OtherIconIsRetail" shows the icon ending the search: its label holds the coffee word, yet
// "shirt" gives retail. An icon of "box" decides nothing, so "Iced COFFEE" goes on to the word
// test and becomes drink.
const KindCase kindCases[] = {
        {"ValueBeforeIcon", "Coffee", "Coffee", "", "pill", "drink"},
        {"NothingKnownIsRetail", "Stuff", "Stuff", "", "box", "retail"},
        {"ExplicitToppingIgnored", "Drink", "Drink", "topping", "", "drink"},
        {"ExplicitWins", "ກາເຟ", "Coffee", "food", "coffee", "food"},
        {"ToppingValue", "x", "Topping", "", "coffee", "topping"},
        {"YumTumValue", "x", "YumTum", "", "", "spicy"},
        {"ValueIsCaseExact", "x", "drink", "", "", "drink"}, // found by the word test, not step 4
        {"ToppingIcon", "x", "Mine", "", "topping", "topping"},
        {"DrinkIcon", "x", "Mine", "", "beer", "drink"},
        {"FoodIcon", "x", "Mine", "", "icecream", "food"},
        {"OtherIconIsRetail", "ກາເຟ", "Mine", "", "shirt", "retail"},
        {"SpicyBeforeDrinkWords", "ຕຳກາເຟ", "Mine", "", "", "spicy"},
        {"LowerCasedJoinedText", "Iced COFFEE", "Mine", "", "box", "drink"},
        {"LaoFoodWord", "ເຝີ ແລະ ເຂົ້າ", "Mine", "", "", "food"},
        {"ValueJoinedToo", "ລາຍການ", "noodle-bar", "", "", "food"},
        {"NoWordIsRetail", "ເສື້ອ", "Shirts", "", "", "retail"},
};

class InferKind : public testing::TestWithParam<KindCase>
{ };

} // namespace

TEST_P(InferKind, FirstRuleThatApplies)
{
    // The table holds UTF-8 bytes, and the Lao texts need decoding as such before words can match.
    const KindCase &c = GetParam();
    EXPECT_EQ(inferCategoryKind(QString::fromUtf8(c.label), QString::fromUtf8(c.value),
                      QString::fromUtf8(c.explicitKind), QString::fromUtf8(c.icon)),
            QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(All, InferKind, testing::ValuesIn(kindCases),
        [](const auto &info) { return std::string(info.param.name); });

TEST(CatKind, LabelsAndPassThrough)
{
    EXPECT_EQ(CatKind::label(QStringLiteral("spicy")), QStringLiteral("🌶️ ຍຳ / ຕຳ"));
    EXPECT_EQ(CatKind::label(QStringLiteral("topping")), QStringLiteral("⭐ ທັອບປິ້ງ"));
    // An unknown kind is returned as it is, not as empty text.
    EXPECT_EQ(CatKind::label(QStringLiteral("other")), QStringLiteral("other"));
}

TEST(SizeNames, ParseKeepsSmlTrimsCutsAndTurnsNumbersToText)
{
    const auto v = base::Json::parse(
            R"({"L":"  ໃຫຍ່  ","X":"drop","S":"1234567890123456","M":"   ","extra":1})");
    const TextMap names = parseSizeNames(v);
    // Keys come out as S before L although the input has them the other way round. M is gone
    // because its name is blank.
    ASSERT_EQ(names.keys(), (QStringList{"S", "L"}));
    // Sixteen characters are cut to the first twelve.
    EXPECT_EQ(names.value("S"), QStringLiteral("123456789012"));
    EXPECT_EQ(names.value("L"), QStringLiteral("ໃຫຍ່"));
    EXPECT_EQ(parseSizeNames(base::Json::parse(R"({"M":12})")).value("M"), QStringLiteral("12"));
    EXPECT_TRUE(parseSizeNames(base::Json::parse(R"(["S"])")).isEmpty());
    EXPECT_TRUE(parseSizeNames(base::Json()).isEmpty());
}

TEST(SizeNames, NameLookupOrderAndTwoSizeMode)
{
    const TextMap category = sizeNamePresets().at(1).names; // "size"
    ASSERT_EQ(sizeNamePresets().at(1).id, QStringLiteral("size"));
    // With two sizes M is the smaller one, so it shows the category's name for S.
    EXPECT_EQ(sizeName("M", category, {}, SizeMode::TwoSizes), QStringLiteral("ນ້ອຍ"));
    EXPECT_EQ(sizeName("M", category), QStringLiteral("ກາງ"));
    // With no name at hand the size letter itself is shown.
    EXPECT_EQ(sizeName("L", {}, {}), QStringLiteral("L"));
    EXPECT_EQ(sizeName("Normal", category), QString());
    EXPECT_EQ(sizeName("", category), QString());
    // The product's own name beats the category's, unless it is blank.
    EXPECT_EQ(sizeName("M", category, {{"M", "ຈອກກາງ"}}), QStringLiteral("ຈອກກາງ"));
    EXPECT_EQ(sizeName("M", category, {{"M", "   "}}), QStringLiteral("ກາງ"));
    // Two-size mode falls back to M's own name when the small name is missing or "S" itself.
    EXPECT_EQ(sizeName("M", {{"S", "S"}, {"M", "ກາງ"}}, {}, SizeMode::TwoSizes),
            QStringLiteral("ກາງ"));
}

TEST(SizeNames, DisplayText)
{
    // A name wins after trimming, then the size key; "Normal" is not worth showing and gives empty
    // text.
    EXPECT_EQ(sizeDisplayText("Normal", ""), QString());
    EXPECT_EQ(sizeDisplayText("M", "  ຈອກກາງ "), QStringLiteral("ຈອກກາງ"));
    EXPECT_EQ(sizeDisplayText("M", ""), QStringLiteral("M"));
    EXPECT_EQ(sizeDisplayText("", "  "), QString());
}

TEST(SizeNames, PresetIdOfMatchesWholeMaps)
{
    EXPECT_EQ(presetIdOf({{"M", "ທຳມະດາ"}, {"L", "ພິເສດ"}}), QStringLiteral("special"));
    // The order of the pairs does not matter.
    EXPECT_EQ(presetIdOf({{"L", "ພິເສດ"}, {"M", "ທຳມະດາ"}}), QStringLiteral("special"));
    // One extra size is enough to match no preset.
    EXPECT_EQ(presetIdOf({{"S", "ນ້ອຍ"}, {"M", "ທຳມະດາ"}, {"L", "ພິເສດ"}}), QString());
    // No names at all counts as the plain S, M, L preset.
    EXPECT_EQ(presetIdOf({}), QStringLiteral("sml"));
    EXPECT_EQ(
            presetIdOf({{"S", "ຈອກນ້ອຍ"}, {"M", "ຈອກກາງ"}, {"L", "ຈອກໃຫຍ່"}}), QStringLiteral("cup"));
    QStringList ids;
    for (const SizeNamePreset &p : sizeNamePresets())
        ids << p.id;
    // The order is part of the contract: a test above picks the "size" preset by its index.
    EXPECT_EQ(ids, (QStringList{"sml", "size", "plate", "bowl", "cup", "special"}));
}

TEST(ShopFinance, OnlyKipAndBahtAreKept)
{
    ShopFinance finance;
    finance.setCode(QStringLiteral("THB"));
    EXPECT_FALSE(finance.isKip());
    EXPECT_EQ(finance.sign(), QStringLiteral("ບາດ"));
    EXPECT_EQ(finance.word(), QStringLiteral("ບາດ"));
    finance.setCode(QStringLiteral("USD"));
    // An unknown code does not keep the earlier THB; it resets to kip, as an absent code does
    // below.
    EXPECT_EQ(finance.code(), QStringLiteral("LAK"));
    EXPECT_EQ(finance.sign(), QStringLiteral("₭"));
    EXPECT_EQ(finance.word(), QStringLiteral("ກີບ"));
    finance.setCode(QStringLiteral("THB"));
    finance.setCode(std::nullopt);
    EXPECT_TRUE(finance.isKip());
    EXPECT_EQ(ShopCurrency::known(QStringLiteral("THB")), QStringLiteral("THB"));
    EXPECT_EQ(ShopCurrency::known(QStringLiteral("USD")), QStringLiteral("LAK"));
    EXPECT_EQ(ShopCurrency::known(std::nullopt), QStringLiteral("LAK"));
}
