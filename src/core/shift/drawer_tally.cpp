/*
 * Works out what one shift's orders and held bills did to the cash drawer. An order map is decoded
 * by addOrderMap, filtered and corrected for an earlier deposit by addOrder, and booked by payment
 * method in addMethod. Held bills take a separate path through addHoldMap to addDeposit and
 * addRefund, which change depositCash and nothing else. The sums just accumulate, with no memory
 * of what was added, so an order fed twice counts twice.
 */
#include "core/shift/drawer_tally.h"

#include "core/common/field_reader.h"

namespace core {

namespace {

const QString kCash = QStringLiteral("Cash");

} // namespace

DrawerTally::DrawerTally(const QString &currency)
    : totalSales(base::Money::ofUnits(0, currency))
    , cashSales(base::Money::ofUnits(0, currency))
    , depositCash(base::Money::ofUnits(0, currency))
    , _currency(currency)
{ }

void DrawerTally::addOrder(const OrderValues &o)
{
    if (o.status == QLatin1String("voided") || o.status == QLatin1String("awaiting")
            || o.status == QLatin1String("pending"))
        return;
    totalSales += o.finalAmount;
    // Checked after totalSales is raised, so a courier order still counts as a sale.
    if (o.courierCash)
        return; // the courier's cash and a deposit paid by transfer: nothing reaches the drawer
    const base::Money deposit = o.holdDeposit.atLeastZero();
    base::Money amount = o.finalAmount;
    base::Money credit = o.creditBalance;
    if (deposit.isPositive()) {
        // A settled held bill is stored with the deposit folded into its payment; the deposit
        // already entered depositCash of the shift that took it.
        if (o.paymentMethod == kCash) {
            // Of a 100,000 bill with a 30,000 deposit, 70,000 is booked now.
            amount = o.finalAmount - deposit;
        } else if (o.paymentMethod == QLatin1String("Split")) {
            // The split parts include the deposit, so the change is worked out against the full
            // bill and the deposit comes off afterwards. With 60,000 cash and 40,000 transfer on a
            // 100,000 bill, a cash deposit of 30,000 leaves 30,000 in cashSales.
            addMethod(o, o.finalAmount, credit);
            if (o.holdDepositMethod == kCash)
                cashSales -= deposit;
            return;
        } else if (o.paymentMethod == QLatin1String("Credit")) {
            // Raising the credit lowers what addMethod sees as paid now: 100,000 less 50,000
            // credit and a 30,000 deposit gives 20,000.
            credit = o.creditBalance + deposit;
        }
    }
    addMethod(o, amount, credit);
}

void DrawerTally::addMethod(
        const OrderValues &o, const base::Money &amount, const base::Money &creditBalance)
{
    if (o.paymentMethod == kCash) {
        const bool bahtChange = o.changeCcy == QLatin1String("THB") && o.changeForeign.isPositive();
        if (o.paidCurrency != QLatin1String("LAK") && o.paidForeignAmount.isPositive()) {
            addTo(foreignCash, o.paidForeignAmount);
            cashSales += o.paidKipExtra;
            // For a 100,000 bill paid with foreign notes worth 130,000, cashSales drops by 30,000
            // while the notes themselves go to foreignCash.
            if (!bahtChange && o.amountReceived > amount)
                cashSales -= o.amountReceived - amount; // the change was paid in kip
        } else {
            // With baht change the whole kip payment stays in the drawer: 130,000 received for a
            // 100,000 bill adds 130,000, and the baht handed back comes off foreignCash below.
            // Otherwise 100,000 is added.
            cashSales += bahtChange && o.amountReceived > amount ? o.amountReceived : amount;
        }
        if (bahtChange)
            addTo(foreignCash, -o.changeForeign);
    } else if (o.paymentMethod == QLatin1String("Split")) {
        // The change of a split payment comes out of its cash part.
        const base::Money over = o.splitCash + o.splitTransfer - amount;
        // 80,000 cash and 50,000 transfer on a 100,000 bill are 30,000 over, so 50,000 of the cash
        // stays.
        cashSales += over.isPositive() ? o.splitCash - over : o.splitCash;
    } else if (o.paymentMethod == QLatin1String("Credit")) {
        const base::Money paidNow = amount - creditBalance;
        if (paidNow.isPositive()) {
            if (o.paidCurrency != QLatin1String("LAK") && o.paidForeignAmount.isPositive())
                addTo(foreignCash, o.paidForeignAmount);
            else
                cashSales += paidNow;
        }
    }
}

void DrawerTally::addOrderMap(const base::Json &order)
{
    const FieldReader r(order);
    OrderValues o;
    o.status = r.anyText("status");
    o.paymentMethod = r.anyText("paymentMethod");
    o.finalAmount = money(r.real("finalAmount"));
    o.paidCurrency = r.anyText("paidCurrency", QStringLiteral("LAK"));
    o.paidForeignAmount = base::Money::fromDouble(r.real("paidForeignAmount"), o.paidCurrency);
    o.amountReceived = money(r.real("amountReceived"));
    if (const base::Json *split = r.find("splitPayments"); split && split->is_object()) {
        const FieldReader s(*split);
        o.splitCash = money(s.real("Cash"));
        o.splitTransfer = money(s.real("Transfer"));
    }
    o.creditBalance = money(r.real("creditBalance"));
    o.changeCcy = r.anyText("changeCcy");
    // Money needs a currency even when no change is recorded, so an empty code falls back to the
    // base currency; addMethod then ignores the amount, as the code is not THB.
    o.changeForeign = base::Money::fromDouble(
            r.real("changeForeign"), o.changeCcy.isEmpty() ? _currency : o.changeCcy);
    o.paidKipExtra = money(r.real("paidKipExtra"));
    o.holdDeposit = money(r.real("holdDeposit"));
    o.holdDepositMethod = r.anyText("holdDepositMethod", kCash);
    o.courierCash = o.paymentMethod == QLatin1String("COD")
            || r.numeric("codDeposit").value_or(0) > 0;
    addOrder(o);
}

void DrawerTally::addHoldMap(const base::Json &hold, const Belongs &belongs)
{
    const FieldReader r(hold);
    const base::Money deposit = money(r.real("deposit"));
    const qint64 depositMs = r.truncated("depositMs");
    // An event whose time is zero or negative is dropped without asking belongs, so it counts in
    // no shift.
    if (deposit.isPositive() && depositMs > 0 && belongs(depositMs, r.anyText("depositShiftId")))
        addDeposit(r.anyText("depositMethod", kCash), deposit);
    const base::Money refund = money(r.real("refund"));
    const qint64 refundMs = r.truncated("refundMs");
    if (refund.isPositive() && refundMs > 0 && belongs(refundMs, r.anyText("refundShiftId")))
        addRefund(r.anyText("refundMethod", kCash), refund);
}

void DrawerTally::addDeposit(const QString &method, const base::Money &amount)
{
    if (method == kCash && amount.isPositive())
        depositCash += amount;
}

// Can take depositCash below zero, when a shift refunds more cash than it took in deposits.
void DrawerTally::addRefund(const QString &method, const base::Money &amount)
{
    if (method == kCash && amount.isPositive())
        depositCash -= amount;
}

} // namespace core
