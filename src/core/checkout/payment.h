#pragma once

// What the cashier confirmed in the payment dialog, handed to the counter, which books the
// sale. Every amount is in the shop's base currency unless its name says otherwise. The
// deposit of a held bill is not part of it: the counter knows the held bill and settles it.
// Value type.

#include "core/membership/member.h"

#include <QString>

#include <optional>

namespace core {

// A payment split between cash and a bank transfer; stored as {"Cash": .., "Transfer": ..}.
struct SplitAmounts
{
    double cash = 0;
    double transfer = 0;

    friend bool operator==(const SplitAmounts &, const SplitAmounts &) = default;
};

struct Payment
{
    QString method = QStringLiteral("Cash"); // "Cash", "QR", "Credit" or "Split"
    double received = 0;
    double discount = 0; // promotion + manual + wholesale + value of the redeemed points
    std::optional<Member> member;
    QString orderType = QStringLiteral("Take-away"); // "Take-away", "Dine-in", "Delivery"
    qint64 pointsRedeemed = 0;
    std::optional<SplitAmounts> split;

    std::optional<QString> deliveryAddress;
    std::optional<QString> customerPhone;
    double deliveryFee = 0;
    double promoDiscount = 0;
    qint64 promoFreeQty = 0;
    bool awaiting = false; // a QR sale saved before the money is confirmed
    QString paidCurrency = QStringLiteral("LAK");
    double paidForeignAmount = 0; // in paidCurrency
    double exchangeRate = 0; // kip per unit of paidCurrency
    std::optional<QString> plate;
    std::optional<QString> workerName;
    QString discountCcy; // empty, "LAK" or "THB"
    double discountNative = 0; // the manual discount as typed, in discountCcy
    double discountKip = 0;
    QString changeCcy; // empty or "THB"
    double changeForeign = 0;
    double paidKipExtra = 0; // kip paid on top of foreign cash
};

} // namespace core
