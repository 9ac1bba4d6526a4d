/*
 * Checks how a list of products becomes printable labels. Products go into planLabelItems, which
 * returns the items to print and, apart from them, the updates that carry newly made codes to
 * store; labelPrintData then turns the items into display text. Expected codes come from
 * madeLabelCode itself, so the first test, which pins the shape of a code, is what the later
 * comparisons rest on.
 */
#include "core/catalogue/lists/label_items.h"

#include "support/money_values.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

using testmoney::lak;

// Sets no barcode, so a product from here needs a made code unless the test gives it one.
Product labelProduct(const QString &id, double priceM = 10000, const QString &currency = lak)
{
    Product p;
    p.id = id;
    p.name = "ເສື້ອ " + id;
    p.priceM = base::Money::fromDouble(priceM, currency);
    return p;
}

} // namespace

TEST(LabelItems, MadeCodeShapeAndSuffixes)
{
    // A code is the digit 2, six more characters and a suffix of at least two digits, hence nine
    // characters for suffix 0.
    const QString base = madeLabelCode("p1", 0);
    ASSERT_EQ(base.size(), 9);
    EXPECT_TRUE(base.startsWith('2'));
    EXPECT_TRUE(base.endsWith("00"));
    EXPECT_EQ(madeLabelCode("p1", 0), base); // stable
    // left(7) is the part shared by all rows of one product. Suffix 7 is padded to 07, while 100
    // is written in full and makes the code one character longer.
    EXPECT_EQ(madeLabelCode("p1", 7), base.left(7) + "07");
    EXPECT_EQ(madeLabelCode("p1", 100), base.left(7) + "100");
    // The third argument is the attempt number. It changes the six middle characters, which is how
    // a clash is resolved without touching the suffix.
    EXPECT_NE(madeLabelCode("p1", 0, 1).mid(1, 6), base.mid(1, 6));
}

TEST(LabelItems, VariantsKeepTheirFieldsAndGetMissingCodes)
{
    Product p = labelProduct("shirt");
    // The first code has blanks around it and must come back trimmed, the second is missing, the
    // third is complete. The two empty prices must fall back to the product's price.
    p.variants = {{"S", "ແດງ", 2, " 111 ", {}, testmoney::kip(5000)},
            {"M", "", 0, "", testmoney::kip(12000), testmoney::kip(6000)},
            {"", "ຂາວ", 1, "333", {}, testmoney::kip(7000)}};
    const LabelPlan plan = planLabelItems({p}, LabelCopyMode::ByStock, 0, lak);
    ASSERT_EQ(plan.updates.size(), 1);
    ASSERT_TRUE(plan.updates[0].variants);
    const QList<ProductVariant> &kept = *plan.updates[0].variants;
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0].barcode, "111");
    // The suffix is the variant's position in the list, not a count of missing codes: index 1
    // gives 01 although it is the first code made.
    EXPECT_EQ(kept[1].barcode, madeLabelCode("shirt", 1));
    EXPECT_TRUE(kept[1].barcode.endsWith("01"));
    // The update carries the whole variant list, so fields that have nothing to do with labels
    // must survive in it.
    EXPECT_EQ(kept[1].wholesale, testmoney::kip(6000));
    EXPECT_EQ(kept[2].wholesale, testmoney::kip(7000));
    // By stock: the variant at stock 0 has its code stored but no label.
    ASSERT_EQ(plan.items.size(), 2);
    // Size and colour are joined by a dot; with one of them empty, the other stands alone without
    // a separator.
    EXPECT_EQ(plan.items[0].sub, "S · ແດງ");
    EXPECT_EQ(plan.items[0].copies, 2);
    EXPECT_EQ(plan.items[0].price, base::Money::ofUnits(10000, lak));
    EXPECT_EQ(plan.items[1].sub, "ຂາວ");
    const QList<LabelPrintData> data = labelPrintData(plan.items);
    ASSERT_EQ(data.size(), 2);
    EXPECT_EQ(data[0].price, "10,000");
    EXPECT_EQ(data[0].code, "111");
    EXPECT_EQ(data[0].copies, 2);

    // With the code present and stock at 0 there is nothing to print and nothing to store, so no
    // empty update may appear.
    Product allCoded = labelProduct("coded");
    allCoded.variants = {{"S", "", 0, "9", {}, {}}};
    const LabelPlan none = planLabelItems({allCoded}, LabelCopyMode::ByStock, 0, lak);
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_TRUE(none.updates.isEmpty());
}

