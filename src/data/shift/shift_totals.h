#pragma once

// The totals a shift closes with: what its sales, held-bill deposits and expenses did to the
// cash drawer. Gathered from the shop's store, or, when that fails, from what the counter
// holds in memory. Rules of the store road:
//  1. An order is counted at most once: first every order carrying the shift's id, whatever
//     its date (another device may have sold in the shift before this one saw it open), then
//     every order dated at or after the opening that carries no shift id. An order of another
//     shift is never counted.
//  2. A held-bill deposit or refund belongs to the shift when it carries the shift's id, or,
//     carrying none, when it was taken at or after the opening.
//  3. Expenses count from the opening on; those paid by "transfer" raise the total expenses
//     but not the cash expenses, so they never lower the expected cash.
//  4. Amounts are base::Money in the shop's base currency (core::ShopCurrency), each order's
//     and expense's amount rounded once to the unit as it is read; the foreign cash each in its
//     own currency. The sums are exact.
//  5. Members' debts paid in cash while the shift is open are drawer cash: MemberBook raises
//     the shift's `debtCash` by an increment with each such payment, so payments taken on
//     several counters add up; the store road reads it from the shift's document.
// Stateless functions; event-loop thread (the store's).

#include "base/money.h"
#include "core/money/money_map.h"
#include "core/sale/expense.h"
#include "core/sale/order.h"

#include <QList>
#include <QString>

namespace data {

class PosRepository;

struct ShiftTotals
{
    base::Money totalSales;
    base::Money cashSales;
    base::Money depositCash; // net cash deposits of held bills
    base::Money debtCash; // members' debts paid in cash (rule 5)
    core::MoneyMap foreignCash;
    base::Money totalExpenses;
    base::Money cashExpenses;

    // startCash + cash sales + deposit cash + debt cash - cash expenses.
    base::Money expectedCash(const base::Money &startCash) const
    {
        return startCash + cashSales + depositCash + debtCash - cashExpenses;
    }
};

// From the store (rules 1-5). A failing read or an unreadable record (a number field holding
// another kind) reaches the caller, which then falls back to memory.
ShiftTotals shiftTotalsFromStore(
        PosRepository &repo, const QString &shiftId, qint64 openMs, const QString &currency);

// From the counter's day lists: the sales and expenses dated after the opening. Held-bill
// deposits and refunds and debt payments are not on this road.
ShiftTotals shiftTotalsFromMemory(const QList<core::Order> &sales,
        const QList<core::Expense> &expenses, qint64 openMs, const QString &currency);

} // namespace data
