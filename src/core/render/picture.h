#pragma once

// The display list every printed picture and page is drawn from: text boxes, lines, filled or
// outlined (rounded) rectangles, images and bar rectangles, in painting order, in the
// picture's own pixel coordinates. It paints onto any QPainter: a QImage for the receipt
// printer, or a PDF or printer page scaled to points. Tests read the list itself (the kind,
// rectangle, text and style of every item) instead of comparing pixels. Value type.

#include "core/render/text_box.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QRgb>
#include <QSizeF>

class QPainter;

namespace core {

struct DrawItem
{
    enum class Kind { Text, Line, Rect, Image, Bar };

    Kind kind = Kind::Rect;
    QRectF rect; // where it lands: the text box, the line's bounds, the rectangle, the image
    QRgb color = 0xFF000000;
    // Line: the segment and its stroke. Rect: stroke 0 fills, above 0 outlines.
    QLineF line;
    double stroke = 0;
    double radius = 0;
    TextBox text;
    QImage image;
    bool smooth = true; // Image: filtered scaling and anti-aliasing
    // Image: drawn at this opacity, turned by `rotation` radians about the centre of `rect`
    // (a Rect turns too);
    // `cover` fills `rect` with the picture's middle (cropped, aspect kept) instead of
    // stretching it; `radius` rounds the clip of the picture's corners.
    double opacity = 1;
    double rotation = 0;
    bool cover = false;
};

// How a picture fills its box: stretched, fitted whole ("contain") or cropped to fill.
enum class ImageFit { Stretch, Contain, Cover };

class Picture
{
public:
    Picture() = default;
    explicit Picture(QSizeF size)
        : _size(size)
    { }

    QSizeF size() const { return _size; }
    // Painting is clipped to the picture's own rectangle (pages: nothing spills past the sheet).
    void setClipToSize(bool clip) { _clip = clip; }
    bool clipsToSize() const { return _clip; }
    void setSize(QSizeF size) { _size = size; }
    const QList<DrawItem> &items() const { return _items; }

    void addText(const TextBox &text, QPointF topLeft);
    void addLine(QLineF line, double stroke, QRgb color);
    void addRect(const QRectF &rect, QRgb color, double stroke = 0, double radius = 0);
    // A filled square turned by `rotation` radians about its centre (an ornament's diamond).
    void addTurnedRect(const QRectF &rect, QRgb color, double rotation);
    void addImage(const QImage &image, const QRectF &target, bool smooth);
    // The picture fitted into `box` as `fit` says (Contain centres it), rounded by `radius`,
    // at `opacity`, turned by `rotation` radians about its centre.
    void addImage(const QImage &image, const QRectF &box, ImageFit fit, double radius = 0,
            double opacity = 1, double rotation = 0);
    // Items added from here on are moved by `offset` (for laying out blocks placed later).
    void append(const Picture &other, QPointF offset);
    // A filled rectangle drawn without anti-aliasing: a bar of a barcode or a QR module, whose
    // edges must stay on whole printer dots.
    void addBar(const QRectF &rect, QRgb color = 0xFF000000);

    void paint(QPainter &painter) const;
    // ceil(width) × ceil(height) pixels on white, 32-bit.
    QImage toImage() const;

private:
    QSizeF _size;
    QList<DrawItem> _items;
    bool _clip = false;
};

} // namespace core
