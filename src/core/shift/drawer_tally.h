#pragma once

// What the sales and the held-bill deposits and refunds of one shift did to the cash drawer:
// everything sold, the base-currency cash that went in, the foreign cash per currency and the
// net cash deposits of held bills. Made empty by one closing run, fed once (orders, then held
// bills) and read once. Methods, statuses and currency codes compare as exact texts ("Cash",
// not "cash"), and paid currency is tested against "LAK" itself, not the shop's base currency.
// Amounts are base::Money: those of the drawer in the base currency the tally was made with,
// foreign cash in its own currency. A stored map's amount is rounded once to its unit as it is
// read; the sums are exact. Value type; any thread.

#include "base/json.h"
#include "base/money.h"
#include "core/money/money_map.h"

#include <QString>

#include <functional>

namespace core {

class DrawerTally
{
public:
    // The values of one order that reach the drawer: amounts in the base currency but for
    // `paidForeignAmount` (in `paidCurrency`) and `changeForeign` (in `changeCcy`).
    struct OrderValues
    {
        QString status;
        QString paymentMethod;
        base::Money finalAmount;
        QString paidCurrency = QStringLiteral("LAK");
        base::Money paidForeignAmount;
        base::Money amountReceived;
        base::Money splitCash; // the "Cash" part of a split payment
        base::Money splitTransfer;
        base::Money creditBalance;
        QString changeCcy;
        base::Money changeForeign;
        base::Money paidKipExtra;
        base::Money holdDeposit; // taken earlier on the held bill this sale settles
        QString holdDepositMethod = QStringLiteral("Cash");
        // Cash on delivery of an online order: its cash part is what the courier collects
        // at the door and hands over later, never this shift's drawer cash, with or without
        // a transfer deposit taken first (stored as "Split" with "codDeposit").
        bool courierCash = false;
    };
    // Whether a deposit or refund event (its time in epoch ms, its shift id) belongs to the
    // shift being closed.
    using Belongs = std::function<bool(qint64 ms, const QString &shiftId)>;

    // `currency`: the shop's base currency, that of the drawer's amounts and stored maps.
    explicit DrawerTally(const QString &currency);

    base::Money totalSales;
    base::Money cashSales; // may go down: kip change for foreign cash, a deposit counted earlier
    MoneyMap foreignCash; // may go negative: baht change given for a kip payment
    base::Money depositCash;

    // Voided, awaiting and pending orders are not counted at all.
    void addOrder(const OrderValues &order);
    // A stored order map; base::DecodeError for a number field holding another kind.
    void addOrderMap(const base::Json &order);
    // A held-bill document: its deposit and its refund are judged separately by `belongs`.
    // base::DecodeError for a number field holding another kind.
    void addHoldMap(const base::Json &hold, const Belongs &belongs);
    void addDeposit(const QString &method, const base::Money &amount);
    void addRefund(const QString &method, const base::Money &amount);

private:
    void addMethod(const OrderValues &order, const base::Money &amount,
            const base::Money &creditBalance);
    // A stored number as money in the shop's currency, rounded once.
    base::Money money(double stored) const { return base::Money::fromDouble(stored, _currency); }

    QString _currency;
};

} // namespace core
