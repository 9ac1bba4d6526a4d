#pragma once

// What the delivery monitor shows of the counter's own delivery orders (stored sale maps of
// order type "Delivery"): the delivery status with its label, colour and next step, the three
// tabs with the 30-day window, the payment line, the address row and its map link, the fee's
// new amount due, and the transfer slip. Pure functions.

#include "base/json.h"
#include "base/money.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

namespace core {

// "Pending" for a missing status.
QString deliveryStatusOf(const base::Json &order);
// "ລໍຖ້າຮັບ" for "Pending" and any unknown value.
QString deliveryStatusLabel(const QString &status);
// "#RRGGBB": orange, blue, deep purple, green, grey.
QString deliveryStatusColor(const QString &status);
QString deliveryStatusIcon(const QString &status);
bool deliveryClosed(const QString &status);
bool deliveryUnpaid(const base::Json &order);

struct DeliveryStep
{
    QString to;
    QString label;
    QString icon;
};
// The step button of a status: accept, dispatch, complete; none for another status.
std::optional<DeliveryStep> deliveryNextStep(const QString &status);
// The fields the step to `to` writes besides `deliveryStatus` (`paymentStatus` "paid" when a
// cash-on-delivery order is completed).
base::Json deliveryStepFields(const base::Json &order, const QString &to);

// 0 in progress (any age), 1 delivered, 2 cancelled (both within 30 days of `nowMs`), -1 none.
int deliveryTabOf(const base::Json &order, qint64 nowMs);
QString deliveryEmptyText(int tab);

struct DeliveryPaymentLine
{
    QString text;     // after "ຈ່າຍເງິນ: "
    QString color;    // "#RRGGBB"
    bool slip = false;    // "ເບິ່ງສະລິບ"
    bool confirm = false; // "ຢືນຢັນຈ່າຍແລ້ວ"
};
DeliveryPaymentLine deliveryPaymentLine(const base::Json &order);

struct DeliveryAddressRow
{
    bool coordinates = false;
    bool address = false;
    QString text;     // "ທີ່ຢູ່: " + address ("-" when none) + "  📍" with coordinates
    QString trailing; // "ນຳທາງ", "ແຜນທີ່" or empty
    bool tappable() const { return coordinates || address; }
};
DeliveryAddressRow deliveryAddressRow(const base::Json &order);
// The map search of the order: "lat,lng" with coordinates, else the address, as one
// percent-encoded query value. Empty when the order has neither.
QUrl deliveryMapUrl(const base::Json &order);

// totalAmount − discount + fee, at least 0, in the fee's currency: the stored amounts each
// rounded once to its unit.
base::Money deliveryFinalAmount(const base::Json &order, const base::Money &fee);

// The slip text after its last "," decoded as strict base64 and as a picture under the pixel
// cap; none when either fails.
std::optional<QImage> deliverySlipImage(const QString &slip);

} // namespace core
