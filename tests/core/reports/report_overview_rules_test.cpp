// The overview's derived figures: percent changes and their badges, compact amounts, the tile
// sets by width and right, the chart's bars and labels, the payment shares, best-seller bars.

#include "core/reports/report_overview_rules.h"

#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

using namespace core::overview;

// One badge case: previous and current go through pctChange and the result through deltaBadge.
// Where shown is false the up, tone and text values are fillers that no check reads.
struct BadgeCase
{
    const char *name;
    std::optional<double> previous;
    double current;
    bool invert;
    bool onHero;
    bool shown;
    bool up;
    DeltaTone tone;
    const char *text;
};

// The change is divided by the previous figure's magnitude, so -200 to -100 is a rise of 50%. A
// previous 0.4 counts as none because it rounds to 0. Below 10% one decimal is kept, decided
// before rounding: 9.96 reads 10.0%, while 12.5 reads 13%. A fall shows its size without a sign,
// as in 150%.
const BadgeCase badgeCases[] = {
        {"NoPrevious", std::nullopt, 100, false, false, false, true, DeltaTone::Good, ""},
        {"PreviousZero", 0.0, 100, false, true, false, true, DeltaTone::OnHero, ""},
        {"PreviousBelowHalf", 0.4, 100, false, true, false, true, DeltaTone::OnHero, ""},
        {"MagnitudeDivides", -200.0, -100, false, false, true, true, DeltaTone::Good, "50%"},
        {"ExpensesRiseRed", 100.0, 120, true, false, true, true, DeltaTone::Bad, "20%"},
        {"HeroWhite", 100.0, 120, false, true, true, true, DeltaTone::OnHero, "20% ທຽບມື້ວານ"},
        {"OneDecimal", 100.0, 104.44, false, false, true, true, DeltaTone::Good, "4.4%"},
        {"RoundsToTen", 100.0, 109.96, false, false, true, true, DeltaTone::Good, "10.0%"},
        {"WholeHalfAway", 100.0, 112.5, false, false, true, true, DeltaTone::Good, "13%"},
        {"FallRed", 100.0, -50, false, false, true, false, DeltaTone::Bad, "150%"},
        {"NoChangeIsUp", 100.0, 100, false, false, true, true, DeltaTone::Good, "0.0%"},
};

class OverviewBadge : public testing::TestWithParam<BadgeCase>
{};

TEST_P(OverviewBadge, ReadsAsTheChange)
{
    const BadgeCase &c = GetParam();
    const auto badge = deltaBadge(pctChange(c.previous, c.current), c.invert, c.onHero,
            c.onHero ? QStringLiteral(" ທຽບມື້ວານ") : QString());
    ASSERT_EQ(badge.has_value(), c.shown);
    if (!badge)
        return;
    EXPECT_EQ(badge->up, c.up);
    EXPECT_EQ(badge->tone, c.tone);
    EXPECT_EQ(badge->text, QString::fromUtf8(c.text));
}

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, OverviewBadge, testing::ValuesIn(badgeCases),
        [](const testing::TestParamInfo<BadgeCase> &i) { return std::string(i.param.name); });

TEST(OverviewShortAmount, CompactForms)
{
    // The unit is picked before rounding, which is why 9,999,999 reads 10.0M. Millions and
    // billions keep a decimal below ten units, thousands have none, and halves go away from zero:
    // -1.5 becomes -2K.
    const std::pair<double, const char *> cases[] = {{1250000, "1.3M"}, {25000000, "25M"}, {1234, "1K"},
            {999, "999"}, {0, "0"}, {2.5e9, "2.5B"}, {12e9, "12B"}, {-1500, "-2K"}, {9999999, "10.0M"}};
    for (const auto &[x, text] : cases)
        EXPECT_EQ(shortAmount(x), QString::fromLatin1(text)) << x;
}

QStringList labelsOf(const QList<KpiTile> &tiles)
{
    QStringList out;
    for (const KpiTile &t : tiles)
        out << t.label;
    return out;
}

TEST(OverviewTiles, SetsByWidthAndRight)
{
    core::ReportData d;
    d.sales = testmoney::kip(1000);
    d.cogs = testmoney::kip(125);
    d.bills = 4;
    const QStringList bare = {QStringLiteral("ລາຍຈ່າຍ"), QStringLiteral("ສະເລ່ຍ / ບິນ"), QStringLiteral("ຈຳນວນບິນ")};
    // Without the profit right both widths give the same three tiles. The width matters once
    // showProfit is set: four tiles at 2 and six at 3.
    EXPECT_EQ(labelsOf(kpiTiles(d, 2)), bare);
    EXPECT_EQ(labelsOf(kpiTiles(d, 3)), bare);
    d.showProfit = true;
    EXPECT_EQ(kpiTiles(d, 2).size(), 4);
    const QList<KpiTile> wide = kpiTiles(d, 3);
    ASSERT_EQ(wide.size(), 6);
    // Each caption rounds its own half up, so 13% and 88% add up to 101.
    EXPECT_EQ(wide[1].caption, QStringLiteral("13% ຂອງຍອດ")); // 12.5 half away
    EXPECT_EQ(wide[4].caption, QStringLiteral("ມາຣ໌ຈິ້ນ 88%")); // 87.5
    EXPECT_EQ(wide[0].tone, KpiTone::Green);
    d.expenses = testmoney::kip(2000);
    EXPECT_EQ(kpiTiles(d, 3)[0].tone, KpiTone::Red);
    d.sales = testmoney::kip(0);
    EXPECT_FALSE(kpiTiles(d, 3)[1].caption.has_value());
    EXPECT_DOUBLE_EQ(kpiTileWidth(860, 3), 280);
}

