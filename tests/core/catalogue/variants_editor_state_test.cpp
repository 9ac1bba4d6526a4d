// The variants page's state: loading, pairs and active rows, values added and removed, the
// table's bulk fill, steps, deletes and restore, and the counter picker's rules.

#include "core/catalogue/variants/variant_pick.h"
#include "core/catalogue/variants/variants_editor_state.h"

#include <gtest/gtest.h>

using namespace core;
using namespace Qt::StringLiterals;

namespace {

// Checks how the variants editor splits a saved list into two axes of values, keeps one row per
// size and colour pair, and gives the list back after edits. The editor tests load a
// VariantsEditorState, change values, bulk fields or rows step by step and read variants() again,
// so later checks rest on what earlier steps left behind. The picker and summary tests call free
// functions on plain lists instead. Row order is compared as well as content.
FormVariant var(const QString &size, const QString &color, qint64 stock = 0, double price = 0,
        double wholesale = 0)
{
    return FormVariant(size, color, stock, QString(), UnitCost(price), UnitCost(wholesale));
}

ProductVariant saleVar(const QString &size, const QString &color, qint64 stock)
{
    return ProductVariant(size, color, stock, QString(), {}, {});
}

QStringList labels(const QList<FormVariant> &variants)
{
    QStringList out;
    for (const FormVariant &v : variants)
        out << v.size + u'/' + v.color;
    return out;
}

const VariantAxis A = VariantAxis::A;
const VariantAxis B = VariantAxis::B;

TEST(VariantsEditorState, EmptyOpenReturnsEmpty)
{
    VariantsEditorState s({}, {});
    EXPECT_FALSE(s.useB());
    EXPECT_TRUE(s.active().isEmpty());
    EXPECT_TRUE(s.variants().isEmpty());
    EXPECT_TRUE(s.axes().isEmpty());
}

TEST(VariantsEditorState, MissingPairsStartRemovedAndNewValueJoinsAtTheEnd)
{
    // Two sizes and two colours make four pairs but the list holds two of them, so the other two
    // load as removed rows that can be restored.
    VariantsEditorState s({var(u"S"_s, u"ດຳ"_s), var(u"M"_s, u"ຂາວ"_s)}, {});
    EXPECT_EQ(s.values(A), (QStringList{u"S"_s, u"M"_s}));
    EXPECT_EQ(s.values(B), (QStringList{u"ດຳ"_s, u"ຂາວ"_s}));
    EXPECT_TRUE(s.useB());
    EXPECT_EQ(labels(s.variants()), (QStringList{u"S/ດຳ"_s, u"M/ຂາວ"_s}));
    EXPECT_EQ(s.restorableCount(), 2);
    s.restoreAll();
    EXPECT_EQ(labels(s.variants()), (QStringList{u"S/ດຳ"_s, u"M/ຂາວ"_s, u"S/ຂາວ"_s, u"M/ດຳ"_s}));

    VariantsEditorState black({var(u"S"_s, u"ດຳ"_s), var(u"M"_s, u"ດຳ"_s)}, {});
    // No pair is missing here, as both sizes share one colour. A value added by hand makes its
    // rows active at once, unlike the gaps found at loading.
    EXPECT_TRUE(black.addValues(B, u"ຂາວ"_s));
    EXPECT_EQ(labels(black.variants()),
            (QStringList{u"S/ດຳ"_s, u"M/ດຳ"_s, u"S/ຂາວ"_s, u"M/ຂາວ"_s}));
}

TEST(VariantsEditorState, ColourOnlyListMovesToAxisA)
{
    // With no sizes in the list, the colours and their axis name move from b to a, and the space
    // before the first colour is trimmed.
    VariantsEditorState s({var(QString(), u" ດຳ"_s, 2), var(QString(), u"ຂາວ"_s)},
            {{u"b"_s, u"ສີ"_s}});
    EXPECT_EQ(s.values(A), (QStringList{u"ດຳ"_s, u"ຂາວ"_s}));
    EXPECT_FALSE(s.useB());
    EXPECT_EQ(s.name(A), u"ສີ"_s);
    EXPECT_TRUE(s.name(B).isEmpty());
    EXPECT_EQ(labels(s.variants()), (QStringList{u"ດຳ/"_s, u"ຂາວ/"_s}));
    EXPECT_EQ(s.axes(), (TextMap{{u"a"_s, u"ສີ"_s}}));
    EXPECT_TRUE(s.takeAxesReportDue()); // reported with the first list, once
    EXPECT_FALSE(s.takeAxesReportDue());
}

TEST(VariantsEditorState, DuplicatesFirstWinsAndWholesaleColumn)
{
    // The second S (stock 9) gives way to the first (stock 3, price 12.75). One wholesale price,
    // the 1 on M, is enough to show the wholesale column.
    VariantsEditorState s({var(u"S"_s, {}, 3, 12.75), var(u"S"_s, {}, 9), var(u"M"_s, {}, 1, 15000, 1)},
            {});
    const QList<FormVariant> out = s.variants();
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].stock, 3);
    EXPECT_EQ(s.row(variantRowKey(u"S"_s, {}))->price(), u"12.75"_s);
    EXPECT_EQ(s.row(variantRowKey(u"M"_s, {}))->price(), u"15,000"_s);
    EXPECT_EQ(out[0].price.perUnit(), 12.75);
    EXPECT_EQ(out[1].price.perUnit(), 15000);
    EXPECT_TRUE(s.showWholesale());
}

