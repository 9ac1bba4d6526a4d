#pragma once

// What the cashier confirmed in the payment dialog, handed to the counter, which books the
// sale. Every amount is money in the shop's base currency unless its comment names another
// currency, rounded once where the dialog made it. The deposit of a held bill is not part of
// it: the counter knows the held bill and settles it. Value type.

#include "base/money.h"
#include "core/membership/member.h"

#include <QString>

#include <optional>

namespace core {

// A payment split between cash and a bank transfer; stored as {"Cash": .., "Transfer": ..}.
struct SplitAmounts
{
    base::Money cash;
    base::Money transfer;

    friend bool operator==(const SplitAmounts &, const SplitAmounts &) = default;
};

struct Payment
{
    QString method = QStringLiteral("Cash"); // "Cash", "QR", "Credit" or "Split"
    base::Money received;
    base::Money discount; // promotion + manual + wholesale + value of the redeemed points
    std::optional<Member> member;
    QString orderType = QStringLiteral("Take-away"); // "Take-away", "Dine-in", "Delivery"
    qint64 pointsRedeemed = 0;
    std::optional<SplitAmounts> split;

    std::optional<QString> deliveryAddress;
    std::optional<QString> customerPhone;
    base::Money deliveryFee;
    base::Money promoDiscount;
    qint64 promoFreeQty = 0;
    bool awaiting = false; // a QR sale saved before the money is confirmed
    QString paidCurrency = QStringLiteral("LAK");
    base::Money paidForeignAmount; // in paidCurrency
    double exchangeRate = 0; // kip per unit of paidCurrency
    std::optional<QString> plate;
    std::optional<QString> workerName;
    QString discountCcy; // empty, "LAK" or "THB"
    base::Money discountNative; // the manual discount as typed, in discountCcy (the shop's when empty)
    base::Money discountKip;
    QString changeCcy; // empty or "THB"
    base::Money changeForeign; // in changeCcy
    base::Money paidKipExtra; // kip paid on top of foreign cash
};

} // namespace core
