/*
 * Turns cart lines and sale totals into the JSON document a customer-facing page reads, and builds
 * the picture addresses and the link that go with it. A caller makes lines with fromCartItem, puts
 * them in a DisplayDocument beside the totals and lets toJson write it out. The source argument
 * picks the fields that differ between the two writers, so a line and its document need the same
 * one. Nothing here keeps state between calls.
 */
#include "core/display/customer_display.h"

#include "core/catalogue/categories/category_kind.h"
#include "core/docstore/field_value.h"
#include "core/sale/cart_item.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>

namespace core {

QString displayStateName(DisplayState state)
{
    switch (state) {
    case DisplayState::Idle:
        return QStringLiteral("idle");
    case DisplayState::Cart:
        return QStringLiteral("cart");
    case DisplayState::Paying:
        return QStringLiteral("paying");
    case DisplayState::Paid:
        return QStringLiteral("paid");
    }
    // Reached only when state holds a value outside the enum. The switch has no default, so a
    // compiler can still warn when a new state is left out.
    return QStringLiteral("idle");
}

DisplayLine DisplayLine::fromCartItem(const CartItem &item, DisplaySource source)
{
    QString text = item.product.name;
    if (source == DisplaySource::Counter) {
        const QString size = sizeDisplayText(item.size, item.sizeLabel);
        if (!size.isEmpty())
            text += QStringLiteral(" (") + size + QLatin1Char(')');
    }
    if (!item.variantLabel.isEmpty())
        text += QLatin1Char(' ') + item.variantLabel;
    // The thumbnail stays empty here; a caller that wants one sets it on the line before toJson.
    DisplayLine line;
    line.text = text;
    line.quantity = item.quantity;
    line.total = item.totalPrice;
    return line;
}

base::Json DisplayDocument::toJson(DisplaySource source, qint64 nowMs) const
{
    const bool counter = source == DisplaySource::Counter;
    base::Json lines = base::Json::array();
    const size_t count = std::min(items.size(), size_t(maxLines));
    for (size_t i = 0; i < count; ++i) {
        const DisplayLine &l = items[i];
        base::Json m = base::Json::object();
        m["n"] = base::toStd(l.text);
        m["q"] = l.quantity;
        m["p"] = l.total.toDouble();
        if (counter && !l.thumbnail.isEmpty())
            m["img"] = base::toStd(l.thumbnail);
        lines.push_back(std::move(m));
    }
    base::Json doc = base::Json::object();
    doc["state"] = base::toStd(displayStateName(state));
    doc["shopName"] = base::toStd(shopName);
    doc["items"] = std::move(lines);
    doc["total"] = total.toDouble();
    doc["qr"] = base::toStd(qr);
    doc["change"] = change.toDouble();
    if (counter) {
        doc["queue"] = queue;
        doc["memberName"] = base::toStd(memberName);
        doc["pointsEarned"] = pointsEarned;
        doc["pointsTotal"] = pointsTotal;
        doc["ts"] = nowMs;
    } else {
        doc["ccy"] = base::toStd(currencyWord);
        doc["ts"] = FieldValue::serverTimestamp();
    }
    return doc;
}

QString defaultDisplayShopName()
{
    return QStringLiteral("Vexlo Plondi");
}

QString displayImageAddress(const QString &image)
{
    if (image.isEmpty())
        return {};
    if (image.startsWith(QLatin1String("http"))) {
        // A path ending in "/api/files/a.png" gets "?thumb=128x128" appended. With a "?" already
        // there, a second one would not start a new query, so that address stays as it is.
        if (image.contains(QLatin1String("/api/files/")) && !image.contains(QLatin1Char('?')))
            return image + QStringLiteral("?thumb=128x128");
        return image;
    }
    if (image.startsWith(QLatin1String("data:")))
        return image;
    return {};
}

QString displayLink(const QString &menuBaseUrl, const QString &shopId, const QString &displayKey)
{
    // Shop "A" with key "B" gives "A|B", which encodes to "QXxC"; key "BC" gives "QXxCQw==",
    // padding included.
    const QByteArray payload = (shopId + QLatin1Char('|') + displayKey).toUtf8();
    // Base64url keeps its "=" padding: the display page decodes the parameter with a decoder
    // that expects whole groups.
    const QByteArray d = payload.toBase64(QByteArray::Base64UrlEncoding);
    return menuBaseUrl + QStringLiteral("/?d=") + QString::fromLatin1(d);
}

} // namespace core
