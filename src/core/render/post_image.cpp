/*
 * Composes a product's square post as a Picture and encodes it as PNG. buildProductPostPng calls
 * productPostPicture, which lays the items down back to front: the photo area, the labels over it,
 * then a white panel with texts on the left and the QR code on the right. Coordinates are fixed on
 * the kPostSide square except in the text column, where the heights postPut returns push the later
 * rows down.
 */
#include "core/render/post_image.h"

#include "base/error.h"
#include "base/money.h"
#include "core/common/qr_image.h"
#include "core/money/shop_currency.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace core {

namespace {

constexpr QRgb kPostInk = 0xFF1F2430;
constexpr QRgb kPostGrey = 0xFF6B7280;

// Replaces the alpha of `rgb`: 0.45 × 255 = 114.75 gives 115.
QRgb postAlpha(QRgb rgb, double alpha)
{
    return qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), int(std::lround(alpha * 255)));
}

TextBox postText(const QString &text, double size, bool bold, QRgb color, double width = kPostSide, int lines = 1)
{
    TextStyle s;
    // The family stays empty: the bundled Noto Sans Lao.
    s.pixelSize = size;
    s.weight = bold ? 700 : 400;
    s.color = color;
    s.lineHeight = 1.25;
    s.maxWidth = width;
    s.maxLines = lines;
    return TextBox(text, s);
}

// Draws `box` at `at`, or centred on it; gives its height.
double postPut(Picture &pic, const TextBox &box, QPointF at, bool centred = false)
{
    const QPointF topLeft = centred ? at - QPointF(box.width() / 2, box.height() / 2) : at;
    pic.addText(box, topLeft);
    return box.height();
}

} // namespace

// The guard keeps the divisor above zero. 25,000 down to 20,000 gives 20; 100,000 down to 99,600
// is 0.4 and rounds to 0, for which the badge is left out.
int discountPct(const ProductPost &post)
{
    if (!(post.comparePrice > post.price) || !post.comparePrice.isPositive())
        return 0;
    const double compareUnits = double(post.comparePrice.units());
    return int(base::roundHalfAway(
            (compareUnits - double(post.price.units())) * 100.0 / compareUnits));
}

QString postMoney(const base::Money &amount)
{
    return amount.format();
}

Picture productPostPicture(const ProductPost &post)
{
    Picture pic(QSizeF(kPostSide, kPostSide));
    pic.setClipToSize(true);
    pic.addRect(QRectF(0, 0, kPostSide, kPostSide), 0xFFFFFFFF);
    const QRectF photoArea(0, 0, kPostSide, 760);
    pic.addRect(photoArea, 0xFFF1EEEA);
    // Stays null when there are no bytes or they don't decode; both cases end in the placeholder
    // text.
    QImage photo;
    if (post.imageBytes && !post.imageBytes->isEmpty())
        photo.loadFromData(*post.imageBytes);
    if (!photo.isNull())
        pic.addImage(photo, photoArea, ImageFit::Cover);
    else
        postPut(pic, postText(QStringLiteral("ບໍ່ມີຮູບ"), 60, false, postAlpha(0xFF000000, 0.26)), QPointF(540, 380), true);

    if (post.isFlash) {
        // Measured before its pill is drawn, which adds 24 pixels left and right and 10 above and
        // below.
        const TextBox flash = postText(QStringLiteral("FLASH SALE"), 44, true, 0xFFFFFFFF);
        pic.addRect(QRectF(40, 40, flash.width() + 48, flash.height() + 20), 0xFF7C3AED, 0, 40);
        pic.addText(flash, QPointF(64, 50));
    }
    if (const int pct = discountPct(post); pct > 0) {
        // Only the bottom-left corner is curved: a rounded rectangle under two square patches.
        pic.addRect(QRectF(830, 0, 250, 150), 0xFFE11D48, 0, 48);
        pic.addRect(QRectF(830, 0, 250, 48), 0xFFE11D48);
        pic.addRect(QRectF(878, 0, 202, 150), 0xFFE11D48);
        postPut(pic, postText(QStringLiteral("-%1%").arg(pct), 84, true, 0xFFFFFFFF), QPointF(955, 75), true);
    }

    pic.addRect(QRectF(0, 760, kPostSide, 320), 0xFFFFFFFF);
    // The OR makes the bar opaque whatever alpha the brand colour carries.
    pic.addRect(QRectF(0, 760, kPostSide, 10), post.brandColor | 0xFF000000);
    const double h1 = postPut(pic, postText(post.name, 50, true, kPostInk, 720, 2), QPointF(40, 800));
    const QRgb brand = post.brandColor;
    // Darkened to 65 % per channel, fractions cut: the default F57C00 becomes 159, 80, 0.
    const QRgb priceInk = qRgb(int(qRed(brand) * 0.65), int(qGreen(brand) * 0.65), int(qBlue(brand) * 0.65));
    const QString priceText =
            postMoney(post.price) + QLatin1Char(' ') + ccyWord(post.price.currency());
    const double h2 = postPut(pic, postText(priceText, 70, true, priceInk, 720), QPointF(40, 812 + h1));
    if (post.comparePrice > post.price) {
        // The price is built again with width 0 in place of 720 just to measure it; this box is
        // not painted. At 400 wide the struck price starts at 464 and may take 296, ending at 760,
        // short of the QR card at 792. A price 690 or wider leaves the earlier one out.
        const double w = postText(priceText, 70, true, priceInk, 0).width();
        if (w + 30 < 720) {
            const TextBox struck = postText(postMoney(post.comparePrice), 40, false, postAlpha(0xFF000000, 0.45), 720 - w - 24);
            const QPointF at(40 + w + 24, 812 + h1 + 22);
            pic.addText(struck, at);
            const double mid = at.y() + struck.height() / 2;
            pic.addLine(QLineF(at.x(), mid, at.x() + struck.width(), mid), 2, postAlpha(0xFF000000, 0.45));
        }
    }
    postPut(pic, postText(post.shopName + QStringLiteral(" · ສັ່ງອອນລາຍ ສົ່ງທົ່ວລາວ"), 34, false, kPostGrey, 720),
            QPointF(40, 812 + h1 + h2 + 8));

    pic.addRect(QRectF(792, 782, 256, 256), 0xFFFFFFFF, 0, 16);
    if (const auto qr = qrMatrix(post.link, QrLevel::M)) {
        // The two added modules leave a margin at least one module wide on each side: 25 modules
        // give 240 / 27 = 8 and an offset of 20.
        const int module = 240 / (qr->size + 2);
        const double offset = (240 - qr->size * module) / 2.0;
        for (int r = 0; r < qr->size; ++r)
            for (int c = 0; c < qr->size; ++c)
                if (qr->at(r, c))
                    pic.addBar(QRectF(800 + offset + c * module, 790 + offset + r * module, module, module));
    }
    postPut(pic, postText(QStringLiteral("ສະແກນສັ່ງຊື້"), 30, false, kPostGrey), QPointF(920, 1052), true);
    return pic;
}

QByteArray buildProductPostPng(const ProductPost &post)
{
    const QImage image = productPostPicture(post).toImage();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image and a failed encode raise the same error.
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw base::Error(QStringLiteral("ສ້າງຮູບບໍ່ໄດ້"), QStringLiteral("post picture not encoded"));
    return bytes;
}

} // namespace core
