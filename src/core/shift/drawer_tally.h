#pragma once

// What the sales and the held-bill deposits and refunds of one shift did to the cash drawer:
// everything sold, the base-currency cash that went in, the foreign cash per currency and the
// net cash deposits of held bills. Made empty by one closing run, fed once (orders, then held
// bills) and read once. Methods, statuses and currency codes compare as exact texts ("Cash",
// not "cash"), and paid currency is tested against "LAK" itself, not the shop's base currency.
// Value type; any thread.

#include "base/json.h"
#include "core/common/ordered_map.h"

#include <QString>

#include <functional>

namespace core {

class DrawerTally
{
public:
    // The values of one order that reach the drawer.
    struct OrderValues
    {
        QString status;
        QString paymentMethod;
        double finalAmount = 0;
        QString paidCurrency = QStringLiteral("LAK");
        double paidForeignAmount = 0;
        double amountReceived = 0;
        double splitCash = 0; // the "Cash" part of a split payment
        double splitTransfer = 0;
        double creditBalance = 0;
        QString changeCcy;
        double changeForeign = 0;
        double paidKipExtra = 0;
        double holdDeposit = 0; // taken earlier on the held bill this sale settles
        QString holdDepositMethod = QStringLiteral("Cash");
    };
    // Whether a deposit or refund event (its time in epoch ms, its shift id) belongs to the
    // shift being closed.
    using Belongs = std::function<bool(qint64 ms, const QString &shiftId)>;

    double totalSales = 0;
    double cashSales = 0; // may go down: kip change for foreign cash, a deposit counted earlier
    AmountMap foreignCash; // may go negative: baht change given for a kip payment
    double depositCash = 0;

    // Voided, awaiting and pending orders are not counted at all.
    void addOrder(const OrderValues &order);
    // A stored order map; base::DecodeError for a number field holding another kind.
    void addOrderMap(const base::Json &order);
    // A held-bill document: its deposit and its refund are judged separately by `belongs`.
    // base::DecodeError for a number field holding another kind.
    void addHoldMap(const base::Json &hold, const Belongs &belongs);
    void addDeposit(const QString &method, double amount);
    void addRefund(const QString &method, double amount);

private:
    void addMethod(const OrderValues &order, double amount, double creditBalance);
    void addForeign(const QString &code, double amount);
};

} // namespace core
