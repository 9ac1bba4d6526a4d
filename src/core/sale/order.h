#pragma once

// One sale. toJson() is the stored and synchronised form: the repository keeps it as the
// order's raw JSON and the server receives it as the payload. The time of sale is written
// twice, as local ISO text `date` and as `dateMs`; only `date` is read back. The sale adds
// `shiftId` and `kitchenStatus` to the written map itself: an Order does not hold them, and
// reading a stored map and writing it again drops such extra keys (the store merges, so they
// stay stored). Not changed in place: copyWith() makes a changed copy. Value type.

#include "base/json.h"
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
    double totalAmount = 0; // sum of the lines, before discounts
    double discount = 0; // all discounts, promoDiscount included
    double finalAmount = 0; // due after discounts, redeemed points and delivery fee
    std::optional<QString> memberId;
    std::optional<QString> tableName;
    qint64 pointsEarned = 0;
    qint64 pointsRedeemed = 0;
    QString status = QStringLiteral("completed"); // "awaiting", "pending", "voided"
    std::optional<QString> voidReason;
    std::optional<base::Json> splitPayments; // a map of amounts per method
    std::optional<QString> deliveryAddress;
    std::optional<QString> customerPhone;
    double deliveryFee = 0;
    std::optional<QString> deliveryStatus;
    std::optional<QString> branchId;
    std::optional<double> deliveryLat;
    std::optional<double> deliveryLng;
    double promoDiscount = 0;
    qint64 promoFreeQty = 0;
    double creditBalance = 0;
    double amountReceived = 0;
    QString memberName;
    QString paidCurrency = QStringLiteral("LAK");
    double paidForeignAmount = 0;
    double exchangeRate = 0;
    QString discountCcy; // empty for the base currency
    double discountNative = 0;
    double discountKip = 0;
    QString changeCcy; // empty for the base currency
    double changeForeign = 0;
    double paidKipExtra = 0;
    QString plate;
    QString workerName;
    double workerCommission = 0;
    QString paymentStatus; // "cod", "paid"
    QString slipImage;
    QString holdId;
    qint64 holdNo = 0;
    double holdDeposit = 0;
    QString holdDepositMethod = QStringLiteral("Cash");

    Order() = default;
    Order(QString id, QString cashierName, DateTime date, QList<CartItem> items,
            QString paymentMethod, double totalAmount, double discount, double finalAmount,
            qint64 queueNumber)
        : id(std::move(id))
        , cashierName(std::move(cashierName))
        , paymentMethod(std::move(paymentMethod))
        , queueNumber(queueNumber)
        , date(date)
        , items(std::move(items))
        , totalAmount(totalAmount)
        , discount(discount)
        , finalAmount(finalAmount)
    { }

    // Reads a stored order map; DecodeError when id or items is missing, totalAmount is
    // missing or not numeric, or a value has the wrong kind. A `date` that is neither an
    // integer nor text gives the time of reading, taken from `clock`.
    static Order fromJson(const base::Json &map, const base::Clock &clock);
    static Order fromJson(const base::Json &map);
    base::Json toJson() const;

    struct Changes
    {
        std::optional<QString> id{};
        std::optional<QList<CartItem>> items{};
        std::optional<double> totalAmount{}, discount{}, finalAmount{};
        std::optional<QString> paymentMethod{};
        std::optional<qint64> pointsEarned{};
        std::optional<QString> status{};
        std::optional<QString> voidReason{}; // none keeps the current reason
    };
    Order copyWith(const Changes &changes) const;
};

} // namespace core
