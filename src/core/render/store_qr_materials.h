#pragma once

// The printed and shared materials of the shop's permanent storefront link: a table tent card
// (A5), a door poster (A4), a black-and-white box sticker and a 9:16 story picture, each a
// display list at its canvas size that is shown scaled and rendered at canvas × scale. Each
// material's QR code carries the link with "?s=<id>". The thread that has the application
// object (text layout).

#include "core/render/picture.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace core {

struct StoreQrMaterial
{
    QString id;
    QString title;
    QString description;
    QSizeF canvas;
    double scale;
};
// "tent", "poster", "pack", "story", in that order.
const QList<StoreQrMaterial> &storeQrMaterials();
const StoreQrMaterial &storeQrMaterial(const QString &id);

// What the materials show.
struct StoreQrTexts
{
    QString headline;
    QString subline;
    QString footer;
    QString tagline;
    QString shopName; // trimmed; "ຮ້ານຂອງເຮົາ" when empty
    QImage logo;      // null: the letter circle, and codes without a logo
    QImage cover;     // null: plain brand colour
    QColor brand;
    QString qrLink;
};

// The link, "?s=" and the id, appended as they are.
QString storeQrData(const QString &qrLink, const QString &id);
// The link without a leading "http://" or "https://".
QString storeQrShortLink(const QString &qrLink);
// The letter of the logo circle: the first grapheme after a leading "ຮ້ານ" and its blanks;
// the name's own first grapheme when nothing follows.
QString storeQrLetter(const QString &shopName);
// "ຮ້ານຂອງເຮົາ" for an empty (trimmed) name.
QString storeQrShopName(const QString &stored);

Picture storeQrPicture(const QString &id, const StoreQrTexts &texts);
// The screen's own code of the link, unchanged: a QR of side `side` (with the logo when there
// is one) on a white square with a margin of 10 around it.
Picture storeQrLinkPicture(const StoreQrTexts &texts, double side = 180);
// The material at canvas × scale as PNG bytes.
QByteArray storeQrPng(const QString &id, const StoreQrTexts &texts);
// The picture painted at `scale` (transparent parts white).
QImage renderPictureScaled(const Picture &picture, double scale);

} // namespace core
