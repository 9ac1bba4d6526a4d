// The staff-sales period strip driven offscreen: chips chosen by label, and a custom period
// picked through the date-range picker.

#include "base/clock.h"
#include "ui/kit/dialogs/date_range_picker.h"
#include "ui/reports/dashboard_range_pick.h"
#include "ui/reports/report_range_bar.h"
#include "ui/kit/pages/root_window.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QPushButton>

namespace {

class ReportRangeBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ui::RootWindow::Options o;
        o.home = [] { return new QWidget; };
        root = std::make_unique<ui::RootWindow>(clock, std::move(o));
        root->resize(800, 600);
        root->show();
    }
    void TearDown() override
    {
        bar.reset();
        root.reset();
        testsupport::spin();
    }
    template<typename T = QPushButton>
    T *find(const char *key)
    {
        return root->findChild<T *>(QString::fromLatin1(key));
    }
    bool chosen(const char *key) { return bar->findChild<QPushButton *>(QString::fromLatin1(key))->isChecked(); }

    // 10:00 on 15 March 2025 in Vientiane.
    base::ManualClock clock{QDateTime(QDate(2025, 3, 15), QTime(10, 0)).toMSecsSinceEpoch()};
    std::unique_ptr<ui::RootWindow> root;
    std::unique_ptr<ui::ReportRangeBar> bar;
};

TEST_F(ReportRangeBarTest, ChipsByLabelAndACustomPeriod)
{
    bar = std::make_unique<ui::ReportRangeBar>(clock, core::ReportRange::today(clock.nowLocal()));
    bar->setParent(root.get(), Qt::Window); // its pickers open in the root window
    bar->show();
    EXPECT_EQ(bar->height(), 52);
    EXPECT_TRUE(chosen("rangePreset0"));
    EXPECT_FALSE(chosen("rangeCustom"));

    // After midnight the same preset stays chosen: it is told by its label.
    clock.setNowMs(clock.nowMs() + 16 * 3600 * 1000);
    bar->findChild<QPushButton *>(QStringLiteral("rangePreset2"))->click();
    EXPECT_TRUE(chosen("rangePreset2"));
    EXPECT_FALSE(chosen("rangePreset0"));
    EXPECT_EQ(bar->range().label(), QStringLiteral("7 ວັນ"));

    bar->findChild<QPushButton *>(QStringLiteral("rangeCustom"))->click();
    testsupport::spin();
    auto *from = find<QDateEdit>("dateRangeFrom");
    auto *to = find<QDateEdit>("dateRangeTo");
    ASSERT_TRUE(from && to);
    // Started at the range, its end no later than now; nothing before 2023 or after today.
    EXPECT_EQ(to->date(), QDate(2025, 3, 16));
    EXPECT_EQ(from->minimumDate(), QDate(2023, 1, 1));
    EXPECT_EQ(to->maximumDate(), QDate(2025, 3, 16));
    from->setDate(QDate(2025, 3, 1));
    to->setDate(QDate(2025, 3, 5));
    find("dateRangeOk")->click();
    testsupport::spin();
    EXPECT_EQ(bar->range().label(), QStringLiteral("01/03–05/03"));
    EXPECT_EQ(bar->range().start(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    EXPECT_EQ(bar->range().end(), QDateTime(QDate(2025, 3, 5), QTime(23, 59, 59, 999)));
    EXPECT_TRUE(chosen("rangeCustom"));
    EXPECT_EQ(bar->findChild<QPushButton *>(QStringLiteral("rangeCustom"))->text(), QStringLiteral("01/03–05/03"));
    EXPECT_FALSE(chosen("rangePreset2"));
}

TEST_F(ReportRangeBarTest, CustomLabelAndCancelledPickers)
{
    EXPECT_EQ(ui::ReportRangeBar::customRange(QDate(2025, 4, 1), QDate(2025, 4, 5)).label(),
            QStringLiteral("01/04–05/04"));

    bool picked = false;
    QWidget host(root.get()); // the picker opens in the window of the page asking
    ui::pickDashboardRange(&host, core::DayRange{{2025, 3, 10}, {2025, 3, 12}},
            [&](core::DayRange) { picked = true; });
    testsupport::spin();
    auto *from = find<QDateEdit>("dateRangeFrom");
    ASSERT_TRUE(from);
    EXPECT_EQ(from->date(), QDate(2025, 3, 10));
    EXPECT_EQ(from->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(from->maximumDate(), QDate(2030, 1, 1));
    find("dateRangeCancel")->click();
    testsupport::spin();
    EXPECT_FALSE(picked);
}

} // namespace
