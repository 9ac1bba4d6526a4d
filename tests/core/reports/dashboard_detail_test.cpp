/*
 * Checks how the dashboard turns loaded figures into a chart and into one total, and how a stored
 * bill gives its starting cash. chartData takes the figures, the range and today, and picks hours,
 * days or months by the range's length; the calls here pass a fixed today, so the clock plays no
 * part. detailFor first compares two period keys and then adds up the branches asked for. An
 * absent result means not loaded, while zero figures mean loaded and empty.
 */
#include "core/reports/dashboard_detail.h"

#include "core/reports/bill_rules.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using core::DayRange;
using core::DetailFigures;
using testmoney::kip;
namespace dash = core::dashboard;

namespace {

QStringList labels(const dash::ChartSeries &c)
{
    QStringList out;
    for (const auto &[label, value] : c.points)
        out << label;
    return out;
}

DetailFigures withHours(std::initializer_list<int> hours)
{
    DetailFigures d;
    for (const int h : hours)
        d.hour[h] = kip(100);
    return d;
}

} // namespace

TEST(DashboardChart, HourlyWindowIsAtLeastEightHours)
{
    const DayRange oneDay{{2025, 3, 15}, {2025, 3, 15}};
    struct Case
    {
        std::initializer_list<int> hours;
        int lo, hi;
    };
    // A window shorter than eight hours is widened within the day: hour 10 becomes 6 to 13, and
    // hours 22 and 23 reach back to 16 because nothing lies past 23. Hours 3 to 20 already span
    // more and stay as they are.
    const Case cases[] = {{{22, 23}, 16, 23}, {{0, 1}, 0, 7}, {{10}, 6, 13}, {{3, 20}, 3, 20}};
    for (const Case &c : cases) {
        const dash::ChartSeries s = dash::chartData(withHours(c.hours), oneDay, {2025, 3, 15});
        EXPECT_EQ(s.title, QStringLiteral("ຂາຍຕາມຊົ່ວໂມງ"));
        ASSERT_FALSE(s.points.empty());
        EXPECT_EQ(s.points.front().first, QString::number(c.lo));
        EXPECT_EQ(s.points.back().first, QString::number(c.hi));
        EXPECT_EQ(int(s.points.size()), c.hi - c.lo + 1);
    }
    EXPECT_TRUE(dash::chartData(DetailFigures(), oneDay, {2025, 3, 15}).points.empty());
    const dash::ChartSeries none = dash::chartData(std::nullopt, oneDay, {2025, 3, 15});
    EXPECT_EQ(none.title, QStringLiteral("ຍອດຂາຍ"));
    EXPECT_TRUE(none.points.empty());
}

TEST(DashboardChart, DailyUpToTodayThenMonthly)
{
    DetailFigures d;
    d.day[20250305] = kip(70);
    const dash::ChartSeries march = dash::chartData(d, DayRange{{2025, 3, 1}, {2025, 3, 31}}, {2025, 3, 15});
    EXPECT_EQ(march.title, QStringLiteral("ຂາຍລາຍວັນ"));
    // The range runs to the 31st but the bars stop at today, the 15th. Day keys are the digits of
    // year, month and day, so 20250305 lands on the fifth bar.
    EXPECT_EQ(labels(march).size(), 15);
    EXPECT_EQ(labels(march).front(), QStringLiteral("1/3"));
    EXPECT_EQ(labels(march).back(), QStringLiteral("15/3"));
    EXPECT_DOUBLE_EQ(march.points[4].second, 70);

    const QDate start(2025, 1, 1);
    // Adding 61 days makes 62 with both ends counted, the longest range still drawn by day; one
    // more day turns it monthly.
    EXPECT_EQ(dash::chartData(d, DayRange{start, start.addDays(61)}, {2026, 1, 1}).title,
            QStringLiteral("ຂາຍລາຍວັນ"));
    EXPECT_EQ(dash::chartData(d, DayRange{start, start.addDays(62)}, {2026, 1, 1}).title,
            QStringLiteral("ຂາຍລາຍເດືອນ"));

    DetailFigures y;
    y.day[20260110] = kip(5);
    y.day[20260320] = kip(7);
    const dash::ChartSeries year = dash::chartData(y, DayRange{{2026, 1, 1}, {2026, 12, 31}}, {2026, 3, 15});
    // February has no sales yet keeps its place, and months after today's are left off. The 20th
    // lies past today but still counts in March's bar.
    EXPECT_EQ(labels(year), (QStringList{QStringLiteral("1/26"), QStringLiteral("2/26"), QStringLiteral("3/26")}));
    EXPECT_DOUBLE_EQ(year.points[2].second, 7);
}

TEST(DashboardDetail, MergesTheFilteredBranches)
{
    DetailFigures a;
    a.sales = kip(100);
    a.bills = 2;
    a.qty[QStringLiteral("Tea")] = 3;
    a.tbl[QStringLiteral("A1")] = {1, kip(50)};
    a.hour[9] = kip(100);
    DetailFigures b;
    b.sales = kip(40);
    b.bills = 1;
    b.qty[QStringLiteral("Tea")] = 1;
    b.tbl[QStringLiteral("A1")] = {1, kip(40)};
    const core::DetailByBranch loaded = {{QString(), a}, {QStringLiteral("B1"), b}};

    EXPECT_FALSE(dash::detailFor(loaded, QStringLiteral("1-2"), QStringLiteral("3-4"), std::nullopt));
    const auto all = dash::detailFor(loaded, QStringLiteral("1-2"), QStringLiteral("1-2"), std::nullopt);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->sales, kip(140));
    EXPECT_EQ(all->bills, 3);
    EXPECT_EQ(*all->qty.find(QStringLiteral("Tea")), 4);
    EXPECT_EQ(all->tbl.find(QStringLiteral("A1"))->sales, kip(90));
    EXPECT_EQ(all->tbl.find(QStringLiteral("A1"))->bills, 2);
    const auto other = dash::detailFor(loaded, QStringLiteral("1-2"), QStringLiteral("1-2"), QStringLiteral("B9"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->bills, 0);
}

// The payment dialog of a stored bill starts from the cash the bill kept.
TEST(BillRules, StartCashIsWhatTheSplitKeptInCash)
{
    // In the first case 100,000 was handed over for a bill of 95,000, so the 5,000 change comes
    // out of the cash part: 50,000 - 5,000 = 45,000.
    const struct
    {
        const char *name;
        const char *method;
        std::optional<base::Json> split;
        qint64 expected;
    } cases[] = {
            {"change out of cash", "Split", base::Json{{"Cash", 50000}, {"Transfer", 50000}}, 45000},
            {"exact split", "Split", base::Json{{"Cash", 30000}, {"Transfer", 65000}}, 30000},
            {"no split", "Cash", std::nullopt, 95000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        core::Order o;
        o.paymentMethod = QString::fromUtf8(c.method);
        o.finalAmount = testmoney::kip(95000);
        o.splitPayments = c.split;
        EXPECT_EQ(core::bill::startCash(o), testmoney::kip(c.expected));
    }
}
