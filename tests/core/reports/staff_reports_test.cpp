// The staff-sales cards and the commission totals made from rows as the store gives them.

#include "core/common/report_range.h"
#include "core/reports/commission_report.h"
#include "core/reports/staff_sales.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using base::Json;
using testmoney::kip;

// Passed as the currency argument of both builders. The displayed unit word is a separate argument
// of build, so the code and the wording can vary independently.
const QString kStaffKip = QStringLiteral("LAK");

// Makes one summed row per cashier with the keys the cards read. The average is guarded because a
// cashier with only voided bills has 0 bills; otherwise 9120 over 3 bills gives 3040.
Json cashierRow(const char *key, const char *name, int bills, double sales, double discount = 0,
        int voided = 0, double voidedAmount = 0)
{
    return {{"cashier", key}, {"name", name}, {"bills", bills}, {"sales", sales},
            {"discount", discount}, {"voided", voided}, {"voidedAmount", voidedAmount},
            {"avgBill", bills > 0 ? sales / bills : 0.0}};
}

// A share under 10% is shown with one decimal and from 10% up as a whole number, while exactly 0
// is plain "0%". The choice is made on the unrounded share: 0.0999 is still under the limit, so
// 9.99 becomes "10.0%", whereas 0.1 gives "10%".
TEST(StaffSales, ShareTexts)
{
    const std::pair<double, const char *> cases[] = {
            {0, "0%"}, {0.05, "5.0%"}, {0.0999, "10.0%"}, {0.1, "10%"}, {0.456, "46%"}, {1, "100%"}};
    for (const auto &[share, text] : cases)
        EXPECT_EQ(core::staffShareText(share), QString::fromUtf8(text)) << share;
}

// The name is trimmed first. If it is blank, the text after "name:" in the key is trimmed and
// used. An "id:" key is never shown as a name, so "id:u9" without a name ends at the unnamed
// label, as does an empty "name:" key.
TEST(StaffSales, NamesFallBackToTheKeyThenToUnnamed)
{
    const std::pair<Json, const char *> cases[] = {
            {Json{{"cashier", "id:u1"}, {"name", "  Ann "}}, "Ann"},
            {Json{{"cashier", "name: Bo "}, {"name", ""}}, "Bo"},
            {Json{{"cashier", "name:"}, {"name", " "}}, "ບໍ່ລະບຸຊື່"},
            {Json{{"cashier", "id:u9"}}, "ບໍ່ລະບຸຊື່"},
    };
    for (const auto &[row, name] : cases)
        EXPECT_EQ(core::staffCashierName(row), QString::fromUtf8(name)) << row.dump();
}

TEST(StaffSales, CardsSharesPillsAndBestSellers)
{
    // The sales add up to 9120 + 10880 = 20,000, so Ann's share is 9120 / 20,000 = 0.456. Noy has
    // no paid bills but two voided ones, which keeps a card for her and counts her among the 3
    // people without adding to the 4 bills.
    const std::vector<Json> rows{cashierRow("id:u1", "Ann", 3, 9120, 500.4),
            cashierRow("name:Bo", "", 1, 10880), cashierRow("id:u3", "Noy", 0, 0, 0, 2, 3000)};
    // Ann has four items so that one must be left out. Every revenue is 1, so the revenue cannot
    // explain the order in which they are listed.
    const std::vector<Json> items{
            {{"cashier", "id:u1"}, {"name", "Tea"}, {"qty", 2.5}, {"revenue", 1}},
            {{"cashier", "id:u1"}, {"name", "Cake"}, {"qty", 2}, {"revenue", 1}},
            {{"cashier", "id:u1"}, {"name", "Soup"}, {"qty", 1}, {"revenue", 1}},
            {{"cashier", "id:u1"}, {"name", "Rice"}, {"qty", 1}, {"revenue", 1}},
            {{"cashier", "name:Bo"}, {"name", "Tea"}, {"qty", 1}, {"revenue", 1}}};
    const auto view = core::StaffSalesView::build(rows, items, QStringLiteral("ມື້ນີ້"), kStaffKip, QStringLiteral("ກີບ"));
    EXPECT_FALSE(view.empty);
    EXPECT_EQ(view.headline, QStringLiteral("ຍອດຂາຍ ມື້ນີ້"));
    EXPECT_EQ(view.totalText, QStringLiteral("20,000 ກີບ"));
    EXPECT_EQ(view.countsText, QStringLiteral("3 ຄົນ · 4 ບິນ"));
    // One key of the "name:" kind among the rows is enough to set this; the rows of the next test
    // have only "id:" keys and leave it false.
    EXPECT_TRUE(view.groupedByName);
    ASSERT_EQ(view.cards.size(), 3u);
    const auto &ann = view.cards[0];
    EXPECT_EQ(ann.billsLine, QStringLiteral("3 ບິນ · ສະເລ່ຍ 3,040"));
    EXPECT_EQ(ann.shareText, QStringLiteral("46%"));
    EXPECT_DOUBLE_EQ(ann.bar, 0.456);
    // The discount of 500.4 is rounded to whole kip for the pill.
    EXPECT_EQ(ann.discountPill, QStringLiteral("ສ່ວນຫຼຸດ 500"));
    // A count of zero leaves a pill empty instead of showing a zero, so the card can tell from the
    // text whether there is something to show.
    EXPECT_TRUE(ann.voidedPill.isEmpty());
    // A half goes away from zero; only the first three rows.
    EXPECT_EQ(ann.bestSellers, QStringLiteral("ຂາຍດີ: Tea ×3 · Cake ×2 · Soup ×1"));
    EXPECT_EQ(view.cards[1].name, QStringLiteral("Bo"));
    EXPECT_EQ(view.cards[1].bestSellers, QStringLiteral("ຂາຍດີ: Tea ×1"));
    const auto &noy = view.cards[2];
    EXPECT_EQ(noy.shareText, QStringLiteral("0%"));
    EXPECT_EQ(noy.voidedPill, QStringLiteral("ຍົກເລີກ 2 ບິນ (3,000)"));
    EXPECT_TRUE(noy.bestSellers.isEmpty());
    EXPECT_NE(view.cards[0].badge, view.cards[2].badge);
}

