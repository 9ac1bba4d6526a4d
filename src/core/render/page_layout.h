#pragma once

// A small block layout for A4-style pages drawn into a core::Picture: columns, rows with
// fixed and flexible children, gaps, boxes with an inset, fill, rounded corners and rules on
// chosen sides, full-width rules, pictures and free drawings. Each block answers the width it
// takes and its height for a given width, and paints itself into a rectangle; heights are
// known before anything is painted, so a page knows its content height. Texts are TextBoxes
// (Lao broken between words) and align themselves within the width they are given.
// Immutable blocks, shared by pointer; the thread that has the application object.

#include "core/render/picture.h"

#include <QList>
#include <QMarginsF>

#include <functional>
#include <memory>
#include <optional>

namespace core::page {

class Block
{
public:
    virtual ~Block() = default;
    // The width taken when up to `avail` is offered (a text's own width, a box's fixed width).
    virtual double widthFor(double avail) const = 0;
    virtual double heightFor(double width) const = 0;
    // Paints into `rect`; rows hand their children the row's height.
    virtual void paint(Picture &picture, const QRectF &rect) const = 0;
};

using BlockP = std::shared_ptr<const Block>;

BlockP text(const QString &text, const TextStyle &style);
// Empty space: a gap in a column (height) or in a row (width).
BlockP space(double width, double height);
inline BlockP gap(double height) { return space(0, height); }
inline BlockP hgap(double width) { return space(width, 0); }
// Children one under another, each offered the column's whole width. A column in a row takes
// the widest of its children (a column "as small as its content").
BlockP column(QList<BlockP> children);
// A rule `height` high across the whole width.
BlockP rule(double height, QRgb color);

struct RowChild
{
    BlockP block;
    double flex = 0; // above 0: a share of the width the fixed children leave
};
enum class RowAlign { Top, Center, Bottom };
struct RowStyle
{
    RowAlign align = RowAlign::Top;
    bool spaceBetween = false; // without flexible children: the spare width goes between them
    bool toEnd = false;        // without flexible children: the children sit at the right edge
};
BlockP row(QList<RowChild> children, RowStyle style = {});
// A flexible empty child: pushes what follows to the right edge.
RowChild spring(double flex = 1);

struct Side
{
    double width = 0;
    QRgb color = 0;
};
struct BoxStyle
{
    QMarginsF inset;
    std::optional<QRgb> fill;
    double radius = 0;
    Side top, right, bottom, left; // rules drawn inside the box's edges
    std::optional<double> width;   // fixed outer size
    std::optional<double> height;
    bool stretch = true; // false: as wide as the child plus the inset
};
BlockP box(BlockP child, BoxStyle style);
inline BoxStyle insetAll(double v)
{
    BoxStyle s;
    s.inset = QMarginsF(v, v, v, v);
    return s;
}
inline BoxStyle insetBy(QMarginsF m)
{
    BoxStyle s;
    s.inset = m;
    return s;
}

// A picture in a box of `size`.
BlockP image(const QImage &image, QSizeF size, ImageFit fit, double radius = 0);
// A block of a fixed size that draws itself.
BlockP drawing(QSizeF size, std::function<void(Picture &, const QRectF &)> paint);

// Lays `root` out `width` wide from the top left and returns the content height.
double layoutInto(Picture &picture, const BlockP &root, double width, QPointF origin = {});

} // namespace core::page
