/*
 * Builds a label strip whose height depends on its content. A Picture needs its size when it is
 * created, so the work runs in two passes: the first measures each part, appends an Op with its
 * height and paint function and adds up the total, the second creates the picture and runs the
 * operations from the top. The order in which parts are appended is therefore their order on the
 * strip. The PNG function renders the same picture and turns a failed encoding into an error.
 */
#include "core/render/label_image.h"

#include "base/error.h"
#include "core/common/image_png.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/render/label_code.h"
#include "core/render/receipt_kit.h"
#include "core/render/text_box.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace core {

namespace {

struct StripGeometry
{
    // of() fills these fields by position, so a field added or moved here needs the same change in
    // both of its value lists.
    double width, margin, topPad, bottomPad;
    double shop, name, sub, codeLine, price; // text sizes before the scale k
    double qrBand, barHeight, quiet;

    static StripGeometry of(bool is80mm)
    {
        if (is80mm)
            return {576, 18, 10, 12, 20, 24, 30, 20, 40, 240, 100, 28};
        return {384, 12, 8, 10, 17, 20, 26, 17, 34, 200, 84, 20};
    }
    double textWidth() const { return width - 2 * margin; }
};

// One part of the strip: the height it takes and a function that paints it once its top is known.
struct Op
{
    double height;
    std::function<void(Picture &, double top)> paint;
};

// Text is centred within the width between the margins, 540 of 576 dots on 80 mm paper.
TextBox mk(const StripGeometry &g, const QString &text, double size, int maxLines = 0, int weight = 400)
{
    TextStyle style;
    style.pixelSize = size;
    style.weight = weight;
    style.align = Qt::AlignHCenter;
    style.lineHeight = 1.15;
    style.maxWidth = g.textWidth();
    style.maxLines = maxLines;
    return TextBox(text, style);
}

} // namespace

Picture buildLabelPicture(const QString &code, const QString &name, const QString &shopName,
        const LabelStyle &given, const QString &sub, bool is80mm, double price,
        const QString &currency)
{
    const StripGeometry g = StripGeometry::of(is80mm);
    const LabelStyle style = given.isEmpty() ? given.copyWith({.name = true}) : given;
    const bool hasCode = style.code != u"none" && !code.isEmpty();
    // Only name, second line and price grow on a label without a symbol; on 80 mm paper the name
    // goes from 24 to 33.6 dots. The shop name keeps its size.
    const double k = hasCode ? 1 : 1.4;
    QList<Op> ops;
    // The running height. It counts 2 dots more for the symbol than its operation takes, so
    // a label with a symbol ends with 2 white dots above the bottom pad.
    double e = g.topPad;
    const auto addCentered = [&](const TextBox &text, double top, double bottom) {
        // The text and its offset are captured by value because the function runs in the second
        // pass, after this call has returned.
        ops.append({text.height() + top + bottom, [text, top, w = g.width](Picture &p, double y) {
                        p.addText(text, QPointF((w - text.width()) / 2, y + top));
                    }});
        e += text.height() + top + bottom;
    };

    if (style.shop && !shopName.trimmed().isEmpty())
        addCentered(mk(g, shopName.trimmed(), g.shop, 1), 0, 3);
    if (style.name && !name.trimmed().isEmpty())
        addCentered(mk(g, name.trimmed(), g.name * k, 2), 0, 3);
    if (style.sub && !sub.trimmed().isEmpty())
        addCentered(mk(g, sub.trimmed(), g.sub * k, 1, 700), 0, 3);
    if (hasCode) {
        if (style.code == u"qr") {
            // The 4 extra dots are split into 2 above and 2 below the band. The QR is encoded only
            // when this operation is painted, so content that is refused throws in the second
            // pass.
            ops.append({g.qrBand + 4, [code, g](Picture &p, double top) {
                            paintLabelCode(p, code, QStringLiteral("qr"),
                                    QRectF(QPointF(0, top + 2), QPointF(g.width, top + 2 + g.qrBand)));
                        }});
            e += 2 + g.qrBand + 4;
        } else {
            // Modules of 2 to 4 whole dots, even when a long code then runs past the edges.
            const ModuleMatrix bars = encodeModules(Symbology::Code128, code);
            const int n = bars.width > 0 ? bars.width : 100;
            // On 80 mm paper 520 dots remain between the quiet zones. 101 modules would get 5 dots
            // each and are held to 4, a width of 404. 300 modules would get 1 and are raised to 2,
            // so the 600 dots start at x0 = -12 on a strip of 576. paintLabelCode has no such
            // lower limit of 2, hence the separate loop here.
            const int m = std::clamp(int(std::floor((g.width - 2 * g.quiet) / n)), 2, 4);
            const double x0 = std::floor((g.width - n * m) / 2.0);
            // The matrix is local to this branch, so the operation carries its own copy into the
            // second pass.
            ops.append({g.barHeight + 4, [bars, m, x0, h = g.barHeight](Picture &p, double top) {
                            for (int col = 0; col < bars.width;) {
                                if (!bars.at(0, col)) {
                                    ++col;
                                    continue;
                                }
                                int end = col;
                                while (end < bars.width && bars.at(0, end))
                                    ++end;
                                const double left = std::round(col * m + x0);
                                const double right = std::round(end * m + x0);
                                const double width = right - left > 0 ? right - left : 1;
                                // The texts above may end between dots; the bars keep to them.
                                const double y0 = std::round(top + 2);
                                // The bottom edge is rounded separately, so top and bottom both
                                // lie on whole dots.
                                p.addBar(QRectF(left, y0, width, std::round(top + 2 + h) - y0));
                                col = end;
                            }
                        }});
            e += 2 + g.barHeight + 4;
        }
        if (style.codeText)
            addCentered(mk(g, code, g.codeLine, 1), 0, 2);
    }
    // Unlike the texts above, the price is not tested for being blank: a price of 0 is printed
    // when the style asks for one.
    if (style.price)
        addCentered(mk(g, nf(base::Money::fromDouble(price, currency)) + u' ' + ccySign(currency),
                            g.price * k, 0, 700),
                2, 0);
    e += g.bottomPad;

    Picture picture(QSizeF(g.width, e));
    // Starts at the same top pad as the running height above; each operation's height has to cover
    // its own spacing, since nothing is added between them.
    double y = g.topPad;
    for (const Op &op : ops) {
        op.paint(picture, y);
        y += op.height;
    }
    return picture;
}

QByteArray buildLabelPng(const QString &code, const QString &name, const QString &shopName,
        const LabelStyle &style, const QString &sub, bool is80mm, double price,
        const QString &currency)
{
    const QByteArray png = encodePng(
            buildLabelPicture(code, name, shopName, style, sub, is80mm, price, currency).toImage());
    if (png.isEmpty())
        throw base::Error(QStringLiteral("ສ້າງຮູບປ້າຍບໍ່ໄດ້"), QStringLiteral("label picture not encoded"));
    return png;
}

double labelPriceValue(const QString &priceText)
{
    // Text that cannot be read as a number gives 0 and no error.
    return tryParseDouble(stripThousands(priceText)).value_or(0);
}

} // namespace core
