/*
 * Builds pages from nested blocks in two steps: heights are worked out from widths, then each
 * block draws into the rectangle its parent hands it. Widths go down the tree and heights come
 * back up, so a parent asks widthFor and heightFor of its children before it places them. The
 * containers keep no results and measure again while painting; only the text block remembers its
 * last layout. The functions at the end wrap the hidden classes in shared pointers, and layoutInto
 * runs both steps on a root. Children must not be null, except the child of a box.
 */
#include "core/render/page_layout.h"

#include <algorithm>

namespace core::page {

namespace {

// Text that wraps at the width it is offered and reports the size of that layout.
class TextBlock final : public Block
{
public:
    TextBlock(QString text, TextStyle style)
        : _text(std::move(text))
        , _style(std::move(style))
    { }

    double widthFor(double avail) const override { return laid(avail).width(); }
    double heightFor(double width) const override { return laid(width).height(); }
    void paint(Picture &picture, const QRectF &rect) const override
    {
        const TextBox &box = laid(rect.width());
        // The laid-out box can be narrower than the rectangle, so the box as a whole is shifted.
        // With a rectangle from 10 to 110 and a box 40 wide, centred text starts at 40 and
        // right-aligned text at 70.
        double x = rect.left();
        if (_style.align & Qt::AlignRight)
            x = rect.right() - box.width();
        else if (_style.align & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - box.width()) / 2;
        picture.addText(box, QPointF(x, rect.top()));
    }

private:
    // The text wrapped at `width`; the last layout is kept, since a block is measured and
    // painted at the same width.
    const TextBox &laid(double width) const
    {
        // The returned reference points into the cache and holds only until the next call with a
        // different width. The cache changes inside const methods without a lock, so a shared
        // block must stay on one thread.
        if (!_cache || _cacheWidth != width) {
            TextStyle s = _style;
            // A row can leave a child no width at all; the floor of 1 keeps zero and negative
            // limits away from the text layout.
            s.maxWidth = std::max(1.0, width);
            _cache = TextBox(_text, s);
            _cacheWidth = width;
        }
        return *_cache;
    }

    QString _text;
    TextStyle _style;
    mutable std::optional<TextBox> _cache;
    mutable double _cacheWidth = -1;
};

// Ignores the width on offer, so a gap keeps its size even where less room is left.
class SpaceBlock final : public Block
{
public:
    SpaceBlock(double w, double h)
        : _w(w)
        , _h(h)
    { }
    double widthFor(double) const override { return _w; }
    double heightFor(double) const override { return _h; }
    void paint(Picture &, const QRectF &) const override { }

private:
    double _w, _h;
};

// Stacks its children, giving each the column's full width even when its own content is narrower.
class ColumnBlock final : public Block
{
public:
    explicit ColumnBlock(QList<BlockP> children)
        : _children(std::move(children))
    { }
    double widthFor(double avail) const override
    {
        double w = 0;
        for (const BlockP &c : _children)
            w = std::max(w, c->widthFor(avail));
        return std::min(w, avail);
    }
    // Must add up the same heights at the same width as paint does, or whatever follows the column
    // would overlap it or leave a hole.
    double heightFor(double width) const override
    {
        double h = 0;
        for (const BlockP &c : _children)
            h += c->heightFor(width);
        return h;
    }
    void paint(Picture &picture, const QRectF &rect) const override
    {
        // Only the top of the rectangle matters; extra height stays empty below the last child.
        double y = rect.top();
        for (const BlockP &c : _children) {
            const double h = c->heightFor(rect.width());
            c->paint(picture, QRectF(rect.left(), y, rect.width(), h));
            y += h;
        }
    }

private:
    QList<BlockP> _children;
};

// Claims the whole width on offer. As a fixed child of a row it therefore leaves nothing for the
// children after it.
class RuleBlock final : public Block
{
public:
    RuleBlock(double h, QRgb color)
        : _h(h)
        , _color(color)
    { }
    double widthFor(double avail) const override { return avail; }
    double heightFor(double) const override { return _h; }
    void paint(Picture &picture, const QRectF &rect) const override
    {
        picture.addRect(QRectF(rect.left(), rect.top(), rect.width(), _h), _color);
    }

private:
    double _h;
    QRgb _color;
};

// Places children side by side. Both measuring and painting take the child widths from widths(),
// which keeps the wrapped heights in step with what is drawn.
class RowBlock final : public Block
{
public:
    RowBlock(QList<RowChild> children, RowStyle style)
        : _children(std::move(children))
        , _style(style)
    { }

