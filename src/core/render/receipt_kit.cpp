/*
 * Queues drawing operations for a narrow slip and plays them back onto a picture. The element
 * methods measure their texts and fix the x positions at once, then hand add() a closure that
 * lacks only its y. finish() supplies that y while walking the queue in call order, and it steps
 * by the same height plus gap that totalHeight() sums, so the two have to change together. The
 * closures hold copies of texts and geometry, not references to the kit. The free functions at the
 * end turn amounts into the strings such rows show.
 */
#include "core/render/receipt_kit.h"

#include "base/money.h"
#include "core/common/image_png.h"
#include "core/sale/cart_item.h"

#include <algorithm>
#include <cmath>

namespace core {

// The wide paper is the struct's defaults; the narrow one overrides them, except the dash colour.
// The content width comes out as 576 - 40 = 536 or 384 - 28 = 356.
ReceiptGeometry ReceiptGeometry::receipt(bool is80mm)
{
    ReceiptGeometry g;
    g.is80mm = is80mm;
    if (is80mm)
        return g;
    g.width = 384;
    g.margin = 14;
    g.gap = 4;
    g.topPad = 12;
    g.bottomPad = 16;
    g.body = 21;
    g.small = 16;
    g.dashHeight = 9;
    g.dashStroke = 1.1;
    g.solidStroke = 1.8;
    g.boxPadX = 10;
    g.boxPadY = 6;
    g.boxRadius = 7;
    g.boxStroke = 2.2;
    g.headerStroke = 1.5;
    return g;
}

ReceiptKit::ReceiptKit(const ReceiptGeometry &geometry)
    : _g(geometry)
{ }

// A line height or width limit of 0 or less selects the default, so a caller can't ask for a
// literal zero.
TextBox ReceiptKit::mk(const QString &text, double size, const MkOptions &options) const
{
    TextStyle style;
    style.pixelSize = size;
    style.weight = options.w;
    style.color = options.c;
    style.align = options.a;
    style.lineHeight = options.lineHeight > 0 ? options.lineHeight : 1.18;
    style.maxWidth = options.maxW > 0 ? options.maxW : contentWidth();
    return TextBox(text, style);
}

// The stated height is all that is reserved: a paint function that draws lower than this runs into
// the next element.
void ReceiptKit::add(double height, Paint paint)
{
    _ops.append({height, std::move(paint)});
}

void ReceiptKit::left(const TextBox &text)
{
    const double x = _g.margin;
    add(text.height(), [text, x](Picture &p, double top) { p.addText(text, QPointF(x, top)); });
}

void ReceiptKit::center(const TextBox &text)
{
    const double x = (_g.width - text.width()) / 2;
    add(text.height(), [text, x](Picture &p, double top) { p.addText(text, QPointF(x, top)); });
}

void ReceiptKit::rowLR(const TextBox &leftText, const TextBox &rightText)
{
    const double lx = _g.margin;
    const double rx = _g.width - _g.margin - rightText.width();
    add(std::max(leftText.height(), rightText.height()),
            [leftText, rightText, lx, rx](Picture &p, double top) {
                p.addText(leftText, QPointF(lx, top));
                p.addText(rightText, QPointF(rx, top));
            });
}

// The row is as tall as the taller side, and both sides are centred in it. With two texts 32 high
// at 80 mm, the box is 32 + 16 = 48 high and the left text sits 8 below the row's top.
void ReceiptKit::rowLRBoxed(const TextBox &leftText, const TextBox &rightText)
{
    const ReceiptGeometry g = _g;
    const double boxW = rightText.width() + 2 * g.boxPadX;
    const double boxH = rightText.height() + 2 * g.boxPadY;
    const double h = std::max(leftText.height(), boxH);
    add(h, [leftText, rightText, g, boxW, boxH, h](Picture &p, double top) {
        p.addText(leftText, QPointF(g.margin, top + (h - leftText.height()) / 2));
        const QRectF box(g.width - g.margin - boxW, top + (h - boxH) / 2, boxW, boxH);
        p.addRect(box, kBlack, g.boxStroke, g.boxRadius);
        p.addText(rightText, box.topLeft() + QPointF(g.boxPadX, g.boxPadY));
    });
}

// An empty operation still gets the kit's gap after it, so space(2) moves the next element down by
// 2 + 6 = 8 at 80 mm.
void ReceiptKit::space(double h)
{
    add(h, [](Picture &, double) {});
}

void ReceiptKit::dashed()
{
    const ReceiptGeometry g = _g;
    add(g.dashHeight, [g](Picture &p, double top) {
        const double y = top + g.dashHeight / 2;
        const double end = g.width - g.margin;
        // Dashes are 7 long with 5 between them; the min() stops the last one at the right margin
        // for widths where it would pass it.
        for (double x = g.margin; x < end; x += 12)
            p.addLine(QLineF(x, y, std::min(x + 7, end), y), g.dashStroke, g.dashColor);
    });
}

void ReceiptKit::solid(double h)
{
    const ReceiptGeometry g = _g;
    add(h, [g, h](Picture &p, double top) {
        const double y = top + h / 2;
        p.addLine(QLineF(g.margin, y, g.width - g.margin, y), g.solidStroke, kBlack);
    });
}

// The label is limited to 70% of the content width so that a rule remains on both sides. At 80 mm
// a label 375 wide leaves about 70 for each.
void ReceiptKit::groupHeader(const QString &label)
{
    const ReceiptGeometry g = _g;
    const TextBox text = mk(label, g.small + 2,
            {.a = Qt::AlignHCenter, .maxW = 0.7 * contentWidth(), .w = 700});
    add(text.height() + 2, [g, text](Picture &p, double top) {
        const double x = (g.width - text.width()) / 2;
        const double ruleY = top + text.height() / 2 + 1;
        p.addLine(QLineF(g.margin, ruleY, x - 10, ruleY), g.headerStroke, kBlack);
        p.addLine(QLineF(x + text.width() + 10, ruleY, g.width - g.margin, ruleY), g.headerStroke,
                kBlack);
        p.addText(text, QPointF(x, top + 1));
    });
    // With the gap after the header and the one after this space, the next line starts three gaps
    // lower, 18 at 80 mm.
    space(g.gap);
}

void ReceiptKit::logo(const QImage &image, double height)
{
    // An image without height would divide by zero below; returning here queues nothing, so no gap
    // appears either.
    if (image.isNull() || image.height() <= 0)
        return;
    const double w = image.width() * height / image.height();
    const double x = (_g.width - w) / 2;
    add(height, [image, x, w, height](Picture &p, double top) {
        p.addImage(image, QRectF(x, top, w, height), true);
    });
}

void ReceiptKit::sumRow(const QString &label, const base::Money &amount, const SumRowOptions &options)
{
    const QRgb c = options.c.value_or(kBlack);
    rowLR(mk(label, _g.body, {.c = c}),
            mk(options.prefix + nf(amount), _g.body, {.a = Qt::AlignRight, .c = c}));
}

double ReceiptKit::totalHeight() const
{
    double h = _g.topPad + _g.bottomPad;
    for (const Op &op : _ops)
        h += op.height + _g.gap;
    return h;
}

// Leaves the queue as it is, so it can be called again and elements can still be added between
// calls.
Picture ReceiptKit::finish() const
{
    Picture picture(QSizeF(_g.width, totalHeight()));
    double y = _g.topPad;
    for (const Op &op : _ops) {
        op.paint(picture, y);
        y += op.height + _g.gap;
    }
    return picture;
}

QByteArray ReceiptKit::png() const
{
    return imageToPng(finish().toImage());
}

QString nf(const base::Money &amount)
{
    if (base::Money::decimals(amount.currency()) == 0)
        return amount.format();
    return base::formatNumber(amount.toDouble(), u"#,###");
}

QString nfThb(const BahtAmount &amount)
{
    return amount.format();
}

QString ccySym(const QString &code)
{
    if (code == u"USD")
        return QStringLiteral("$");
    if (code == u"CNY")
        return QStringLiteral("¥");
    return {};
}

QString linePrice(const CartItem &line)
{
    const Product &p = line.product;
    // Both prices must be positive: the kip price is the divisor. Whatever the line total includes
    // is converted with it: at 50 baht and 35,000 kip a unit, a total of 70,000 kip prints as 100
    // baht.
    if (p.priceCurrency == u"THB" && p.priceForeign.isPositive() && p.priceM.isPositive())
        return nfThb(BahtAmount::fromDouble(
                       line.totalPrice.toDouble() * p.priceForeign.perUnit() / p.priceM.toDouble()))
                + QStringLiteral(" ບາດ");
    return nf(line.totalPrice);
}

} // namespace core
