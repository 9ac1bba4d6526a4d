/*
 * Stacks caption, QR code and hint in one centred column and encodes it as PNG; the height follows
 * from the measured texts and the code.
 */
#include "core/render/qr_slip.h"

#include "core/common/image_png.h"
#include "core/render/text_box.h"

#include <cmath>

namespace core {

namespace {

constexpr double kWidth = 384;

TextBox slipText(const QString &text, double size, int weight)
{
    TextStyle style;
    style.pixelSize = size;
    style.weight = weight;
    style.align = Qt::AlignHCenter;
    style.lineHeight = 1.15;
    style.maxWidth = kWidth - 24;
    return TextBox(text, style);
}

} // namespace

// The height adds 14 above and below the title, 10 above the hint and 16 under it: with c 35, q
// 300 and a hint of 20 it is 409. Fractions round up.
Picture buildQrSlipPicture(const QImage &qr, const QString &caption)
{
    const TextBox title = slipText(caption, 30, 700);
    const TextBox hint = slipText(QStringLiteral("ສະແກນສັ່ງ"), 17, 400);
    const double q = qr.width();
    const double c = title.height();
    Picture picture(QSizeF(kWidth, std::ceil(c + 14 + 14 + q + hint.height() + 10 + 16)));
    picture.addText(title, QPointF((kWidth - title.width()) / 2, 14));
    picture.addImage(qr, QRectF((kWidth - q) / 2, c + 28, q, q), false);
    picture.addText(hint, QPointF((kWidth - hint.width()) / 2, c + 28 + q + 10));
    return picture;
}

QByteArray buildQrSlipPng(const QImage &qr, const QString &caption)
{
    return imageToPng(buildQrSlipPicture(qr, caption).toImage());
}

} // namespace core
