#include "core/shift/drawer_tally.h"

#include "core/common/field_reader.h"

namespace core {

namespace {

const QString kCash = QStringLiteral("Cash");

} // namespace

void DrawerTally::addForeign(const QString &code, double amount)
{
    foreignCash.insert(code, foreignCash.value(code, 0.0) + amount);
}

void DrawerTally::addOrder(const OrderValues &o)
{
    if (o.status == QLatin1String("voided") || o.status == QLatin1String("awaiting")
            || o.status == QLatin1String("pending"))
        return;
    totalSales += o.finalAmount;
    const double deposit = o.holdDeposit > 0 ? o.holdDeposit : 0;
    double amount = o.finalAmount;
    double credit = o.creditBalance;
    if (deposit > 0) {
        // A settled held bill is stored with the deposit folded into its payment; the deposit
        // already entered depositCash of the shift that took it.
        if (o.paymentMethod == kCash) {
            amount = o.finalAmount - deposit;
        } else if (o.paymentMethod == QLatin1String("Split")) {
            addMethod(o, o.finalAmount, credit);
            if (o.holdDepositMethod == kCash)
                cashSales -= deposit;
            return;
        } else if (o.paymentMethod == QLatin1String("Credit")) {
            credit = o.creditBalance + deposit;
        }
    }
    addMethod(o, amount, credit);
}

void DrawerTally::addMethod(const OrderValues &o, double amount, double creditBalance)
{
    if (o.paymentMethod == kCash) {
        const bool bahtChange = o.changeCcy == QLatin1String("THB") && o.changeForeign > 0;
        if (o.paidCurrency != QLatin1String("LAK") && o.paidForeignAmount > 0) {
            addForeign(o.paidCurrency, o.paidForeignAmount);
            cashSales += o.paidKipExtra;
            if (!bahtChange && o.amountReceived - amount > 0)
                cashSales -= o.amountReceived - amount; // the change was paid in kip
        } else {
            cashSales += bahtChange && o.amountReceived > amount ? o.amountReceived : amount;
        }
        if (bahtChange)
            addForeign(QStringLiteral("THB"), -o.changeForeign);
    } else if (o.paymentMethod == QLatin1String("Split")) {
        // The change of a split payment comes out of its cash part.
        const double over = o.splitCash + o.splitTransfer - amount;
        cashSales += over > 0 ? o.splitCash - over : o.splitCash;
    } else if (o.paymentMethod == QLatin1String("Credit")) {
        const double paidNow = amount - creditBalance;
        if (paidNow > 0) {
            if (o.paidCurrency != QLatin1String("LAK") && o.paidForeignAmount > 0)
                addForeign(o.paidCurrency, o.paidForeignAmount);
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
    o.finalAmount = r.real("finalAmount");
    o.paidCurrency = r.anyText("paidCurrency", QStringLiteral("LAK"));
    o.paidForeignAmount = r.real("paidForeignAmount");
    o.amountReceived = r.real("amountReceived");
    if (const base::Json *split = r.find("splitPayments"); split && split->is_object()) {
        const FieldReader s(*split);
        o.splitCash = s.real("Cash");
        o.splitTransfer = s.real("Transfer");
    }
    o.creditBalance = r.real("creditBalance");
    o.changeCcy = r.anyText("changeCcy");
    o.changeForeign = r.real("changeForeign");
    o.paidKipExtra = r.real("paidKipExtra");
    o.holdDeposit = r.real("holdDeposit");
    o.holdDepositMethod = r.anyText("holdDepositMethod", kCash);
    addOrder(o);
}

void DrawerTally::addHoldMap(const base::Json &hold, const Belongs &belongs)
{
    const FieldReader r(hold);
    const double deposit = r.real("deposit");
    const qint64 depositMs = r.truncated("depositMs");
    if (deposit > 0 && depositMs > 0 && belongs(depositMs, r.anyText("depositShiftId")))
        addDeposit(r.anyText("depositMethod", kCash), deposit);
    const double refund = r.real("refund");
    const qint64 refundMs = r.truncated("refundMs");
    if (refund > 0 && refundMs > 0 && belongs(refundMs, r.anyText("refundShiftId")))
        addRefund(r.anyText("refundMethod", kCash), refund);
}

void DrawerTally::addDeposit(const QString &method, double amount)
{
    if (method == kCash && amount > 0)
        depositCash += amount;
}

void DrawerTally::addRefund(const QString &method, double amount)
{
    if (method == kCash && amount > 0)
        depositCash -= amount;
}

} // namespace core