TEST(VariantsEditorState, AddValuesSplitsTrimsAndBounds)
{
    VariantsEditorState s({}, {});
    // The empty pieces, the repeated S and the 41-character piece are dropped without failing the
    // call, which returns true because S, M and L were added.
    EXPECT_TRUE(s.addValues(A, u" S , M,, S ,L ,"_s + QString(41, u'x')));
    EXPECT_EQ(s.values(A), (QStringList{u"S"_s, u"M"_s, u"L"_s}));
    // left(1) cuts the text to "S", so nothing new is added and the result is false.
    EXPECT_FALSE(s.addValues(A, u"S, m"_s.left(1))); // S is there already
    EXPECT_TRUE(s.addValues(A, u"m"_s)); // case counts
    EXPECT_EQ(s.active().size(), 4);
}

TEST(VariantsEditorState, RemoveValueKeepsRowsForItsReturn)
{
    VariantsEditorState s({var(u"S"_s, {}, 3), var(u"M"_s, {}, 4, 20000)}, {});
    const VariantsEditorState::Impact impact = s.removalImpact(A, u"M"_s);
    EXPECT_EQ(impact.rows, 1);
    EXPECT_EQ(impact.stock, 4);
    s.removeValue(A, u"M"_s);
    EXPECT_EQ(labels(s.variants()), QStringList{u"S/"_s});
    s.addValues(A, u"M"_s);
    // The removed M row was kept under its key, so adding the value again brings back its stock of
    // 4 and its price.
    const QList<FormVariant> back = s.variants();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].stock, 4);
    EXPECT_EQ(back[1].price.perUnit(), 20000);

    // Axis B: single-axis rows step aside while B has values, and come back after.
    s.setUseB(true);
    s.addValues(B, u"ດຳ"_s);
    EXPECT_EQ(s.variants().size(), 2);
    EXPECT_EQ(s.variants()[0].stock, 0); // (S, ດຳ) is a new row
    EXPECT_TRUE(s.removeValue(B, u"ດຳ"_s)); // the last B value turns group 2 off
    EXPECT_FALSE(s.useB());
    // The size-only S row returns with its own stock of 3, not the 0 of the pair that replaced it
    // for a while.
    EXPECT_EQ(s.variants()[0].stock, 3);
}