TEST(OverviewTiles, AverageBadgeNeedsAPreviousAverage)
{
    core::ReportData d; // no bills now
    const auto averageTile = [&d] { return kpiTiles(d, 2)[1]; };
    EXPECT_EQ(averageTile().value, 0);
    EXPECT_FALSE(averageTile().delta.has_value());
    // The previous average is judged as shown: 1 / 4 rounds to 0 and gives no badge, while 1 / 2
    // rounds to 1 and the drop to 0 reads 100%.
    d.prevSales = testmoney::kip(1);
    d.prevBills = 4; // previous average 0.25, shown as 0
    EXPECT_FALSE(averageTile().delta.has_value());
    d.prevBills = 2; // 0.5, shown as 1
    const auto badge = deltaBadge(averageTile().delta, averageTile().invert, false);
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->up);
    EXPECT_EQ(badge->tone, DeltaTone::Bad);
    EXPECT_EQ(badge->text, QStringLiteral("100%"));
    d.prevBills = 0;
    EXPECT_FALSE(averageTile().delta.has_value());
}

TEST(OverviewChart, BarsPeakAndLabels)
{
    std::vector<std::pair<QString, double>> points = {{"a", 0}, {"b", 500}, {"c", 0}};
    // Heights are percents of the peak with a floor of 2, so an empty slot still has a stub.
    ChartLayout c = chartLayout(points);
    EXPECT_TRUE(c.shown);
    EXPECT_EQ(c.peak, 1);
    EXPECT_EQ(c.heights, (std::vector<double>{2, 100, 2}));
    EXPECT_EQ(c.gap, 2);

    points = {{"a", 300}, {"b", 100}, {"c", 300}};
    c = chartLayout(points);
    EXPECT_EQ(c.peak, 0); // the first at max
    EXPECT_NEAR(c.heights[1], 100.0 / 3, 1e-9);

    c = chartLayout({{"a", 0}, {"b", 0}});
    EXPECT_FALSE(c.shown);
    EXPECT_EQ(c.heights, (std::vector<double>{2, 2}));

    // Twelve bars get a label each, thirteen one for every second bar, and 31 one for every
    // fourth, which leaves 8.
    EXPECT_EQ(chartLabelStep(31), 4);
    EXPECT_EQ(chartLabelStep(12), 1);
    EXPECT_EQ(chartLabelStep(13), 2);
    EXPECT_EQ(chartLayout(std::vector<std::pair<QString, double>>(25, {"x", 1.0})).gap, 0.6);
}

TEST(OverviewPay, SharesAndCentre)
{
    const auto kip = [](qint64 n) { return base::Money::ofUnits(n, QStringLiteral("LAK")); };
    // With nothing taken in there is no share to work out: the centre holds a dash and the share
    // is absent, not 0%.
    PayFigures f = payFigures(kip(0), kip(0), kip(0));
    ASSERT_EQ(f.channels.size(), 2u);
    EXPECT_EQ(f.centre, QStringLiteral("–"));
    EXPECT_FALSE(f.channels[0].sharePct.has_value());

    // The third channel is there because its amount is above zero; the centre shows the first
    // one's share, 250 of 1,000.
    f = payFigures(kip(250), kip(500), kip(250));
    ASSERT_EQ(f.channels.size(), 3u);
    EXPECT_EQ(f.centre, QStringLiteral("25%"));
    EXPECT_EQ(f.channels[1].sharePct, 50);
    EXPECT_EQ(f.total, kip(1000));
    f = payFigures(kip(1), kip(1), kip(0)); // 50 each, no credit row
    EXPECT_EQ(f.channels.size(), 2u);
    EXPECT_EQ(f.centre, QStringLiteral("50%"));
}

TEST(OverviewTop, BarFillHeld)
{
    // The fill is held between 0 and 1, and a zero maximum gives 0 in place of a division.
    EXPECT_EQ(topBarFill(5, 10), 0.5);
    EXPECT_EQ(topBarFill(20, 10), 1.0);
    EXPECT_EQ(topBarFill(-3, 10), 0.0);
    EXPECT_EQ(topBarFill(3, 0), 0.0);
}

} // namespace
