/*
 * Records drawing commands as a list of items and later replays them on any QPainter or into a new
 * image. The add methods only fill in an item, while paint sets pen, brush and render hints as
 * each kind needs. Items are drawn in the order they were added, so later ones cover earlier ones.
 * Coordinates are the picture's own, starting at its top left.
 */
#include "core/render/picture.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace core {

// The size is taken from the finished layout, but painting uses only the top left corner of the
// rectangle.
void Picture::addText(const TextBox &text, QPointF topLeft)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.rect = QRectF(topLeft, QSizeF(text.width(), text.height()));
    item.color = text.style().color;
    item.text = text;
    _items.append(std::move(item));
}

void Picture::addLine(QLineF line, double stroke, QRgb color)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Line;
    item.line = line;
    // Painting works from item.line; this rectangle is just its bounds, with no height for a level
    // line.
    item.rect = QRectF(line.p1(), line.p2()).normalized();
    item.stroke = stroke;
    item.color = color;
    _items.append(std::move(item));
}

// A stroke of 0 fills the rectangle. Above 0 only the outline is drawn, centred on the edge, so
// half the stroke lies outside.
void Picture::addRect(const QRectF &rect, QRgb color, double stroke, double radius)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Rect;
    item.rect = rect;
    item.color = color;
    item.stroke = stroke;
    item.radius = radius;
    _items.append(std::move(item));
}

// The rotation is in radians, clockwise about the rectangle's centre. It is set on the last item,
// so addRect must append exactly one.
void Picture::addTurnedRect(const QRectF &rect, QRgb color, double rotation)
{
    addRect(rect, color);
    _items.last().rotation = rotation;
}

void Picture::addImage(const QImage &image, const QRectF &target, bool smooth)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Image;
    item.rect = target;
    item.image = image;
    item.smooth = smooth;
    _items.append(std::move(item));
}

void Picture::addImage(const QImage &image, const QRectF &box, ImageFit fit, double radius,
        double opacity, double rotation)
{
    QRectF target = box;
    // Contain shrinks the target itself: a 200 × 100 image in a 100 × 100 box is drawn 100 × 50,
    // 25 below the top. A radius then rounds the picture's corners, not the box's. Cover keeps the
    // box and crops while painting.
    if (fit == ImageFit::Contain && !image.isNull()) {
        QSizeF s = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s);
    }
    DrawItem item;
    item.kind = DrawItem::Kind::Image;
    item.rect = target;
    item.image = image;
    item.smooth = true;
    item.radius = radius;
    item.opacity = opacity;
    item.rotation = rotation;
    item.cover = fit == ImageFit::Cover;
    _items.append(std::move(item));
}

// Copies the items only; the other picture's size and clip are not carried over. Both rect and
// line move, since lines are painted from the one and the other kinds from the other.
void Picture::append(const Picture &other, QPointF offset)
{
    for (DrawItem item : other._items) {
        item.rect.translate(offset);
        item.line.translate(offset);
        _items.append(std::move(item));
    }
}

void Picture::addBar(const QRectF &rect, QRgb color)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Bar;
    item.rect = rect;
    item.color = color;
    _items.append(std::move(item));
}

namespace {

void paintPictureImage(QPainter &painter, const DrawItem &item)
{
    painter.setRenderHint(QPainter::Antialiasing, item.smooth);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, item.smooth);
    // Images without effects skip the saved state and the clip.
    const bool plain = item.opacity >= 1 && item.rotation == 0 && !item.cover && item.radius <= 0;
    if (plain) {
        painter.drawImage(item.rect, item.image);
        return;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * item.opacity);
    if (item.rotation != 0) {
        const QPointF c = item.rect.center();
        // Moves the centre to the origin, turns, and moves back. The clip below is set afterwards,
        // so rounded corners turn with the image.
        painter.translate(c);
        painter.rotate(item.rotation * 180.0 / M_PI);
        painter.translate(-c);
    }
    if (item.radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(item.rect, item.radius, item.radius);
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    QRectF source(QPointF(0, 0), QSizeF(item.image.size()));
    if (item.cover && !item.image.isNull() && !item.rect.isEmpty()) {
        // Finds the largest centred part of the image with the target's proportions. For a 200 ×
        // 100 image and a 50 × 50 target that is 100 × 100, starting at x = 50.
        const QSizeF s = item.rect.size().scaled(source.size(), Qt::KeepAspectRatio);
        source = QRectF(source.center() - QPointF(s.width() / 2, s.height() / 2), s);
    }
    painter.drawImage(item.rect, item.image, source);
    painter.restore();
}

} // namespace

void Picture::paint(QPainter &painter) const
{
    if (_clip) {
        painter.save();
        // Intersecting keeps a clip the caller has already set on the painter.
        painter.setClipRect(QRectF(QPointF(0, 0), _size), Qt::IntersectClip);
    }
    for (const DrawItem &item : _items) {
        switch (item.kind) {
        case DrawItem::Kind::Text:
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            item.text.paint(painter, item.rect.topLeft());
            break;
        case DrawItem::Kind::Line: {
            painter.setRenderHint(QPainter::Antialiasing, true);
            QPen pen(QColor::fromRgba(item.color), item.stroke);
            // Qt's default square cap would lengthen the line by half the stroke at each end.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(item.line);
            break;
        }
        case DrawItem::Kind::Rect: {
            painter.setRenderHint(QPainter::Antialiasing, true);
            if (item.stroke > 0) {
                painter.setPen(QPen(QColor::fromRgba(item.color), item.stroke));
                painter.setBrush(Qt::NoBrush);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor::fromRgba(item.color));
            }
            if (item.rotation != 0) {
                painter.save();
                painter.translate(item.rect.center());
                painter.rotate(item.rotation * 180.0 / M_PI);
                painter.translate(-item.rect.center());
            }
            if (item.radius > 0)
                painter.drawRoundedRect(item.rect, item.radius, item.radius);
            else
                painter.drawRect(item.rect);
            if (item.rotation != 0)
                painter.restore();
            break;
        }
        case DrawItem::Kind::Image:
            paintPictureImage(painter, item);
            break;
        case DrawItem::Kind::Bar:
            // Without antialiasing a bar gets no grey edge pixels, even at fractional positions.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.fillRect(item.rect, QColor::fromRgba(item.color));
            break;
        }
    }
    if (_clip)
        painter.restore();
}

QImage Picture::toImage() const
{
    // Rounded up so that a fractional edge is not lost: 100.2 becomes 101. The minimum of 1 avoids
    // a null image, which cannot be painted on.
    const int w = std::max(1, int(std::ceil(_size.width())));
    const int h = std::max(1, int(std::ceil(_size.height())));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}

} // namespace core