TEST(VariantsEditorState, PresetKeepsTypedNameAndAddsMissing)
{
    VariantsEditorState s({}, {});
    s.setName(A, u"ຂະໜາດເສື້ອ"_s);
    s.addValues(A, u"M"_s);
    // The typed name wins over the preset's, and the values are merged: M keeps its first place
    // and the missing sizes follow it.
    const auto r = s.applyPreset(A, 0);
    EXPECT_FALSE(r.nameFilled);
    EXPECT_EQ(s.name(A), u"ຂະໜາດເສື້ອ"_s);
    EXPECT_EQ(s.values(A), (QStringList{u"M"_s, u"S"_s, u"L"_s, u"XL"_s, u"XXL"_s}));
    EXPECT_TRUE(s.applyPreset(B, 3).nameFilled);
    EXPECT_EQ(s.name(B), u"ສີ"_s);
    EXPECT_EQ(variantPresets()[2].values.size(), 24);
}

TEST(VariantsEditorState, BulkFillFilterAndFallback)
{
    VariantsEditorState s({}, {});
    s.addValues(A, u"S,M"_s);
    s.setUseB(true);
    s.addValues(B, u"ດຳ,ຂາວ"_s);
    EXPECT_TRUE(s.grouped());
    EXPECT_FALSE(s.applyBulk().has_value()); // both empty: nothing
    s.bulkStock = u"5"_s;
    s.bulkFilter = u"M"_s;
    // The filter limits the fill to the two M rows, so the total over all four rows is 2 × 5 = 10.
    EXPECT_EQ(s.applyBulk(), 2);
    EXPECT_EQ(s.summaryText(), u"4 ແບບ · ສະຕັອກລວມ 10"_s);
    EXPECT_EQ(s.groupHeadText(u"M"_s), u"M  ·  2 ແບບ · ສະຕັອກ 10"_s);
    EXPECT_EQ(s.rowTitle(variantRowKey(u"M"_s, u"ຂາວ"_s)), u"ຂາວ"_s);

    s.bulkStock.clear();
    s.bulkPrice = u"12.5"_s;
    s.applyBulk();
    EXPECT_EQ(s.row(variantRowKey(u"M"_s, u"ດຳ"_s))->price(), u"12.5"_s);
    s.bulkPrice = u"1000"_s;
    s.applyBulk();
    EXPECT_EQ(s.row(variantRowKey(u"M"_s, u"ດຳ"_s))->price(), u"1,000"_s);

    // The filter's value gone: bulk fills every row rather than none.
    s.removeValue(A, u"M"_s);
    s.bulkPrice.clear();
    s.bulkStock = u"7"_s;
    EXPECT_EQ(s.applyBulk(), 2);
    EXPECT_FALSE(s.grouped()); // one axis-A value: full labels
    EXPECT_EQ(s.rowTitle(variantRowKey(u"S"_s, u"ດຳ"_s)), u"S · ດຳ"_s);
}

TEST(VariantsEditorState, StepsDeletesAndExtras)
{
    VariantsEditorState s({var(u"S"_s, {}), var(QString(), QString(), 2)}, {});
    const QString key = variantRowKey(u"S"_s, {});
    const QString extra = variantRowKey({}, {});
    EXPECT_TRUE(s.isExtra(extra));
    EXPECT_EQ(s.rowTitle(extra), u"—"_s);
    // A fraction does not count as a stock: the text reads as 0, so the step up gives 1 rather
    // than 3.
    s.row(key)->setStock(u"2.5"_s);
    EXPECT_EQ(s.row(key)->stockN(), 0);
    s.stepStock(key, +1);
    EXPECT_EQ(s.row(key)->stock(), u"1"_s);
    s.stepStock(key, -1);
    EXPECT_EQ(s.row(key)->stock(), u"0"_s);

    s.deleteRow(extra); // gone for good
    EXPECT_EQ(s.variants().size(), 1);
    // The extra row has neither size nor colour, so no pair of axis values could bring it back.
    // The S row can return, since S is still a value of axis A.
    EXPECT_EQ(s.restorableCount(), 0);
    s.deleteRow(key);
    EXPECT_EQ(s.restorableCount(), 1);
    s.restoreAll();
    EXPECT_EQ(labels(s.variants()), QStringList{u"S/"_s});
}