// With no sales the total is 0, and a share divided by it would not be a number. Text and bar must
// both come out as zero. Such cards still exist, which is different from having no rows, where the
// view is empty and offers a message instead.
TEST(StaffSales, OnlyVoidedBillsShareNothingAndNoRowsIsEmpty)
{
    const auto voided = core::StaffSalesView::build(
            {cashierRow("id:u1", "Ann", 0, 0, 0, 1, 500), cashierRow("id:u2", "Bo", 0, 0, 0, 2, 900)}, {},
            QStringLiteral("7 ວັນ"), kStaffKip, QStringLiteral("ກີບ"));
    for (const auto &card : voided.cards) {
        EXPECT_EQ(card.shareText, QStringLiteral("0%"));
        EXPECT_EQ(card.bar, 0.0);
    }
    EXPECT_FALSE(voided.groupedByName);
    const auto none = core::StaffSalesView::build({}, {}, QStringLiteral("7 ວັນ"), kStaffKip, QStringLiteral("ກີບ"));
    EXPECT_TRUE(none.empty);
    // The range label is joined on without a space, so the text has to match exactly this form.
    EXPECT_EQ(none.emptyText, QStringLiteral("ບໍ່ມີການຂາຍໃນ7 ວັນ"));
}

// Rows the store summed with fractions (bills of older devices) show whole; the headline is the
// exact sum of what the cards show and the shares are of that sum.
TEST(StaffSales, TheTotalIsTheSumOfTheCardsAsShown)
{
    // Each 1000.4 is shown as 1,000 and the three cards add up to 3,000. Adding first would give
    // 3001.2, which no reader could reach from the cards. Each share is 1000 / 3000, shown as 33%.
    const auto view = core::StaffSalesView::build(
            {cashierRow("id:u1", "Ann", 1, 1000.4), cashierRow("id:u2", "Bo", 1, 1000.4),
                    cashierRow("id:u3", "Noy", 1, 1000.4)},
            {}, QStringLiteral("ມື້ນີ້"), kStaffKip, QStringLiteral("ກີບ"));
    EXPECT_EQ(view.totalText, QStringLiteral("3,000 ກີບ")) << "not the 3,001 of the unrounded sum";
    EXPECT_EQ(view.total, kip(3000));
    base::Money cards = kip(0);
    for (const auto &card : view.cards) {
        EXPECT_EQ(card.salesText, QStringLiteral("1,000"));
        EXPECT_EQ(card.shareText, QStringLiteral("33%"));
        cards += card.sales;
    }
    EXPECT_EQ(cards, view.total);
    // Baht sales are also rounded to whole units on the cards, with a half going up: 99.5 becomes
    // 100.
    const auto baht = core::StaffSalesView::build({cashierRow("id:u1", "Ann", 1, 99.5)}, {},
            QStringLiteral("ມື້ນີ້"), QStringLiteral("THB"), QStringLiteral("ບາດ"));
    EXPECT_EQ(baht.total, testmoney::baht(100));
}

