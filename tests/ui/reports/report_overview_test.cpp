// The report overview and the period bar offscreen: the tile sets by width and right, the
// chart's bars measured in the grabbed widget and its labels, the payment ring with nothing
// paid, the best sellers, and where the bar puts its side view.

#include "ui/reports/report_overview.h"
#include "ui/reports/report_period_bar.h"

#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace {

// The labels come out in findChildren order, so comparing the list checks the order of the tiles
// as well as the set. Each tile must hold a kpiLabel, because the lookup is used without a null
// check.
QStringList tileLabels(QWidget *overview)
{
    QStringList out;
    for (QWidget *tile : overview->findChildren<QWidget *>(QStringLiteral("kpiTile")))
        out << tile->findChild<QLabel *>(QStringLiteral("kpiLabel"))->text();
    return out;
}

// The figures are picked so that what is derived from them comes out whole: 1,200,000 over 40
// bills averages 30,000, and against 1,000,000 before it is 20% up. Tests add the points, products
// and callbacks they need.
core::ReportData someData()
{
    core::ReportData d;
    d.currencySign = QStringLiteral("₭");
    d.sales = testmoney::kip(1200000);
    d.bills = 40;
    d.cogs = testmoney::kip(400000);
    d.prevSales = testmoney::kip(1000000);
    d.compareLabel = QStringLiteral("ທຽບມື້ວານ");
    return d;
}

// 859 and 860 sit on either side of the wide layout's threshold. The overview is shown before it
// is resized, so each resize event arrives at once and the tiles can be read without running the
// event loop. Tiles of the previous layout must be gone by then, or findChildren would count them
// too.
TEST(ReportOverviewScreen, TilesByWidthAndRight)
{
    for (const bool profit : {false, true}) {
        core::ReportData d = someData();
        d.showProfit = profit;
        ui::ReportOverview overview(d);
        overview.show();
        overview.resize(859, 900);
        EXPECT_FALSE(overview.isWide());
        const QStringList narrow = tileLabels(&overview);
        overview.resize(860, 900);
        EXPECT_TRUE(overview.isWide());
        const QStringList wide = tileLabels(&overview);
        // Without profit both widths give the same three tiles in the same order. With it the
        // narrow layout has four and the wide one six.
        if (!profit) {
            const QStringList bare = {QStringLiteral("ລາຍຈ່າຍ"), QStringLiteral("ສະເລ່ຍ / ບິນ"), QStringLiteral("ຈຳນວນບິນ")};
            EXPECT_EQ(narrow, bare);
            EXPECT_EQ(wide, bare);
        } else {
            EXPECT_EQ(narrow.size(), 4);
            EXPECT_EQ(wide.size(), 6);
        }
    }
}

TEST(ReportOverviewScreen, HeroAmountAndBadge)
{
    ui::ReportOverview overview(someData());
    overview.resize(900, 900);
    overview.show();
    EXPECT_EQ(overview.findChild<QLabel *>(QStringLiteral("report-sales"))->text(), QStringLiteral("1,200,000 ₭"));
    auto *delta = overview.findChild<QWidget *>(QStringLiteral("heroDelta"));
    // (1,200,000 − 1,000,000) / 1,000,000 gives the 20%, and the compareLabel from the data
    // follows it.
    EXPECT_EQ(delta->findChild<QLabel *>(QStringLiteral("deltaText"))->text(), QStringLiteral("20% ທຽບມື້ວານ"));
    EXPECT_TRUE(delta->property("up").toBool());
    EXPECT_EQ(overview.findChild<QLabel *>(QStringLiteral("heroAverage"))->text(), QStringLiteral("ສະເລ່ຍ 30,000/ບິນ"));
}

// Rows, from the bottom of the band up, painted at the middle of slot `i`.
int barHeightAt(const QImage &img, int slotWidth, int i)
{
    const int x = slotWidth * i + slotWidth / 2;
    // The top row of the band stands for the background, so a bar has to end below it: one filling
    // the whole band would match this colour and count as 0. Rows are image pixels, equal to
    // widget rows at a device pixel ratio of 1.
    const QRgb empty = img.pixel(x, 0);
    int h = 0;
    for (int y = ui::ReportChartBars::kBand - 1; y >= 0 && img.pixel(x, y) != empty; --y)
        ++h;
    return h;
}

TEST(ReportOverviewScreen, ChartBarsMeasured)
{
    core::ReportData d = someData();
    // Points that are all zero build no chart at all. One value above zero, as in the second set,
    // is enough to bring it back with all three slots.
    d.chartPoints = {{"a", 0}, {"b", 0}, {"c", 0}};
    {
        ui::ReportOverview overview(d);
        EXPECT_EQ(overview.findChild<QWidget *>(QStringLiteral("reportChart")), nullptr);
    }
    d.chartPoints = {{"a", 0}, {"b", 5000}, {"c", 0}};
    ui::ReportOverview overview(d);
    overview.resize(860, 900);
    overview.show();
    auto *bars = static_cast<ui::ReportChartBars *>(overview.findChild<QWidget *>(QStringLiteral("chartBars")));
    ASSERT_NE(bars, nullptr);
    // 300 pixels over three points makes slots 100 wide, the width barHeightAt is given; slot 1 is
    // then sampled at x = 150.
    bars->resize(300, bars->height());
    const QImage img = bars->grab().toImage();
    // The largest value stands 100 rows high, while a zero keeps a stub of 2 rows.
    EXPECT_EQ(barHeightAt(img, 100, 1), 100);
    EXPECT_EQ(barHeightAt(img, 100, 0), 2);
    EXPECT_EQ(barHeightAt(img, 100, 2), 2);

    std::vector<std::pair<QString, double>> month;
    for (int i = 1; i <= 31; ++i)
        month.emplace_back(QString::number(i), i);
    bars->setPoints(month);
    // These are indexes, not days: 31 points are labelled at every fourth one, so days 1, 5, 9 and
    // on to 29 carry a label. The twelve points below are few enough to be labelled one by one.
    EXPECT_EQ(bars->labelledPoints(), (QList<int>{0, 4, 8, 12, 16, 20, 24, 28}));
    bars->setPoints(std::vector<std::pair<QString, double>>(12, {"x", 1.0}));
    EXPECT_EQ(bars->labelledPoints().size(), 12);
}