TEST(LabelItems, CopiesByModeForUnitsAndPlainProducts)
{
    Product units = labelProduct("water");
    units.units = {{"ແພັກ", testmoney::kip(30000), 6, ""}, {"ລັງ", testmoney::kip(100000), 24, "B2"}};
    Product tracked = labelProduct("tracked");
    tracked.trackStock = true;
    tracked.stock = 3;
    tracked.barcode = "T1";
    Product untracked = labelProduct("untracked");
    struct Case
    {
        LabelCopyMode mode;
        int count;
        QList<int> copies; // units (2), tracked, untracked
    };
    // One ignores the count of 9. ByStock gives 3 only to the product that tracks its stock; pack
    // units and the untracked product get 1 each. Fixed with 0 prints nothing.
    const QList<Case> cases{{LabelCopyMode::One, 9, {1, 1, 1, 1}},
            {LabelCopyMode::Fixed, 4, {4, 4, 4, 4}}, {LabelCopyMode::ByStock, 9, {1, 1, 3, 1}},
            {LabelCopyMode::Fixed, 0, {}}};
    for (const Case &c : cases) {
        const LabelPlan plan = planLabelItems({units, tracked, untracked}, c.mode, c.count, lak);
        QList<int> copies;
        for (const LabelItem &i : plan.items)
            copies << i.copies;
        EXPECT_EQ(copies, c.copies) << int(c.mode) << " " << c.count;
        // Codes are made whatever the count.
        ASSERT_EQ(plan.updates.size(), 2);
        // The tracked product already has T1, so the two updates belong to the first and third
        // products.
        ASSERT_TRUE(plan.updates[0].units);
        // Suffixes of pack units start at 50, which keeps them apart from the product's own 00.
        EXPECT_EQ((*plan.updates[0].units)[0].barcode, madeLabelCode("water", 50));
        EXPECT_EQ((*plan.updates[0].units)[1].barcode, "B2");
        EXPECT_EQ(plan.updates[1].barcode, madeLabelCode("untracked", 0));
    }
}

TEST(LabelItems, HundredVariantsGiveThreeDigitSuffixes)
{
    Product p = labelProduct("many");
    // Runs to index 100, the first position whose suffix needs three digits: 1 + 6 + 3 gives a
    // code of 10 characters.
    for (int i = 0; i < 101; ++i)
        p.variants << ProductVariant(QString::number(i), "", 1, "", {}, {});
    const LabelPlan plan = planLabelItems({p}, LabelCopyMode::One, 0, lak);
    ASSERT_EQ(plan.items.size(), 101);
    EXPECT_TRUE(plan.items[100].code.endsWith("100"));
    EXPECT_EQ(plan.items[100].code.size(), 10);
}

TEST(LabelItems, ClashingMadeCodeIsMadeAgain)
{
    // A code the shop already uses, and a clash inside the same call.
    const QString taken = madeLabelCode("a", 0);
    // The last argument lists codes already in use. Attempt 0 is in it, so the plan must move on
    // to attempt 1.
    const LabelPlan plan = planLabelItems({labelProduct("a")}, LabelCopyMode::One, 0, lak, {taken});
    ASSERT_EQ(plan.items.size(), 1);
    EXPECT_EQ(plan.items[0].code, madeLabelCode("a", 0, 1));

    Product first = labelProduct("x");
    Product second = labelProduct("y");
    // The clash sits later in the list than the product that needs a code, so stored codes have to
    // be known before the first one is made.
    second.barcode = madeLabelCode("x", 0); // stored code of another product stays
    const LabelPlan both = planLabelItems({first, second}, LabelCopyMode::One, 0, lak);
    ASSERT_EQ(both.items.size(), 2);
    EXPECT_EQ(both.items[1].code, madeLabelCode("x", 0));
    EXPECT_NE(both.items[0].code, both.items[1].code);
}

TEST(LabelItems, PricesAreTheMoneyTheLabelShows)
{
    // Rounded once to the shop currency's unit: a kip fraction to the kip, a dollar price
    // keeps its cents.
    const auto shown = [](double price, const QString &currency) {
        const LabelPlan plan =
                planLabelItems({labelProduct("p", price, currency)}, LabelCopyMode::One, 0, currency);
        // value(0) returns a default entry when the list is empty, so a missing label fails the
        // comparison instead of reading out of range.
        return labelPrintData(plan.items).value(0).price;
    };
    EXPECT_EQ(shown(12500.5, lak), "12,501");
    EXPECT_EQ(shown(12.5, QStringLiteral("USD")), "12.50");
}
