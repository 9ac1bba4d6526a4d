/*
 * Paints the rounded fill first and lets QLabel draw the glyph over it, in the palette colour that
 * setColors stores.
 */
#include "ui/kit/widgets/icon_badge.h"

#include <QPainter>

namespace ui::kit {

IconBadge::IconBadge(const QString &glyph, int radius, QWidget *parent)
    : QLabel(glyph, parent)
    , _radius(radius)
{
    setAlignment(Qt::AlignCenter);
}

void IconBadge::setColors(const QColor &fill, const QColor &glyph)
{
    _fill = fill;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, glyph);
    setPalette(pal);
    update();
}

void IconBadge::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLabel opens its own, as a widget takes one
        // painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_fill);
        const QRectF box = QRectF(rect());
        // With a negative radius a 40 × 40 badge gets 20, a full circle.
        const qreal r = _radius < 0 ? qMin(box.width(), box.height()) / 2.0 : qreal(_radius);
        painter.drawRoundedRect(box, r, r);
    }
    QLabel::paintEvent(event);
}

} // namespace ui::kit

#include "moc_icon_badge.cpp"
