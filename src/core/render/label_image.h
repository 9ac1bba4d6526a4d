#pragma once

// A product label as a strip of receipt width, for shops that print labels on the receipt
// printer: shop name, product name, second line, a Code 128 barcode or a QR symbol, the code's
// characters and the price, centred one below the other. Labels without a symbol get larger
// texts. Kept in grey (not made black and white): the printer path decides which pixels print.
// The thread that has the application object.

#include "base/money.h"
#include "core/render/label_style.h"
#include "core/render/picture.h"

#include <QByteArray>
#include <QString>

namespace core {

// `shopName` is "" unless the style shows the shop; `price` is in the base currency, shown as
// that money with its sign. A code the Code 128 encoder refuses throws LabelCodeError.
Picture buildLabelPicture(const QString &code, const QString &name, const QString &shopName,
        const LabelStyle &style, const QString &sub, bool is80mm, const base::Money &price);
QByteArray buildLabelPng(const QString &code, const QString &name, const QString &shopName,
        const LabelStyle &style, const QString &sub, bool is80mm, const base::Money &price);

// A record's price text as the strip's price in `currency`: "," removed, read as money, rounded
// once; 0 when it is none.
base::Money labelPriceOf(const QString &priceText, const QString &currency);

} // namespace core
