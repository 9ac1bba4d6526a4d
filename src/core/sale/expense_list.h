#pragma once

// The expense book's list: which stored expenses a period, branch, category and search text
// let through, newest first, and the figures of its summary (count, total, totals by stored
// category key, largest first). Times are local; "now" is read at each evaluation. Value
// types and pure functions.

#include "base/money.h"
#include "core/sale/expense.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace core {

enum class ExpensePeriod { Today = 0, Week = 1, Month = 30, All = -1 };

// "ມື້ນີ້", "7 ມື້", "ເດືອນນີ້" or "ທັງໝົດ".
QString expensePeriodLabel(ExpensePeriod period);

// Today: the same local day. Week: strictly later than local midnight of today less six days
// and one second, with no upper bound. Month: the same local year and month. All: always.
bool expenseInPeriod(const DateTime &date, ExpensePeriod period, const QDateTime &now);

// One stored expense: its document id (which the map's own `id` need not equal) and the record.
struct ExpenseRow
{
    QString docId;
    Expense expense;
};

struct ExpenseFilter
{
    std::optional<QString> branchId; // the screen's branch: other branches drop out
    ExpensePeriod period = ExpensePeriod::Month;
    std::optional<QString> category; // an exact stored key
    QString search; // matched lower-cased within the title or the note
};

struct ExpenseListing
{
    QList<ExpenseRow> rows; // newest first
    base::Money total;
    std::vector<std::pair<QString, base::Money>> byCategory; // largest first
};

// The sum of `amount` per stored category key, in `currency`, largest first (ties in order
// of first appearance).
std::vector<std::pair<QString, base::Money>> expenseTotalsByCategory(
        const QList<Expense> &expenses, const QString &currency);

// The rows `filter` lets through at `now`, with their figures in `currency`.
ExpenseListing listExpenses(const QList<ExpenseRow> &rows, const ExpenseFilter &filter,
        const QDateTime &now, const QString &currency);

// The amount a tile shows and its currency word: the baht figure with "ບາດ" for an expense
// paid in baht, else the stored amount with the shop's word. The amount is money in the
// currency it is shown in (baht, else `currency`), rounded once.
struct ExpenseShownAmount
{
    base::Money amount;
    QString word;
};
ExpenseShownAmount expenseShownAmount(const Expense &e, const QString &currency);

} // namespace core
