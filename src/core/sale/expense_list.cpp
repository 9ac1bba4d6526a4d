/*
 * Picks, orders and sums the expenses for a list. listExpenses tests each row against the branch,
 * period, category and search text, sorts what is left, and only then adds up. The total and the
 * category sums therefore cover exactly the rows returned.
 */
#include "core/sale/expense_list.h"

#include "core/money/shop_currency.h"

#include <algorithm>

namespace core {

QString expensePeriodLabel(ExpensePeriod period)
{
    switch (period) {
    case ExpensePeriod::Today:
        return QStringLiteral("ມື້ນີ້");
    case ExpensePeriod::Week:
        return QStringLiteral("7 ມື້");
    case ExpensePeriod::Month:
        return QStringLiteral("ເດືອນນີ້");
    case ExpensePeriod::All:
        break;
    }
    return QStringLiteral("ທັງໝົດ");
}

bool expenseInPeriod(const DateTime &date, ExpensePeriod period, const QDateTime &now)
{
    // Both sides are taken to local time, so that days and months turn at local midnight.
    const QDateTime local = date.toQDateTime().toLocalTime();
    const QDate today = now.toLocalTime().date();
    switch (period) {
    case ExpensePeriod::All:
        return true;
    case ExpensePeriod::Today:
        return local.date() == today;
    case ExpensePeriod::Week: {
        // 518400 seconds are six days, and one second more makes the strict comparison include
        // midnight. On the 10th the cut-off is the 3rd at 23:59:59, so the 4th to the 10th pass.
        // There is no upper bound, so later dates pass too.
        const QDateTime cutOff = QDateTime(today, QTime(0, 0)).addSecs(-518400 - 1);
        return local > cutOff;
    }
    case ExpensePeriod::Month:
        // The year is compared as well, or last year's same month would match.
        return local.date().year() == today.year() && local.date().month() == today.month();
    }
    return true;
}

std::vector<std::pair<QString, base::Money>> expenseTotalsByCategory(
        const QList<Expense> &expenses, const QString &currency)
{
    std::vector<std::pair<QString, base::Money>> out;
    for (const Expense &e : expenses) {
        const base::Money &amount = e.amount;
        // A linear search in a vector, not a map, keeps categories in order of first appearance,
        // which decides ties in the sort below.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto &c) { return c.first == e.category; });
        if (it == out.end())
            out.emplace_back(e.category, amount);
        else
            it->second += amount;
    }
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return out;
}

ExpenseListing listExpenses(const QList<ExpenseRow> &rows, const ExpenseFilter &filter,
        const QDateTime &now, const QString &currency)
{
    ExpenseListing out;
    // Starts as zero in the shop's currency, so an empty list still has a total in it.
    out.total = base::Money::ofUnits(0, currency);
    const QString needle = filter.search.toLower();
    for (const ExpenseRow &row : rows) {
        const Expense &e = row.expense;
        // An expense without a branch passes whichever branch is chosen.
        if (filter.branchId && e.branchId && *e.branchId != *filter.branchId)
            continue;
        if (!expenseInPeriod(e.date, filter.period, now))
            continue;
        if (filter.category && e.category != *filter.category)
            continue;
        if (!needle.isEmpty() && !e.title.toLower().contains(needle) && !e.note.toLower().contains(needle))
            continue;
        out.rows.append(row);
    }
    // Newest first; rows with equal times keep the order they came in.
    std::stable_sort(out.rows.begin(), out.rows.end(),
            [](const ExpenseRow &a, const ExpenseRow &b) { return a.expense.date > b.expense.date; });
    QList<Expense> passed;
    passed.reserve(out.rows.size());
    for (const ExpenseRow &row : std::as_const(out.rows)) {
        passed.append(row.expense);
        out.total += row.expense.amount;
    }
    out.byCategory = expenseTotalsByCategory(passed, currency);
    return out;
}

// Affects display only: the listing sums `amount`, so a row shown as 100 baht may add 65,000 kip
// to the total.
ExpenseShownAmount expenseShownAmount(const Expense &e, const QString &currency)
{
    if (e.ccy == ShopCurrency::baht) {
        return {base::Money::fromDouble(e.amountNative.isPositive() ? e.amountNative.toDouble()
                                                                   : e.amount.toDouble(),
                        ShopCurrency::baht),
                QStringLiteral("ບາດ")};
    }
    return {e.amount, ccyWord(currency)};
}

} // namespace core
