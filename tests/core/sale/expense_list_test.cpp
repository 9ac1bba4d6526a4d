/*
 * Builds small sets of expense rows in memory and checks which ones listExpenses keeps, in what
 * order, and what it totals. The tests pass a fixed Wednesday as the present moment, so the period
 * results don't depend on the machine's date. Rows come back newest first, and ids() reduces a
 * listing to its sequence of ids, so one comparison checks both selection and order. The last test
 * covers expenseShownAmount, which picks the amount and currency word shown for a single expense.
 */
#include "core/sale/expense_list.h"

#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// The first member gets a "doc-" prefix, so it differs from the expense's own id, which is the one
// ids() reads. Amounts are in LAK.
ExpenseRow listRow(const char *id, const QDateTime &when, double amount, const char *category = "other",
        std::optional<QString> branch = std::nullopt, const char *title = "", const char *note = "")
{
    Expense e;
    e.id = id;
    e.date = DateTime::fromQDateTime(when);
    e.amount = testmoney::money(amount, "LAK");
    e.category = category;
    e.branchId = std::move(branch);
    e.title = QString::fromUtf8(title);
    e.note = QString::fromUtf8(note);
    return {QStringLiteral("doc-") + id, e};
}

QStringList ids(const ExpenseListing &l)
{
    QStringList out;
    for (const ExpenseRow &r : l.rows)
        out << r.expense.id;
    return out;
}

// Wednesday 2025-06-18, 10:00 local time.
const QDateTime kWednesday(QDate(2025, 6, 18), QTime(10, 0));

} // namespace

TEST(ExpenseList, PeriodsReadTheirBoundsInLocalTime)
{
    // The rows are deliberately out of date order, so the expected lists also prove the sorting.
    const QList<ExpenseRow> rows{
            listRow("thu", QDateTime(QDate(2025, 6, 12), QTime(0, 0, 0)), 1),
            listRow("wed", QDateTime(QDate(2025, 6, 11), QTime(23, 59, 58)), 1),
            listRow("next", QDateTime(QDate(2025, 6, 25), QTime(9, 0)), 1),
            listRow("today", QDateTime(QDate(2025, 6, 18), QTime(0, 0, 1)), 1),
            listRow("may", QDateTime(QDate(2025, 5, 31), QTime(23, 0)), 1),
    };
    // Week reaches back six days before today: 12 June at 00:00:00 is its first instant, and 11
    // June at 23:59:58 falls just outside. Month starts on the first, which drops 31 May. The row
    // dated 25 June lies in the future, yet only Today leaves it out.
    const struct {
        ExpensePeriod period;
        QStringList expected;
    } cases[] = {
            {ExpensePeriod::Today, {"today"}},
            {ExpensePeriod::Week, {"next", "today", "thu"}},
            {ExpensePeriod::Month, {"next", "today", "thu", "wed"}},
            {ExpensePeriod::All, {"next", "today", "thu", "wed", "may"}},
    };
    for (const auto &c : cases) {
        ExpenseFilter f;
        f.period = c.period;
        EXPECT_EQ(ids(listExpenses(rows, f, kWednesday, "LAK")), c.expected) << int(c.period);
    }
}

TEST(ExpenseList, BranchCategoryAndSearch)
{
    const QDateTime at(QDate(2025, 6, 17), QTime(12, 0));
    const QList<ExpenseRow> rows{
            listRow("a", at, 1, "rent", QStringLiteral("A"), "rent june"),
            listRow("none", at.addSecs(60), 1, "fuel", std::nullopt, "", "diesel"),
            listRow("b", at.addSecs(120), 1, "other", QStringLiteral("B"), "café"),
    };
    ExpenseFilter f;
    // A branch filter also keeps expenses that carry no branch, so only the row of branch A drops
    // out.
    f.branchId = QStringLiteral("B");
    EXPECT_EQ(ids(listExpenses(rows, f, kWednesday, "LAK")), (QStringList{"b", "none"}));
    f.branchId.reset();
    EXPECT_EQ(ids(listExpenses(rows, f, kWednesday, "LAK")).size(), 3);

    f.category = QStringLiteral("fuel");
    EXPECT_EQ(ids(listExpenses(rows, f, kWednesday, "LAK")), QStringList{"none"});
    // The same filter object is reused, so the category is cleared to leave the search text as the
    // only condition below.
    f.category.reset();

    // Matching ignores case and accepts part of a word: "DIES" is found inside the note "diesel",
    // on a row whose title is empty.
    f.search = QStringLiteral("RENT");
    EXPECT_EQ(ids(listExpenses(rows, f, kWednesday, "LAK")), QStringList{"a"});
    f.search = QStringLiteral("DIES");
    EXPECT_EQ(ids(listExpenses(rows, f, kWednesday, "LAK")), QStringList{"none"});
    f.search = QStringLiteral("cafe"); // accents do not fold
    EXPECT_TRUE(listExpenses(rows, f, kWednesday, "LAK").rows.isEmpty());
}

TEST(ExpenseList, FiguresSumStoredKeysLargestFirst)
{
    const QDateTime at(QDate(2025, 6, 17), QTime(12, 0));
    // The two rent rows form one group of 100 + 50 = 150, which ranks below fuel at 300 and above
    // gifts at 20.
    QList<ExpenseRow> rows{
            listRow("1", at, 100, "rent"), listRow("2", at, 300, "fuel"), listRow("3", at, 50, "rent"),
            listRow("4", at, 650000, "stock"), listRow("5", at, 20, "gifts"), listRow("6", at, 10, "other"),
    };
    const ExpenseListing l = listExpenses(rows, {}, kWednesday, "LAK");
    EXPECT_EQ(l.total, base::Money::ofUnits(650480, "LAK"));
    ASSERT_EQ(l.byCategory.size(), 5u); // an unknown key stays its own group
    EXPECT_EQ(l.byCategory[0].first, "stock");
    EXPECT_EQ(l.byCategory[1].first, "fuel");
    EXPECT_EQ(l.byCategory[2].second, base::Money::ofUnits(150, "LAK"));
    EXPECT_EQ(l.byCategory[3].first, "gifts");

    // When nothing matches, the listing is still usable: no rows, a zero total and no category
    // groups.
    ExpenseFilter none;
    none.search = QStringLiteral("nothing");
    const ExpenseListing empty = listExpenses(rows, none, kWednesday, "LAK");
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_TRUE(empty.total.isZero());
    EXPECT_TRUE(empty.byCategory.empty());
}

TEST(ExpenseList, BahtExpenseShowsItsBahtFigure)
{
    Expense e;
    e.amount = testmoney::kip(650000);
    e.ccy = "THB";
    // 100000 satang are 1000 baht, and that figure is shown in place of the 650000 kip in amount.
    e.amountNative = BahtAmount::ofSatang(100000);
    const ExpenseShownAmount shown = expenseShownAmount(e, "LAK");
    EXPECT_EQ(shown.amount, base::Money::ofUnits(1000, "THB"));
    EXPECT_EQ(shown.word, "ບາດ");
    // Without a baht figure the stored number is not converted: 650000 keeps its value and carries
    // the currency THB.
    e.amountNative = BahtAmount();
    EXPECT_EQ(expenseShownAmount(e, "LAK").amount, base::Money::ofUnits(650000, "THB"))
            << "a baht expense without its baht figure shows the stored one, as before";
    e.ccy = "LAK";
    EXPECT_EQ(expenseShownAmount(e, "LAK").amount, base::Money::ofUnits(650000, "LAK"));
    EXPECT_EQ(expenseShownAmount(e, "LAK").word, ccyWord("LAK"));
}