    // Flexible children and spaceBetween need spare width to share out, so such a row takes all of
    // it. Otherwise each child is offered what the ones before it left over.
    double widthFor(double avail) const override
    {
        if (hasFlex() || _style.spaceBetween)
            return avail;
        double w = 0;
        for (const RowChild &c : _children)
            w += c.block->widthFor(std::max(0.0, avail - w));
        return std::min(w, avail);
    }
    double heightFor(double width) const override
    {
        double h = 0;
        const QList<double> ws = widths(width);
        for (int i = 0; i < _children.size(); ++i)
            h = std::max(h, _children[i].block->heightFor(ws[i]));
        return h;
    }
    void paint(Picture &picture, const QRectF &rect) const override
    {
        const QList<double> ws = widths(rect.width());
        double used = 0;
        for (double w : ws)
            used += w;
        // The spare width is split over the n - 1 gaps: three children of 20 in a width of 100
        // leave 40, so each gap is 20. The n > 1 test also avoids a division by zero.
        const int n = int(_children.size());
        const double between = (!hasFlex() && _style.spaceBetween && n > 1)
                ? std::max(0.0, rect.width() - used) / (n - 1)
                : 0;
        // A parent may hand over more height than the content needs, and alignment then works
        // within the larger value.
        const double rowH = std::max(rect.height(), heightFor(rect.width()));
        double x = rect.left();
        if (_style.toEnd && !hasFlex() && !_style.spaceBetween)
            x += std::max(0.0, rect.width() - used);
        for (int i = 0; i < n; ++i) {
            const BlockP &b = _children[i].block;
            if (_style.align == RowAlign::Center) {
                const double h = b->heightFor(ws[i]);
                b->paint(picture, QRectF(x, rect.top() + (rowH - h) / 2, ws[i], h));
            } else if (_style.align == RowAlign::Bottom) {
                const double h = b->heightFor(ws[i]);
                b->paint(picture, QRectF(x, rect.top() + rowH - h, ws[i], h));
            } else {
                // Top-aligned children receive the full row height, not their own, so boxes
                // without a fixed height fill down to the same bottom edge. Centred and
                // bottom-aligned children get just their own height.
                b->paint(picture, QRectF(x, rect.top(), ws[i], rowH));
            }
            x += ws[i] + between;
        }
    }

private:
    bool hasFlex() const
    {
        return std::any_of(_children.begin(), _children.end(), [](const RowChild &c) { return c.flex > 0; });
    }
    // Fixed children are measured first, in order, and the flexible ones share the rest by weight,
    // wherever they stand. With a width of 100, fixed children of 20 and 30 and weights 1 and 3,
    // the shares are 12.5 and 37.5. The rest is never negative, so flexible children shrink to 0
    // when the fixed ones use everything up.
    QList<double> widths(double width) const
    {
        QList<double> ws(_children.size(), 0.0);
        double fixed = 0, flex = 0;
        for (int i = 0; i < _children.size(); ++i) {
            if (_children[i].flex > 0) {
                flex += _children[i].flex;
            } else {
                ws[i] = _children[i].block->widthFor(std::max(0.0, width - fixed));
                fixed += ws[i];
            }
        }
        const double left = std::max(0.0, width - fixed);
        for (int i = 0; i < _children.size(); ++i)
            if (_children[i].flex > 0)
                ws[i] = left * _children[i].flex / flex;
        return ws;
    }

