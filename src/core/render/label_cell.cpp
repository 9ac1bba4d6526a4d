/*
 * Fits the chosen texts and the symbol of one label into a rectangle of any size. Texts are
 * measured first, then lines are dropped or the symbol is limited to the height left over, and
 * only then is anything added to the picture, centred vertically as a block. A QR with a title,
 * price or shop name beside it takes the early two-column path and returns; everything else is
 * stacked.
 */
#include "core/render/label_cell.h"

#include "core/render/label_code.h"
#include "core/render/picture.h"
#include "core/render/text_box.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// A measured text and its role; the role lets a line be found again when the column is too tall.
// The height includes 2 dots of space below the text.
struct Line
{
    enum class Role { Shop, Title, CodeText, Price } role;
    TextBox text;
    double height() const { return text.height() + 2; }
};

double sumHeights(const QList<Line> &lines)
{
    double h = 0;
    for (const Line &l : lines)
        h += l.height();
    return h;
}

} // namespace

void paintLabelCell(Picture &picture, const QRectF &rect, const LabelStyle &given, const QString &code,
        const QString &name, const QString &priceText, const LabelCellText &extra)
{
    // An empty style is drawn with the product name switched on.
    const LabelStyle style = given.isEmpty() ? given.copyWith({.name = true}) : given;
    const double W = rect.width();
    const double H = rect.height();
    const double s = extra.scale;
    // 4% of the height, but at least 4 scaled dots: a cell 200 dots high gets a pad of 8, which
    // leaves 184 for the content.
    const double pad = std::round(std::max(4 * s, 0.04 * H));
    const double avail = H - 2 * pad;
    const bool hasCode = style.code != u"none" && !code.isEmpty();
    // Text size as a share of the cell height, held between two limits that grow with the scale.
    // At H = 200 and scale 1, a share of 0.12 gives 24 dots.
    const auto clampSize = [&](double f, double a, double b) { return std::clamp(f * H, a * s, b * s); };

    QStringList titleParts;
    if (style.name && !name.trimmed().isEmpty())
        titleParts << name.trimmed();
    if (style.sub && !extra.sub.trimmed().isEmpty())
        titleParts << extra.sub.trimmed();
    const QString title = titleParts.join(QStringLiteral(" · "));
    const bool showShop = style.shop && !extra.shop.trimmed().isEmpty();
    const QString shop = extra.shop.trimmed();

    // The code's characters alone do not count as something to put beside the QR; such a label is
    // stacked.
    if (hasCode && style.code == u"qr" && (!title.isEmpty() || style.price || showShop)) {
        const double side = std::min(0.46 * W, avail);
        const QRectF square(rect.left() + pad, rect.top() + (H - side) / 2, side, side);
        // Measured with the same box that is painted below, so the column can start after the
        // symbol's real width. When no symbol fits, the whole square stays reserved.
        const QSize q = labelCodeSize(code, QStringLiteral("qr"), side, side);
        const double colLeft = rect.left() + pad + (q.width() > 0 ? q.width() : side) + pad;
        const double colW = rect.right() - pad - colLeft;
        QList<Line> lines;
        if (showShop)
            lines.append({Line::Role::Shop, labelText(shop, clampSize(0.08, 10, 20), colW)});
        if (!title.isEmpty())
            lines.append({Line::Role::Title, labelText(title, clampSize(0.12, 12, 30), colW, true, 3)});
        if (style.codeText)
            lines.append({Line::Role::CodeText, labelFitText(code, clampSize(0.075, 10, 18), colW)});
        if (style.price)
            lines.append({Line::Role::Price, labelFitText(priceText, clampSize(0.16, 14, 40), colW, true)});
        // A column that is too tall loses the code's characters first and the shop name second,
        // but never its last line. removeFirst() relies on the shop having been appended first.
        if (sumHeights(lines) > avail && style.codeText && lines.size() >= 2)
            lines.removeIf([](const Line &l) { return l.role == Line::Role::CodeText; });
        if (sumHeights(lines) > avail && showShop && lines.size() >= 2)
            lines.removeFirst();
        // Centred, but never starting above the pad; a column that is still too tall runs over at
        // the bottom.
        double y = rect.top() + std::max(pad, (H - sumHeights(lines)) / 2);
        for (const Line &l : lines) {
            picture.addText(l.text, QPointF(colLeft + (colW - l.text.width()) / 2, y));
            y += l.height();
        }
        paintLabelCode(picture, code, QStringLiteral("qr"), square);
        return;
    }

    // Without a symbol, title and price grow by 1.6 up to their upper limits: at H = 200 the title
    // goes from 24 to 38.4 dots.
    const double k = hasCode ? 1 : 1.6;
    const double inner = W - 2 * pad;
    std::optional<Line> shopLine, titleLine, priceLine, codeLine;
    if (showShop)
        shopLine = Line{Line::Role::Shop, labelText(shop, clampSize(0.08, 10, 22), inner)};
    if (!title.isEmpty()) {
        // Beside a symbol, a second title line needs 240 scaled dots of height, which is 30 mm at
        // 8 dots per mm and scale 1.
        const int maxLines = !hasCode || H >= 240 * s ? 2 : 1;
        titleLine = Line{Line::Role::Title, labelText(title, clampSize(0.12 * k, 13, 48), inner, true, maxLines)};
    }
    if (style.price)
        priceLine = Line{Line::Role::Price, labelFitText(priceText, clampSize(0.15 * k, 15, 64), inner, true)};
    if (hasCode && style.codeText)
        codeLine = Line{Line::Role::CodeText, labelFitText(code, clampSize(0.075, 11, 20), inner)};
    const auto h = [](const std::optional<Line> &l) { return l ? l->height() : 0.0; };
    double budget = avail - h(shopLine) - h(titleLine) - h(codeLine) - h(priceLine);
    // The symbol matters more than its printed characters: when less than 22% of the height is
    // left for it (44 of 200 dots), that line goes and its height returns to the budget.
    if (hasCode && codeLine && budget < 0.22 * H) {
        codeLine.reset();
        budget = avail - h(shopLine) - h(titleLine) - h(priceLine);
    }
    if (!hasCode)
        budget = 0;
    else if (style.code != u"qr")
        budget = std::min(budget, 0.6 * H);
    // Takes the full cell width, not the inner one, because labelCodeSize keeps its own side
    // margin. A budget that is too small or negative gives height 0, and the texts are then
    // centred without a symbol.
    const QSize symbol = hasCode ? labelCodeSize(code, style.code, W, budget) : QSize(0, 0);
    const double ch = symbol.height();
    const double block = h(shopLine) + h(titleLine) + (ch > 0 ? ch + 2 : 0) + h(codeLine) + h(priceLine);
    double y = rect.top() + std::max(pad, (H - block) / 2);
    const auto place = [&](const std::optional<Line> &l) {
        if (!l)
            return;
        picture.addText(l->text, QPointF(rect.left() + (W - l->text.width()) / 2, y));
        y += l->height();
    };
    place(shopLine);
    place(titleLine);
    if (ch > 0) {
        paintLabelCode(picture, code, style.code, QRectF(rect.left(), y, W, ch));
        y += ch + 2;
    }
    place(codeLine);
    place(priceLine);
}

} // namespace core