TEST(VariantPicker, TapRulesSubLabelsAndGrid)
{
    const QList<ProductVariant> vs = {saleVar(u"M"_s, u"red"_s, 3), saleVar(u"L"_s, u"blue"_s, 0),
            saleVar(u"L"_s, u"red"_s, 0), saleVar(u" XL"_s, u"red"_s, 6),
            saleVar(u"M"_s, u"blue"_s, 0)};
    const ProductVariant m = vs[0];
    // Both L variants are out of stock, so false as the last argument finds none. With true the
    // current colour, red, is kept although L/blue comes first in the list.
    EXPECT_FALSE(variantForTapOnA(vs, u"L"_s, m, false));
    EXPECT_EQ(variantForTapOnA(vs, u"L"_s, m, true)->color, u"red"_s);
    const ProductVariant mBlue = vs[4];
    const auto lNoColour =
            variantForTapOnA({saleVar(u"l"_s, u"green"_s, 0), saleVar(u"L"_s, u"blue"_s, 0)},
                    u"L"_s, saleVar(u"M"_s, u"x"_s, 0), true);
    EXPECT_EQ(lNoColour->color, u"green"_s); // first of L, case ignored
    EXPECT_EQ(variantForTapOnA(vs, u"M"_s, mBlue, false)->color, u"red"_s); // blue is out

    const QList<AxisBChip> chips = axisBChips(vs, m, false);
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].subLabel, u"ເຫຼືອ 3"_s);
    EXPECT_TRUE(chips[0].selected);
    EXPECT_EQ(chips[1].subLabel, u"ໝົດ"_s);
    EXPECT_FALSE(chips[1].enabled);
    EXPECT_EQ(axisBChips(vs, vs[3], false)[0].subLabel, QString()); // stock 6
    // With no variant chosen the chips stay disabled, even though out-of-stock picks are allowed
    // here.
    for (const AxisBChip &c : axisBChips(vs, std::nullopt, true)) {
        EXPECT_FALSE(c.enabled);
        EXPECT_TRUE(c.subLabel.isEmpty());
    }

    // Four cells of 69 take 276 of the 300, leaving 24 for the three gaps. Four columns are kept
    // even at a width of 100.
    EXPECT_EQ(chipGrid(300).columns, 4);
    EXPECT_EQ(chipGrid(300).cellWidth, 69);
    EXPECT_EQ(chipGrid(500).columns, 6);
    EXPECT_EQ(chipGrid(100).columns, 4);
}

TEST(VariantsSummary, CardTexts)
{
    // Three rows are counted although two share the trimmed size S. The stock is 4 and not 4 − 2 =
    // 2, because a negative stock adds nothing, yet 0 and −2 both count as sold out.
    const VariantsSummary s
            = summarizeVariants({var(u"S"_s, {}, 4), var(u" S "_s, {}, 0), var(u"M"_s, {}, -2)});
    EXPECT_EQ(variantsCardTitle(s), u"3 ແບບ"_s);
    EXPECT_EQ(variantsCardStockLine(s), u"ສະຕັອກ 4 · ໝົດ 2 ແບບ"_s);
    EXPECT_EQ(s.valuesA, (QStringList{u"S"_s, u"M"_s}));
    EXPECT_TRUE(s.valuesB.isEmpty());
    EXPECT_EQ(variantsCardTitle(summarizeVariants({})), u"ຍັງບໍ່ມີແບບ"_s);
    EXPECT_EQ(variantsCountLine({var(u"S"_s, {}, 1500), var(u"M"_s, {}, -3)}),
            u"2 ແບບ · ສະຕັອກ 1,500"_s);
}

} // namespace
