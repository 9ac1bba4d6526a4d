#pragma once

// The square post picture a shop shares on social media for one product: the photo on top,
// the name, the price (the earlier price struck and a discount badge when there is one, a
// "FLASH SALE" label during a flash sale), the shop's name and a QR code of the product's
// storefront page. Drawn as a display list on 1080 × 1080 and encoded as PNG. The thread that
// has the application object (text layout).

#include "base/money.h"
#include "core/render/picture.h"

#include <QByteArray>
#include <QRgb>
#include <QString>

#include <optional>

namespace core {

struct ProductPost
{
    QString name;
    // In the shop's base currency, whose word the price shows with.
    base::Money price; // shown large (the flash price while a flash sale runs)
    base::Money comparePrice; // struck when above price; 0 = none
    bool isFlash = false;
    std::optional<QByteArray> imageBytes; // the encoded photo, any format Qt reads
    QString link;                         // the QR code's content
    QString shopName;
    QRgb brandColor = 0xFFF57C00;
};

inline constexpr int kPostSide = 1080;

// (compare − price) × 100 / compare, halves away from zero, when compare is above the price
// and above 0; else 0.
int discountPct(const ProductPost &post);
// The amount as its money shows it: "20,000".
QString postMoney(const base::Money &amount);

Picture productPostPicture(const ProductPost &post);
// The picture as PNG bytes; base::Error when it cannot be encoded.
QByteArray buildProductPostPng(const ProductPost &post);

} // namespace core
