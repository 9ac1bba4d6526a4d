/*
 * Adds up a shift's money by one of two roads, the store's records or the lists the counter holds
 * in memory. On both roads a core::DrawerTally takes the orders, addExpense takes the expenses,
 * and fromTally joins the two into a ShiftTotals. The store road also feeds the tally the held
 * bills and afterwards reads `debtCash` from the shift's own document. Nothing is kept between
 * calls.
 */
#include "data/shift/shift_totals.h"

#include "core/common/field_reader.h"
#include "core/money/shop_currency.h"
#include "core/shift/drawer_tally.h"
#include "data/store/pos_repository.h"

#include <set>

namespace data {

namespace {

// `debtCash` is left at its default because the tally does not carry it; the store road sets it
// after this call.
ShiftTotals fromTally(const core::DrawerTally &tally, const base::Money &totalExpenses,
        const base::Money &cashExpenses)
{
    ShiftTotals t;
    t.totalSales = tally.totalSales;
    t.cashSales = tally.cashSales;
    t.depositCash = tally.depositCash;
    t.foreignCash = tally.foreignCash;
    t.totalExpenses = totalExpenses;
    t.cashExpenses = cashExpenses;
    return t;
}

// Whatever is not exactly "transfer" counts as cash, an empty or unknown method too. A cash
// expense of 50000 and a transfer of 20000 give total 70000 and cash 50000.
void addExpense(const base::Money &amount, const QString &method, base::Money &total,
        base::Money &cash)
{
    total += amount;
    if (method != QLatin1String("transfer"))
        cash += amount;
}

} // namespace

ShiftTotals shiftTotalsFromStore(
        PosRepository &repo, const QString &shiftId, qint64 openMs, const QString &currency)
{
    core::DrawerTally tally(currency);
    // Shared by both order passes, so an order that both queries return enters the tally once.
    std::set<QString> counted;
    const auto idOf = [](const base::Json &order) { return core::FieldReader(order).anyText("id"); };

    // Rule 1.
    if (!shiftId.isEmpty()) {
        local_core::OrderFilter ofShift;
        ofShift.shiftId = shiftId;
        for (const base::Json &order : repo.orders().orderDocs(ofShift)) {
            counted.insert(idOf(order));
            tally.addOrderMap(order);
        }
    }
    // Second pass, by date. With openMs 1000, an order of 900 carrying this shift's id came in by
    // the first pass, one of 1200 without a shift id comes in here, and one of 1200 carrying
    // another shift's id is skipped. With an empty `shiftId` this is the sole pass.
    local_core::OrderFilter since;
    since.fromMs = openMs;
    for (const base::Json &order : repo.orders().orderDocs(since)) {
        const QString id = idOf(order);
        if (counted.count(id) || !core::FieldReader(order).anyText("shiftId").isEmpty())
            continue;
        counted.insert(id);
        tally.addOrderMap(order);
    }

    // Rule 2.
    const auto belongs = [&shiftId, openMs](qint64 ms, const QString &eventShift) {
        // The event's own shift id outranks its time: with openMs 1000, an event of 900 carrying
        // this shift's id belongs, while one of 900 without an id does not.
        return eventShift.isEmpty() ? ms >= openMs : eventShift == shiftId;
    };
    for (const base::Json &hold : repo.documents().docs(QStringLiteral("holds")))
        tally.addHoldMap(hold, belongs);

    // Rule 3.
    base::Money totalExpenses;
    base::Money cashExpenses;
    for (const base::Json &expense : repo.documents().docs(QStringLiteral("expenses"))) {
        const core::FieldReader r(expense);
        // Expenses go by date alone; no shift id is looked at.
        if (r.truncated("dateMs") < openMs)
            continue;
        addExpense(core::shopMoney(r.real("amount"), currency),
                r.anyText("paymentMethod", QStringLiteral("cash")), totalExpenses, cashExpenses);
    }
    ShiftTotals totals = fromTally(tally, totalExpenses, cashExpenses);

    // Rule 5.
    if (!shiftId.isEmpty())
        if (const std::optional<base::Json> shift = repo.documents().doc(QStringLiteral("shifts"), shiftId))
            totals.debtCash = core::shopMoney(core::FieldReader(*shift).real("debtCash"), currency);
    return totals;
}

ShiftTotals shiftTotalsFromMemory(const QList<core::Order> &sales,
        const QList<core::Expense> &expenses, qint64 openMs, const QString &currency)
{
    core::DrawerTally tally(currency);
    for (const core::Order &o : sales) {
        // Strictly after the opening: a sale stamped exactly openMs is left out here, while the
        // store road takes it in.
        if (o.date.toMs() <= openMs)
            continue;
        core::DrawerTally::OrderValues v;
        v.status = o.status;
        v.paymentMethod = o.paymentMethod;
        v.finalAmount = o.finalAmount;
        v.paidCurrency = o.paidCurrency;
        v.paidForeignAmount = o.paidForeignAmount;
        v.amountReceived = o.amountReceived;
        // Without a split object both split amounts keep their defaults; a part that gives no
        // number counts as 0.
        if (o.splitPayments && o.splitPayments->is_object()) {
            const core::FieldReader s(*o.splitPayments);
            v.splitCash = core::shopMoney(s.numeric("Cash").value_or(0), currency);
            v.splitTransfer = core::shopMoney(s.numeric("Transfer").value_or(0), currency);
        }
        v.creditBalance = o.creditBalance;
        v.changeCcy = o.changeCcy;
        v.changeForeign = o.changeForeign;
        v.paidKipExtra = o.paidKipExtra;
        v.holdDeposit = o.holdDeposit;
        v.holdDepositMethod = o.holdDepositMethod;
        // An online order's split is only ever a cash-on-delivery deposit (the record keeps
        // its "codDeposit" beside the fields an Order reads).
        v.courierCash = o.paymentMethod == QLatin1String("COD")
                || (o.orderType == QLatin1String("Online") && o.paymentMethod == QLatin1String("Split"));
        tally.addOrder(v);
    }
    base::Money totalExpenses;
    base::Money cashExpenses;
    for (const core::Expense &e : expenses)
        if (e.date.toMs() > openMs)
            addExpense(e.amount, e.paymentMethod, totalExpenses, cashExpenses);
    return fromTally(tally, totalExpenses, cashExpenses);
}

} // namespace data
