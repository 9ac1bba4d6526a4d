#pragma once

// One sale. toJson() is the stored and synchronised form: the repository keeps it as the
// order's raw JSON and the server receives it as the payload. The time of sale is written
// twice, as local ISO text `date` and as `dateMs`; only `date` is read back. The sale adds
// `shiftId` and `kitchenStatus` to the written map itself: an Order does not hold them, and
// reading a stored map and writing it again drops such extra keys (the store merges, so they
// stay stored). Not changed in place: copyWith() makes a changed copy. Value type.
//
// Amounts are money: in the shop's base currency (given when a map is read),
// except the foreign figures of a payment in another currency, which are in the currency the
// order names for them (paidCurrency, changeCcy, discountCcy). The map keeps them as the plain
// numbers it always had. A stored amount with a fraction below the unit (older sales kept
// 9005.4 kip) is read rounded half away from zero (9,005), so the sale adds up with the amounts
// the payment counted, and is written back so.

#include "base/json.h"
#include "base/money.h"
#include "core/sale/cart_item.h"
#include "core/common/date_time.h"

#include <QList>
#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {

struct Order
{
    QString id;
    QString cashierName;
    QString paymentMethod; // "Cash", "Transfer", "QR", "Credit", "Split", ...
    QString orderType = QStringLiteral("Take-away");
    QString cashierId;
    qint64 queueNumber = 0;
    DateTime date;
    QList<CartItem> items;
    base::Money totalAmount; // sum of the lines, before discounts
    base::Money discount; // all discounts, promoDiscount included
    base::Money finalAmount; // due after discounts, redeemed points and delivery fee
    std::optional<QString> memberId;
    std::optional<QString> tableName;
    qint64 pointsEarned = 0;
    qint64 pointsRedeemed = 0;
    QString status = QStringLiteral("completed"); // "awaiting", "pending", "voided"
    std::optional<QString> voidReason;
    std::optional<base::Json> splitPayments; // a map of amounts per method
    std::optional<QString> deliveryAddress;
    std::optional<QString> customerPhone;
    base::Money deliveryFee;
    std::optional<QString> deliveryStatus;
    std::optional<QString> branchId;
    std::optional<double> deliveryLat;
    std::optional<double> deliveryLng;
    base::Money promoDiscount;
    qint64 promoFreeQty = 0;
    base::Money creditBalance;
    base::Money amountReceived;
    QString memberName;
    QString paidCurrency = QStringLiteral("LAK");
    base::Money paidForeignAmount; // in paidCurrency
    double exchangeRate = 0; // base currency per unit of paidCurrency
    QString discountCcy; // empty for the base currency
    base::Money discountNative; // in discountCcy
    base::Money discountKip;
    QString changeCcy; // empty for the base currency
    base::Money changeForeign; // in changeCcy
    base::Money paidKipExtra;
    QString plate;
    QString workerName;
    base::Money workerCommission;
    QString paymentStatus; // "cod", "paid"
    QString slipImage;
    QString holdId;
    qint64 holdNo = 0;
    base::Money holdDeposit;
    QString holdDepositMethod = QStringLiteral("Cash");

    Order() = default;
    Order(QString id, QString cashierName, DateTime date, QList<CartItem> items,
            QString paymentMethod, base::Money totalAmount, base::Money discount,
            base::Money finalAmount, qint64 queueNumber)
        : id(std::move(id))
        , cashierName(std::move(cashierName))
        , paymentMethod(std::move(paymentMethod))
        , queueNumber(queueNumber)
        , date(date)
        , items(std::move(items))
        , totalAmount(std::move(totalAmount))
        , discount(std::move(discount))
        , finalAmount(std::move(finalAmount))
    { }

    // Reads a stored order map; DecodeError when id or items is missing, totalAmount is
    // missing or not numeric, or a value has the wrong kind. A `date` that is neither an
    // integer nor text gives the time of reading, taken from `clock`. The amounts are read in
    // `currency`, the shop's base currency.
    static Order fromJson(const base::Json &map, const QString &currency, const base::Clock &clock);
    base::Json toJson() const;

    struct Changes
    {
        std::optional<QString> id{};
        std::optional<QList<CartItem>> items{};
        std::optional<base::Money> totalAmount{}, discount{}, finalAmount{};
        std::optional<QString> paymentMethod{};
        std::optional<qint64> pointsEarned{};
        std::optional<QString> status{};
        std::optional<QString> voidReason{}; // none keeps the current reason
    };
    Order copyWith(const Changes &changes) const;
};

} // namespace core
