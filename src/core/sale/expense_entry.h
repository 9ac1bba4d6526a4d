#pragma once

// The rules of the expense form: what its amount field shows for an edit, which baht rate a
// device offers, how a picked day keeps the time of day, and the expense a save produces.
//  1. An edit whose amount field and currency are untouched keeps the expense's `amount` and
//     `amountNative` as read (a baht expense with no rate on this device keeps its figures).
//  2. A changed baht figure without a rate is refused: there is nothing to convert it with.
//  3. An edit keeps its stored branch; only a new expense takes the screen's.
// Pure functions, apart from the preferences read by `expenseBahtRate`.

#include "core/sale/expense.h"

#include <QDate>
#include <QString>

#include <optional>
#include <variant>

namespace base {
class Prefs;
}

namespace core {

// The amount field's text for an edited expense: its baht figure when it was paid in baht, with
// its satang ("1,012.5"), else its amount as money shows it ("12,501").
QString expenseAmountText(const Expense &e);

// Kip per baht that this device offers for new figures: "rate_thb" when the shop counts in
// kip (`currency`, its base currency) and "multi_currency" is on, else 0.
double expenseBahtRate(const base::Prefs &prefs, const QString &currency);

// `current` moved to `day`, keeping its hour and minute; seconds and fractions become 0.
DateTime expenseDateOnDay(const DateTime &current, const QDate &day);

struct ExpenseEntry
{
    std::optional<Expense> edited; // none for a new expense
    QString actingName; // recordedBy of a new expense, or of one stored without it
    std::optional<QString> screenBranch;
    QString amountText;
    QString title;
    QString note;
    QString category = QStringLiteral("other");
    QString paymentMethod = QStringLiteral("cash");
    DateTime date;
    QString receipt;
    QString currency = QStringLiteral("LAK"); // the currency the figure is typed in
    QString baseCurrency = QStringLiteral("LAK"); // the shop's
    double bahtRate = 0;
};

// Why a save was refused, in Lao.
struct ExpenseRefusal
{
    QString message;
};

// The expense to store, or why not; `nowMs` names a new one.
std::variant<Expense, ExpenseRefusal> buildExpense(const ExpenseEntry &entry, qint64 nowMs);

} // namespace core