// The same midnight given as start and end means one whole day: the end is moved to the last
// millisecond before the next midnight. The times are local, so the expected numbers hold only
// when the process runs at UTC+7.
TEST(StaffSales, RangeMillisecondsOfLocalMidnightAndDayEnd)
{
    const core::ReportRange day = core::ReportRange::custom(
            QDateTime(QDate(2025, 3, 7), QTime(0, 0)), QDateTime(QDate(2025, 3, 7), QTime(0, 0)), QString());
    EXPECT_EQ(day.fromMs(), 1741280400000); // 00:00 in Vientiane
    EXPECT_EQ(day.toMs(), 1741280400000 + 86400000 - 1);
}

// Worker is a Json value so that a null name can be stored as well as a text. Without a commission
// the key is left out entirely, which is not the same document as one holding 0.
Json washBill(const char *status, Json worker, std::optional<double> commission, double amount)
{
    Json o{{"status", status}, {"workerName", std::move(worker)}, {"finalAmount", amount}};
    if (commission)
        o["workerCommission"] = *commission;
    return o;
}

// W1 and " W1 " are one worker, with 5000 + 2000 = 7000 on two bills. Workers are ordered by
// commission, highest first: W3 with 8000 leads although W1 has more sales and came earlier.
// Status "credit" counts like "paid".
TEST(CommissionReport, CountsWorkersByTrimmedNameAndSkipsVoidedAwaitingAndBlank)
{
    const std::vector<Json> orders{washBill("paid", "W1", 5000, 50000),
            washBill("voided", "W1", 9000, 90000), washBill("awaiting", "W2", 9000, 90000),
            washBill("paid", " W1 ", 2000, 20000), washBill("paid", "   ", 7000, 70000),
            washBill("paid", nullptr, 7000, 70000), washBill("credit", "W2", std::nullopt, 30000),
            washBill("paid", "W3", 8000, 10000)};
    const auto report = core::CommissionReport::tally(orders, kStaffKip);
    ASSERT_EQ(report.workers.size(), 3u);
    EXPECT_EQ(report.workers[0].name, QStringLiteral("W3"));
    EXPECT_EQ(report.workers[1].name, QStringLiteral("W1"));
    EXPECT_EQ(report.workers[1].bills, 2);
    EXPECT_EQ(report.workers[1].commission, kip(7000));
    EXPECT_EQ(report.workers[1].sales, kip(70000));
    EXPECT_EQ(report.workers[2].name, QStringLiteral("W2"));
    EXPECT_EQ(report.workers[2].bills, 1);
    // A bill without a stored commission adds 0 here, but still counts as a bill and adds its
    // 30,000 to the sales.
    EXPECT_EQ(report.workers[2].commission, kip(0));
    EXPECT_EQ(report.workers[2].sales, kip(30000));
    EXPECT_EQ(report.bills, 4);
    EXPECT_EQ(report.commission, kip(15000));
    EXPECT_FALSE(report.limitReached);

    // Fractions a bill was stored with are rounded once per bill: the total is the sum of
    // the workers' rows as shown.
    const auto fractions = core::CommissionReport::tally(
            {washBill("paid", "W1", 1000.4, 5000.5), washBill("paid", "W2", 1000.4, 5000.5),
                    washBill("paid", "W1", 1000.4, 5000.5)},
            kStaffKip);
    // Each bill is rounded before it is added. Two commissions of 1000.4 give 2000, and two sales
    // of 5000.5 give 5001 + 5001 = 10002, where the plain sum would be 10001.
    EXPECT_EQ(fractions.workers[0].commission, kip(2000));
    EXPECT_EQ(fractions.workers[0].sales, kip(10002));
    EXPECT_EQ(fractions.commission, kip(3000));
    EXPECT_EQ(fractions.commission, fractions.workers[0].commission + fractions.workers[1].commission);
}

// The limit is reached at 3000 orders given, not 3000 counted. These have a blank worker or are
// voided, so the worker list stays empty while the flag turns on with the last one.
TEST(CommissionReport, TheLimitCountsSkippedBillsToo)
{
    std::vector<Json> orders(2999, washBill("paid", "", 1, 1));
    EXPECT_FALSE(core::CommissionReport::tally(orders, kStaffKip).limitReached);
    orders.push_back(washBill("voided", "W1", 1, 1));
    const auto full = core::CommissionReport::tally(orders, kStaffKip);
    EXPECT_TRUE(full.limitReached);
    EXPECT_TRUE(full.workers.empty());
}

} // namespace
