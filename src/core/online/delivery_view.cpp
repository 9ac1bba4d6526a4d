/*
 * Derives what a delivery order's card shows, and which fields a status step writes, from the
 * order's stored JSON. Most of it hangs on the delivery status: deliveryStatusOf reads it, and the
 * label, colour, icon, next step and tab follow from that text. The payment line, address row,
 * amount and slip are worked out separately from their own fields. Nothing here changes the order;
 * deliveryStepFields returns the changes for the caller to apply.
 */
#include "core/online/delivery_view.h"

#include "base/json_reader.h"
#include "core/common/image_png.h"

#include <QDateTime>

#include <algorithm>

namespace core {

namespace {

// The LL keeps the product in 64 bits: 2,592,000,000 does not fit a 32-bit int.
constexpr qint64 kDeliveryWindowMs = 30LL * 24 * 60 * 60 * 1000;

// A missing field and one without a usable number both count as 0.
double deliveryNumber(const base::Json &order, const char *key)
{
    const base::Json *v = base::jFind(order, key);
    return v ? base::jNumberOf(*v).value_or(0) : 0;
}

// The order's time: `dateMs`, else its ISO `date`.
qint64 deliveryDateMs(const base::Json &order)
{
    if (const std::optional<qint64> ms = base::jTruncated(order, "dateMs"))
        return *ms;
    return QDateTime::fromString(base::jAnyText(order, "date"), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

} // namespace

// A status that is not text also counts as "Pending". Unknown text is returned unchanged: it gets
// the label of "Pending" but no button from deliveryNextStep.
QString deliveryStatusOf(const base::Json &order)
{
    const base::Json *v = base::jFind(order, "deliveryStatus");
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QStringLiteral("Pending");
}

// deliveryStatusColor and deliveryStatusIcon test the same four names and fall back in the same
// way, so a new status needs a branch in all three.
QString deliveryStatusLabel(const QString &status)
{
    if (status == QLatin1String("Accepted"))
        return QStringLiteral("ຮັບອໍເດີແລ້ວ (ກຳລັງກຽມ)");
    if (status == QLatin1String("Delivering"))
        return QStringLiteral("ກຳລັງຈັດສົ່ງ");
    if (status == QLatin1String("Delivered"))
        return QStringLiteral("ສົ່ງສຳເລັດ");
    if (status == QLatin1String("Cancelled"))
        return QStringLiteral("ຍົກເລີກ");
    return QStringLiteral("ລໍຖ້າຮັບ");
}

QString deliveryStatusColor(const QString &status)
{
    if (status == QLatin1String("Accepted"))
        return QStringLiteral("#1565C0");
    if (status == QLatin1String("Delivering"))
        return QStringLiteral("#5E35B1");
    if (status == QLatin1String("Delivered"))
        return QStringLiteral("#2E7D32");
    if (status == QLatin1String("Cancelled"))
        return QStringLiteral("#757575");
    return QStringLiteral("#F57C00");
}

QString deliveryStatusIcon(const QString &status)
{
    if (status == QLatin1String("Accepted"))
        return QStringLiteral("soup_kitchen");
    if (status == QLatin1String("Delivering"))
        return QStringLiteral("delivery_dining");
    if (status == QLatin1String("Delivered"))
        return QStringLiteral("check_circle");
    if (status == QLatin1String("Cancelled"))
        return QStringLiteral("cancel");
    return QStringLiteral("fiber_new");
}

bool deliveryClosed(const QString &status)
{
    return status == QLatin1String("Delivered") || status == QLatin1String("Cancelled");
}

// "Pending" is a payment method here and has nothing to do with the delivery status of the same
// name.
bool deliveryUnpaid(const base::Json &order)
{
    return base::jAnyText(order, "paymentMethod", QStringLiteral("Cash")) == QLatin1String("Pending");
}

std::optional<DeliveryStep> deliveryNextStep(const QString &status)
{
    if (status == QLatin1String("Pending"))
        return DeliveryStep{QStringLiteral("Accepted"), QStringLiteral("ຮັບອໍເດີ"), QStringLiteral("check")};
    if (status == QLatin1String("Accepted"))
        return DeliveryStep{QStringLiteral("Delivering"), QStringLiteral("ອອກສົ່ງ"), QStringLiteral("delivery_dining")};
    if (status == QLatin1String("Delivering"))
        return DeliveryStep{QStringLiteral("Delivered"), QStringLiteral("ສົ່ງສຳເລັດ"), QStringLiteral("done_all")};
    return std::nullopt;
}

// The result includes `deliveryStatus` itself. Completing an order turns a `paymentStatus` of
// "cod" into "paid" but leaves any other alone, so a transfer in "pending_verify" still waits for
// its check after delivery.
base::Json deliveryStepFields(const base::Json &order, const QString &to)
{
    base::Json fields{{"deliveryStatus", to.toStdString()}};
    if (to == QLatin1String("Accepted"))
        fields["kitchenStatus"] = "cooking";
    if (to == QLatin1String("Delivering"))
        fields["kitchenStatus"] = "done";
    if (to == QLatin1String("Delivered")) {
        fields["kitchenStatus"] = "done";
        fields["status"] = "completed";
        if (base::jAnyText(order, "paymentStatus") == QLatin1String("cod"))
            fields["paymentStatus"] = "paid";
    }
    return fields;
}

// An open order returns before its date is read, so it never ages out. The limit itself is outside
// the window: with nowMs 3,000,000,000 the cut-off is 408,000,000, and a closed order of exactly
// that time gives -1 while one a millisecond later is shown.
int deliveryTabOf(const base::Json &order, qint64 nowMs)
{
    const QString status = deliveryStatusOf(order);
    if (!deliveryClosed(status))
        return 0;
    if (deliveryDateMs(order) <= nowMs - kDeliveryWindowMs)
        return -1;
    return status == QLatin1String("Delivered") ? 1 : 2;
}

QString deliveryEmptyText(int tab)
{
    if (tab == 1)
        return QStringLiteral("ຍັງບໍ່ມີບິນທີ່ສົ່ງສຳເລັດ");
    if (tab == 2)
        return QStringLiteral("ບໍ່ມີບິນທີ່ຖືກຍົກເລີກ");
    return QStringLiteral("ຍັງບໍ່ມີອໍເດີຈັດສົ່ງ");
}

// `paymentStatus` decides first; the payment method is consulted only when it holds none of the
// three known values.
DeliveryPaymentLine deliveryPaymentLine(const base::Json &order)
{
    const QString status = base::jAnyText(order, "paymentStatus");
    DeliveryPaymentLine line;
    if (status == QLatin1String("paid"))
        line = {QStringLiteral("✅ ຈ່າຍແລ້ວ (ໂອນ)"), QStringLiteral("#2E7D32")};
    else if (status == QLatin1String("pending_verify"))
        line = {QStringLiteral("⏳ ໂອນແລ້ວ — ລໍກວດສະລິບ"), QStringLiteral("#EF6C00")};
    else if (status == QLatin1String("cod"))
        line = {QStringLiteral("💵 ຈ່າຍປາຍທາງ (COD)"), QStringLiteral("#C62828")};
    else if (deliveryUnpaid(order))
        line = {QStringLiteral("ຄ້າງຊຳລະ"), QStringLiteral("#C62828")};
    else
        line = {base::jAnyText(order, "paymentMethod", QStringLiteral("Cash")), QStringLiteral("#2E7D32")};
    // Both flags are set after the branches, because assigning a braced value to `line` resets
    // them to false.
    line.slip = !base::jAnyText(order, "slipImage").isEmpty();
    line.confirm = status == QLatin1String("pending_verify") || status == QLatin1String("cod");
    return line;
}

// Coordinates count only when both are JSON numbers. An address of blanks does not make the row
// tappable, and when both kinds are present the coordinates decide the trailing text.
DeliveryAddressRow deliveryAddressRow(const base::Json &order)
{
    DeliveryAddressRow row;
    const base::Json *lat = base::jFind(order, "deliveryLat");
    const base::Json *lng = base::jFind(order, "deliveryLng");
    row.coordinates = lat && lat->is_number() && lng && lng->is_number();
    const base::Json *address = base::jFind(order, "deliveryAddress");
    const QString text = address && address->is_string() ? QString::fromStdString(address->get<std::string>()) : QString();
    row.address = !text.trimmed().isEmpty();
    row.text = QStringLiteral("ທີ່ຢູ່: ") + (address && address->is_string() ? text : QStringLiteral("-"))
            + (row.coordinates ? QStringLiteral("  📍") : QString());
    row.trailing = row.coordinates ? QStringLiteral("ນຳທາງ") : row.address ? QStringLiteral("ແຜນທີ່") : QString();
    return row;
}

QUrl deliveryMapUrl(const base::Json &order)
{
    const DeliveryAddressRow row = deliveryAddressRow(order);
    if (!row.tappable())
        return {};
    // Fifteen significant digits keep the position exact enough; the default of six would turn
    // 102.633104 into 102.633.
    const QString value = row.coordinates
            ? QString::number(deliveryNumber(order, "deliveryLat"), 'g', 15) + QLatin1Char(',')
                    + QString::number(deliveryNumber(order, "deliveryLng"), 'g', 15)
            : base::jAnyText(order, "deliveryAddress");
    // The address is outside input: it is one percent-encoded query value, never part of the
    // link's own structure. "lat,lng" goes as it is.
    const QByteArray encoded = row.coordinates ? value.toLatin1() : QUrl::toPercentEncoding(value);
    // The value is already encoded ("A&B" is "A%26B" by now), so the link is parsed as encoded
    // text to keep those escapes.
    return QUrl::fromEncoded(QByteArrayLiteral("https://www.google.com/maps/search/?api=1&query=") + encoded, QUrl::StrictMode);
}

// The floor at zero comes after the fee is added: total 50,000, discount 60,000 and fee 15,000
// give 5,000, not 15,000.
base::Money deliveryFinalAmount(const base::Json &order, const base::Money &fee)
{
    const auto money = [&fee](double n) { return base::Money::fromDouble(n, fee.currency()); };
    return (money(deliveryNumber(order, "totalAmount")) - money(deliveryNumber(order, "discount")) + fee)
            .atLeastZero();
}

std::optional<QImage> deliverySlipImage(const QString &slip)
{
    // Without a comma lastIndexOf gives -1, so the cut starts at 0 and bare base64 is taken whole;
    // a data URL loses its header.
    const QString data = slip.mid(slip.lastIndexOf(QLatin1Char(',')) + 1);
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decodeUiImage(decoded.decoded);
}

} // namespace core
