/*
 * Draws a courier's logo as a fixed-size square with rounded corners, or a truck glyph on a beige
 * ground when there is no image. The constructors settle the image once, from a courier code or
 * from the caller. Screen painting and off-screen rendering then share one drawing routine, so
 * both give the same picture.
 */
#include "ui/kit/theme/courier_logo.h"

#include "core/online/couriers.h"
#include "ui/kit/theme/material_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

CourierLogo::CourierLogo(const QString &code, int size, QWidget *parent)
    : QWidget(parent)
    , _size(size)
{
    setObjectName(QStringLiteral("courier-logo"));
    setFixedSize(size, size);
    // A code without an asset leaves _logo null, which selects the glyph when painting.
    if (const std::optional<QString> asset = core::courierLogoAsset(code))
        _logo = QImage(QStringLiteral(":/") + *asset);
}

CourierLogo::CourierLogo(const QImage &logo, int size, QWidget *parent)
    : QWidget(parent)
    , _size(size)
    , _logo(logo)
{
    setObjectName(QStringLiteral("courier-logo"));
    setFixedSize(size, size);
}

QImage CourierLogo::rendered() const
{
    QImage out(_size, _size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the clipped corners are never painted over.
    out.fill(Qt::transparent);
    QPainter p(&out);
    paintInto(p);
    return out;
}

void CourierLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintInto(p);
}

void CourierLogo::paintInto(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, _size, _size);
    QPainterPath clip;
    clip.addRoundedRect(square, 0.22 * _size, 0.22 * _size);
    p.setClipPath(clip);
    if (!_logo.isNull()) {
        // Cover: the shorter side fills the square, the longer one is cropped in the middle.
        const QSizeF scaled = QSizeF(_logo.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // A 200x100 logo at size 50 scales to 100x50 and starts at x = -25, so the clip cuts 25
        // from each side.
        const QRectF target((_size - scaled.width()) / 2, (_size - scaled.height()) / 2, scaled.width(), scaled.height());
        p.drawImage(target, _logo);
        return;
    }
    p.fillRect(square, QColor(0xF1, 0xEC, 0xE4));
    // Truncation would turn size 1 into 0, hence the minimum of 1; size 40 gives 24.
    p.setFont(materialFont(qMax(1, int(0.6 * _size))));
    p.setPen(QColor(0x8A, 0x7F, 0x72));
    p.drawText(square, Qt::AlignCenter, materialGlyph(QStringLiteral("local_shipping")));
}

} // namespace ui

#include "moc_courier_logo.cpp"