    QList<RowChild> _children;
    RowStyle _style;
};

// A frame around an optional child; a null child gives a plain filled or ruled rectangle.
class BoxBlock final : public Block
{
public:
    BoxBlock(BlockP child, BoxStyle style)
        : _child(std::move(child))
        , _style(style)
    { }
    // A fixed width wins over stretch, and it is returned even when it exceeds the width on offer.
    double widthFor(double avail) const override
    {
        if (_style.width)
            return *_style.width;
        if (_style.stretch)
            return avail;
        const double ix = _style.inset.left() + _style.inset.right();
        return std::min(avail, (_child ? _child->widthFor(std::max(0.0, avail - ix)) : 0) + ix);
    }
    double heightFor(double width) const override
    {
        if (_style.height)
            return *_style.height;
        const double w = std::max(0.0, innerWidth(width));
        return (_child ? _child->heightFor(w) : 0) + _style.inset.top() + _style.inset.bottom();
    }
    void paint(Picture &picture, const QRectF &avail) const override
    {
        const double w = _style.width ? *_style.width : (_style.stretch ? avail.width() : widthFor(avail.width()));
        // Without a fixed height the box grows to the height it is handed, and never below its
        // content.
        const double h = _style.height.value_or(std::max(avail.height(), heightFor(w)));
        const QRectF r(avail.left(), avail.top(), w, h);
        if (_style.fill)
            picture.addRect(r, *_style.fill, 0, _style.radius);
        if (_child) {
            // The child keeps its own height at the top of the inset area, even when the box has
            // been stretched.
            const QRectF inner = r.marginsRemoved(_style.inset);
            _child->paint(picture, QRectF(inner.left(), inner.top(), std::max(0.0, inner.width()),
                                           _child->heightFor(std::max(0.0, inner.width()))));
        }
        // The rules come last, so neither the fill nor the child covers them. They take no room in
        // the measuring; the inset has to leave space for them.
        auto side = [&picture](const Side &s, QRectF rr) {
            if (s.width > 0)
                picture.addRect(rr, s.color);
        };
        side(_style.top, QRectF(r.left(), r.top(), r.width(), _style.top.width));
        side(_style.bottom, QRectF(r.left(), r.bottom() - _style.bottom.width, r.width(), _style.bottom.width));
        side(_style.left, QRectF(r.left(), r.top(), _style.left.width, r.height()));
        side(_style.right, QRectF(r.right() - _style.right.width, r.top(), _style.right.width, r.height()));
    }

private:
    // Can be negative when the insets exceed the width, so heightFor clamps the result.
    double innerWidth(double width) const
    {
        return _style.width.value_or(width) - _style.inset.left() - _style.inset.right();
    }

    BlockP _child;
    BoxStyle _style;
};

// Takes only the corner from the rectangle it is given; the area comes from its own size.
class ImageBlock final : public Block
{
public:
    ImageBlock(QImage image, QSizeF size, ImageFit fit, double radius)
        : _image(std::move(image))
        , _size(size)
        , _fit(fit)
        , _radius(radius)
    { }
    double widthFor(double avail) const override { return std::min(avail, _size.width()); }
    double heightFor(double) const override { return _size.height(); }
    void paint(Picture &picture, const QRectF &rect) const override
    {
        picture.addImage(_image, QRectF(rect.topLeft(), _size), _fit, _radius);
    }

private:
    QImage _image;
    QSizeF _size;
    ImageFit _fit;
    double _radius;
};

// Calls the function at each paint with a rectangle of the fixed size. The function must not be
// empty, since calling an empty std::function throws.
class DrawingBlock final : public Block
{
public:
    DrawingBlock(QSizeF size, std::function<void(Picture &, const QRectF &)> fn)
        : _size(size)
        , _fn(std::move(fn))
    { }
    double widthFor(double avail) const override { return std::min(avail, _size.width()); }
    double heightFor(double) const override { return _size.height(); }
    void paint(Picture &picture, const QRectF &rect) const override
    {
        _fn(picture, QRectF(rect.topLeft(), _size));
    }

private:
    QSizeF _size;
    std::function<void(Picture &, const QRectF &)> _fn;
};

} // namespace

BlockP text(const QString &t, const TextStyle &style) { return std::make_shared<TextBlock>(t, style); }
BlockP space(double w, double h) { return std::make_shared<SpaceBlock>(w, h); }
BlockP column(QList<BlockP> children) { return std::make_shared<ColumnBlock>(std::move(children)); }
BlockP rule(double h, QRgb color) { return std::make_shared<RuleBlock>(h, color); }
BlockP row(QList<RowChild> children, RowStyle style) { return std::make_shared<RowBlock>(std::move(children), style); }
// A zero-sized block whose width comes from the row's sharing. With a flex of 0 it would count as
// a fixed child of no width and push nothing.
RowChild spring(double flex) { return RowChild{space(0, 0), flex}; }
BlockP box(BlockP child, BoxStyle style) { return std::make_shared<BoxBlock>(std::move(child), style); }
BlockP image(const QImage &img, QSizeF size, ImageFit fit, double radius)
{
    return std::make_shared<ImageBlock>(img, size, fit, radius);
}
BlockP drawing(QSizeF size, std::function<void(Picture &, const QRectF &)> fn)
{
    return std::make_shared<DrawingBlock>(size, std::move(fn));
}

// The result is the height alone, without origin.y: content 50 high placed at y = 10 returns 50
// and ends at 60.
double layoutInto(Picture &picture, const BlockP &root, double width, QPointF origin)
{
    const double h = root->heightFor(width);
    root->paint(picture, QRectF(origin, QSizeF(width, h)));
    return h;
}

} // namespace core::page
