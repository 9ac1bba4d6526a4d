/*
 * Checks the report's preset ranges and the dashboard's comparison periods, with their labels and
 * figures. The range calls get a fixed now, so month ends and leap years can be tried on any day.
 * prevRange turns a preset, its range and now into the millisecond bounds of the period before,
 * which days reads back as dates. prevFor yields the figures loaded for such a period, summed over
 * branches, provided the two period keys agree.
 */
#include "core/common/report_range.h"
#include "core/reports/dashboard_period.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using core::DayRange;
using core::ReportRange;
namespace dash = core::dashboard;

namespace {

QDateTime at(int y, int m, int d, int h = 10)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// An end is the last millisecond of its day, so its date is the last day covered; an end at the
// next midnight would read one day late.
std::pair<QDate, QDate> days(std::pair<qint64, qint64> ms)
{
    return {QDateTime::fromMSecsSinceEpoch(ms.first).date(),
            QDateTime::fromMSecsSinceEpoch(ms.second).date()};
}

} // namespace

TEST(ReportRange, PresetsAtTenOnFifteenthOfMarch)
{
    for (const int year : {2025, 2024}) { // 2024 is a leap year
        SCOPED_TRACE(year);
        const QList<ReportRange> p = ReportRange::presets(at(year, 3, 15));
        ASSERT_EQ(p.size(), 5);
        // Thirty days count today, so the start lies 29 days back: 14 February, or 15 February in
        // the leap year.
        const QDate from[] = {{year, 3, 15}, {year, 3, 14}, {year, 3, 9},
                {year, 2, year == 2024 ? 15 : 14}, {year, 3, 1}};
        const QDate to[] = {{year, 3, 15}, {year, 3, 14}, {year, 3, 15}, {year, 3, 15}, {year, 3, 15}};
        const char *labels[] = {"ມື້ນີ້", "ມື້ວານ", "7 ວັນ", "30 ວັນ", "ເດືອນນີ້"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(p[i].start(), QDateTime(from[i], QTime(0, 0))) << i;
            EXPECT_EQ(p[i].end(), QDateTime(to[i], QTime(23, 59, 59, 999))) << i;
            EXPECT_EQ(p[i].label(), QString::fromUtf8(labels[i]));
        }
    }
    // A custom range keeps a reversed order.
    const ReportRange c = ReportRange::custom(at(2025, 3, 12, 17), at(2025, 3, 10, 8), {});
    EXPECT_EQ(c.start(), QDateTime(QDate(2025, 3, 12), QTime(0, 0)));
    EXPECT_EQ(c.end(), QDateTime(QDate(2025, 3, 10), QTime(23, 59, 59, 999)));
}

TEST(DashboardPeriod, ComparisonPeriods)
{
    struct Case
    {
        const char *preset;
        QDateTime now;
        std::optional<DayRange> range;
        QDate first, last;
    };
    // Month and Year work from now and stop at the same point of the earlier period: 31 March is
    // cut to the last of February, while 29 February 2024 runs on to 1 March 2023. Ranges step
    // back by their own length: the three days from the 10th give the 7th to the 9th.
    const Case cases[] = {
            {"Today", at(2025, 3, 1), DayRange{{2025, 3, 1}, {2025, 3, 1}}, {2025, 2, 28}, {2025, 2, 28}},
            {"Today", at(2024, 3, 1), DayRange{{2024, 3, 1}, {2024, 3, 1}}, {2024, 2, 29}, {2024, 2, 29}},
            {"Yesterday", at(2025, 3, 1), DayRange{{2025, 2, 28}, {2025, 2, 28}}, {2025, 2, 27},
                    {2025, 2, 27}},
            {"Month", at(2025, 3, 31), std::nullopt, {2025, 2, 1}, {2025, 2, 28}},
            {"Month", at(2024, 3, 31), std::nullopt, {2024, 2, 1}, {2024, 2, 29}},
            {"Month", at(2025, 1, 15), std::nullopt, {2024, 12, 1}, {2024, 12, 15}},
            {"Year", at(2024, 2, 29), std::nullopt, {2023, 1, 1}, {2023, 3, 1}},
            {"Custom", at(2025, 3, 20), DayRange{{2025, 3, 10}, {2025, 3, 12}}, {2025, 3, 7},
                    {2025, 3, 9}},
            {"7d", at(2025, 3, 15), dash::presetRange(QStringLiteral("7d"), at(2025, 3, 15)),
                    {2025, 3, 2}, {2025, 3, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + c.now.toString().toStdString());
        const auto [first, last] = days(dash::prevRange(QString::fromLatin1(c.preset), c.range, c.now));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    const auto ms = dash::prevRange(QStringLiteral("Today"), DayRange{{2025, 3, 1}, {2025, 3, 1}}, at(2025, 3, 1));
    EXPECT_EQ(ms.second - ms.first, 86400000 - 1);
}

TEST(DashboardPeriod, LabelsAndStaleComparison)
{
    EXPECT_EQ(dash::periodLabelOf(QStringLiteral("7d"), {}), QStringLiteral(" 7 ມື້"));
    EXPECT_EQ(dash::periodLabelOf(QStringLiteral("Custom"), DayRange{{2025, 4, 1}, {2025, 4, 5}}),
            QStringLiteral(" 01/04 – 05/04"));
    // A custom period with no range has no dates to show, so its label is empty.
    EXPECT_EQ(dash::periodLabelOf(QStringLiteral("Custom"), std::nullopt), QString());
    EXPECT_EQ(dash::compareLabelOf(QStringLiteral("Other")), QStringLiteral("ທຽບຊ່ວງກ່ອນ"));

    using testmoney::kip;
    const dash::PrevByBranch loaded = {{QString(), {kip(100), 2, kip(30)}},
            {QStringLiteral("B1"), {kip(50), 1, kip(10)}}};
    // Differing period keys mean the loaded figures belong to another period, so they are
    // withheld. B9 below has matching keys but no entry, and gets zeros.
    EXPECT_FALSE(dash::prevFor(loaded, QStringLiteral("1-2"), QStringLiteral("3-4"), std::nullopt));
    EXPECT_FALSE(dash::prevFor(std::nullopt, QStringLiteral("1-2"), QStringLiteral("1-2"), std::nullopt));
    const auto all = dash::prevFor(loaded, QStringLiteral("1-2"), QStringLiteral("1-2"), std::nullopt);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->sales, kip(150));
    EXPECT_EQ(all->cogs, kip(40));
    EXPECT_DOUBLE_EQ(all->bills, 3);
    const auto none = dash::prevFor(loaded, QStringLiteral("1-2"), QStringLiteral("1-2"), QStringLiteral("B9"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->sales, kip(0));
}