TEST(ReportOverviewScreen, NothingPaidAndBestSellers)
{
    core::ReportData d = someData();
    d.cash = testmoney::kip(0);
    d.transfer = testmoney::kip(0);
    // Eight products go in and five rows come out.
    for (int i = 0; i < 8; ++i)
        d.topProducts.append({{"name", QStringLiteral("P%1").arg(i)}, {"qty", 10 - i}, {"rev", 1000}});
    {
        ui::ReportOverview overview(d);
        // Cash and transfer add up to zero, so there is no total to take a share of: the centre
        // shows a dash and both shares stay empty.
        EXPECT_EQ(overview.findChild<QLabel *>(QStringLiteral("payCentre"))->text(), QStringLiteral("–"));
        const auto shares = overview.findChildren<QLabel *>(QStringLiteral("payShare"));
        ASSERT_EQ(shares.size(), 2);
        for (QLabel *s : shares)
            EXPECT_TRUE(s->text().isEmpty());
        EXPECT_EQ(overview.findChildren<QWidget *>(QStringLiteral("topRow")).size(), 5);
        // The button depends on onSeeAll, which is not set yet; the second overview sets it and
        // finds the button.
        EXPECT_EQ(overview.findChild<QWidget *>(QStringLiteral("seeAllTop")), nullptr);
        EXPECT_EQ(overview.findChild<QWidget *>(QStringLiteral("deliveryCard")), nullptr);
        EXPECT_EQ(overview.findChild<QWidget *>(QStringLiteral("outstandingCard")), nullptr);
    }
    d.topProducts = {QVariantMap{{"name", "One"}, {"qty", 3}, {"rev", 90}}};
    int seen = 0;
    d.onSeeAll = [&seen] { ++seen; };
    d.outstanding = testmoney::kip(50000);
    ui::ReportOverview overview(d);
    const auto bars = overview.findChildren<QWidget *>(QStringLiteral("topBar"));
    ASSERT_EQ(bars.size(), 1);
    // A lone product is also the largest, so its bar is full.
    EXPECT_EQ(bars[0]->property("fill").toDouble(), 1.0);
    overview.findChild<QPushButton *>(QStringLiteral("seeAllTop"))->click();
    EXPECT_EQ(seen, 1);
    EXPECT_NE(overview.findChild<QWidget *>(QStringLiteral("outstandingCard")), nullptr);
}

TEST(ReportPeriodBarScreen, ChipsCallBackAndSideViewPlaced)
{
    QStringList calls;
    int customs = 0;
    // Made without a parent: the bar takes it into its own widget tree, which mapTo(&bar) below
    // relies on.
    auto *side = new QWidget;
    ui::ReportPeriodBar bar(QStringLiteral("7d"), QString(), [&calls](const QString &k) { calls << k; },
            [&customs] { ++customs; }, side);
    bar.resize(699, 200);
    bar.show();
    // Lets the layout place the children before their positions are read; the same is done after
    // the resize to 700, the first width that puts the side view beside the chips.
    QApplication::processEvents();
    auto *seven = bar.findChild<QPushButton *>(QStringLiteral("period7d"));
    EXPECT_TRUE(seven->isChecked());
    seven->click(); // the chosen chip calls back too
    bar.findChild<QPushButton *>(QStringLiteral("periodMonth"))->click();
    EXPECT_EQ(calls, (QStringList{"7d", "Month"}));
    // A click only calls back. The checked chip is still the period given to the constructor,
    // although the month chip was clicked last.
    EXPECT_TRUE(seven->isChecked());
    auto *custom = bar.findChild<QPushButton *>(QStringLiteral("periodCustom"));
    EXPECT_EQ(custom->text(), QStringLiteral("ກຳນົດເອງ"));
    EXPECT_FALSE(custom->isChecked());
    custom->click();
    EXPECT_EQ(customs, 1);
    const QWidget *chips = seven->parentWidget();
    EXPECT_GT(side->mapTo(&bar, QPoint()).y(), chips->mapTo(&bar, QPoint()).y() + 20); // under
    bar.resize(700, 200);
    QApplication::processEvents();
    EXPECT_EQ(side->width(), 240);
    EXPECT_GT(side->mapTo(&bar, QPoint()).x(), 400); // beside

    // Empty callbacks and no side view are accepted. With the same empty second argument the
    // unchosen chip above showed its own caption, while the chosen one here shows no text.
    ui::ReportPeriodBar customBar(QStringLiteral("Custom"), QString(), {}, {});
    auto *chosen = customBar.findChild<QPushButton *>(QStringLiteral("periodCustom"));
    EXPECT_TRUE(chosen->isChecked());
    EXPECT_TRUE(chosen->text().isEmpty());
}

} // namespace
