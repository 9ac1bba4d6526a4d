/*
 * Fills a parcel label from an order map and the shop's data. shippingLabelFor chooses the
 * sender's name, phone and currency, then calls ShippingLabel::fromOrder, which reads everything
 * else from the order. Missing or ill-typed parts leave their fields empty or zero, so a label
 * comes out even for an incomplete order. The label holds its own values and does not refer back
 * to the maps.
 */
#include "core/online/shipping_label.h"

#include "base/json_reader.h"
#include "core/money/shop_currency.h"
#include "core/online/online_order.h"
#include "core/storefront/cod_guard.h"

#include <QStringList>

namespace core {

namespace {

// Checks for a map first, so fromOrder can read from an order or shop map that is null or of
// another type.
QString labelTextOf(const base::Json &map, std::string_view key)
{
    return map.is_object() ? base::jAnyText(map, key) : QString();
}

} // namespace

ShippingLabel ShippingLabel::fromOrder(const base::Json &order, const QString &senderName,
        const QString &senderPhone, const QString &shopUrl, const QString &currency)
{
    ShippingLabel l;
    const QString id = labelTextOf(order, "id");
    // Gives the same characters as shortOrderId without its "#", so the parcel can be matched to
    // the card on screen.
    l.orderNo = id.section(QLatin1Char('-'), -1).toUpper().right(6);
    const base::Json *created = order.is_object() ? base::jFind(order, "createdMs") : nullptr;
    l.createdMs = created && created->is_number() ? qint64(created->get<double>()) : 0;

    const base::Json &customer = onlineMapOf(order, "customer");
    l.recipient = labelTextOf(customer, "name");
    l.recipientPhone = labelTextOf(customer, "phone");
    QStringList place;
    // The province is left out because the label has its own field for it; onlineAddressOf joins
    // all three.
    for (const char *key : {"address", "district"}) {
        const QString t = labelTextOf(customer, key).trimmed();
        if (!t.isEmpty())
            place << t;
    }
    l.address = place.join(QStringLiteral(", "));
    l.province = labelTextOf(customer, "province");
    l.note = labelTextOf(customer, "note");

    const base::Json &courier = onlineMapOf(order, "courier");
    l.courierName = labelTextOf(courier, "name");
    l.courierBranch = labelTextOf(courier, "branch");

    l.isCod = labelTextOf(onlineMapOf(order, "payment"), "method") == QLatin1String("cod");
    const base::Json *total = order.is_object() ? base::jFind(order, "total") : nullptr;
    // The order's total as the money it shows, rounded once; none, or not a number, is zero.
    const base::Money whole =
            shopMoney((total ? base::jNumberOf(*total) : std::nullopt).value_or(0.0), currency);
    l.currency = currency;
    // On delivery, total 100000 with deposit 30000 leaves 70000 to collect. For other payments
    // this holds the full total though no cash is due, so read it together with isCod.
    l.codAmount = l.isCod ? whole - base::Money::ofUnits(depositOf(order), currency) : whole;

    const QString mode = labelTextOf(onlineMapOf(order, "shipping"), "mode");
    // Only a missing or empty mode becomes "destination"; other text is passed on as stored.
    l.feeMode = mode.isEmpty() ? QStringLiteral("destination") : mode;

    QStringList items;
    const base::Json *lines = order.is_object() ? base::jFind(order, "items") : nullptr;
    if (lines && lines->is_array())
        for (const base::Json &line : *lines) {
            if (!line.is_object())
                continue;
            QString text = labelTextOf(line, "name");
            const base::Json *variant = base::jFind(line, "variant");
            if (variant && variant->is_object())
                text += QStringLiteral(" (") + labelTextOf(*variant, "label") + QLatin1Char(')');
            items << text + QStringLiteral(" ×") + labelTextOf(line, "qty");
        }
    l.itemsText = items.join(QStringLiteral(", "));

    // The address uses the full id, not the shortened orderNo. `shopUrl` is joined as it stands,
    // so a slash at its end would be doubled.
    if (!shopUrl.isEmpty() && !id.isEmpty())
        l.trackUrl = shopUrl + QStringLiteral("/o/") + id;
    l.senderName = senderName;
    l.senderPhone = senderPhone;
    return l;
}

ShippingLabel shippingLabelFor(const base::Json &order, const base::Json &shopConfig, const base::Json &storefront,
                               const QString &shopUrl)
{
    // Trimmed before the test, so a contact phone of blanks also falls back to the shop's phone.
    QString phone = labelTextOf(storefront, "contactPhone").trimmed();
    if (phone.isEmpty())
        phone = labelTextOf(shopConfig, "shopPhone").trimmed();
    // An empty base currency is handed to ShopCurrency::known as no value, not as an empty code.
    const QString currency = labelTextOf(shopConfig, "baseCurrency");
    return ShippingLabel::fromOrder(order, labelTextOf(shopConfig, "shopName"), phone, shopUrl,
            ShopCurrency::known(currency.isEmpty() ? std::nullopt : std::optional(currency)));
}

} // namespace core
