/*
 * Lays out a shop's product catalogue as fixed-size pages and can encode them as PNG images.
 * Groups first become a flat list of steps, each with a height and a function that draws it at a
 * given y. Paging looks only at the heights and cuts the list into index ranges, then each range
 * is drawn under its page header. A step's height therefore has to cover all that it draws, and
 * paging and drawing must start from the same body tops, or content would overlap or run past the
 * page number.
 */
#include "core/render/catalog_pages.h"

#include "base/error.h"
#include "base/money.h"
#include "core/catalogue/form/product_specs.h"
#include "core/common/image_png.h"
#include "core/money/shop_currency.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace core {

namespace {

constexpr QRgb kCatDark = qRgb(34, 34, 34);
constexpr QRgb kCatMidGrey = qRgb(119, 119, 119);
constexpr QRgb kCatLightGrey = qRgb(153, 153, 153);
constexpr QRgb kCatRuleGrey = qRgb(224, 224, 224);
constexpr QRgb kCatOrange = qRgb(245, 124, 0);
constexpr QRgb kCatWhite = qRgb(255, 255, 255);
// Alpha 179 of 255 is about 70 percent, so the count looks softer than the title while taking its
// tint from the bar behind it.
constexpr QRgb kCatWhite70 = qRgba(255, 255, 255, 179);

// Vertical limits of the body in page units. Each top lies 14 below the rule of its header (196
// and 106), and the bottom leaves 30 free above the page number at 1664. Moving a header rule
// means moving its top as well.
constexpr double kCatFirstBodyTop = 210;
constexpr double kCatLaterBodyTop = 120;
constexpr double kCatBodyBottom = 1634;
constexpr double kCatRight = 1174;

// The default width of 1120 is the full span between the margins at 60 and 1180. Texts that share
// a row pass a smaller one.
TextBox catalogText(const QString &text, QRgb color, double size, int weight = 400,
        Qt::Alignment align = Qt::AlignLeft, double maxWidth = 1120)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    s.align = align;
    s.lineHeight = 1.2;
    s.maxWidth = maxWidth;
    return TextBox(text, s);
}

// The bar is 50 high and the remaining 8 of the step are the gap below it. The text boxes are held
// by shared pointers, so copies of the step share them, and they stay alive as long as a copy of
// the drawing function does.
CatalogStep groupBarStep(const QString &title, qsizetype count)
{
    auto titleBox = std::make_shared<TextBox>(catalogText(title, kCatWhite, 30, 700));
    auto countBox = std::make_shared<TextBox>(
            catalogText(QString::number(count) + QStringLiteral(" ລາຍກາຣ"), kCatWhite70, 18));
    return {58, [titleBox, countBox](Picture &p, double y) {
                p.addRect(QRectF(QPointF(60, y), QPointF(1180, y + 50)), kCatOrange, 0, 10);
                // Both texts sit 18 inside the bar: the title starts at 60 + 18, and the count
                // ends at 1180 - 18, which is why its width is subtracted.
                p.addText(*titleBox, QPointF(78, y + 10));
                p.addText(*countBox, QPointF(1162 - countBox->width(), y + 16));
            }};
}

CatalogStep productRowStep(const Product &product, const QString &currency)
{
    struct Row
    {
        // `specs` and `foreign` are filled only for products that have them. The flags record
        // this, so that neither the height nor the drawing uses an unset box.
        TextBox name, specs, price, foreign;
        bool hasSpecs = false, hasForeign = false;
    };
    auto row = std::make_shared<Row>();
    // The name may run from 66 to 806, while the price column begins no further left than 1174 -
    // 320 = 854. Long names thus stay clear of the price.
    row->name = catalogText(product.name, kCatDark, 22, 600, Qt::AlignLeft, 740);
    if (!product.specs.isEmpty()) {
        QStringList parts;
        for (const auto &[key, value] : orderedSpecs(product))
            parts << key + QLatin1Char(':') + value;
        const QString text = parts.join(QStringLiteral(" · "));
        // The joined text is tested again, because a product with specs may still yield no ordered
        // ones; an empty line would add height for nothing.
        if (!text.isEmpty()) {
            row->specs = catalogText(text, kCatMidGrey, 15, 400, Qt::AlignLeft, 740);
            row->hasSpecs = true;
        }
    }
    row->price =
            catalogText(shopMoney(product.priceM.toDouble(), currency).format() + QLatin1Char(' ') + ccySign(currency),
                    kCatOrange, 24, 700, Qt::AlignRight, 320);
    const QString foreign = catalogForeignPrice(product.priceForeign, product.priceCurrency);
    if (!foreign.isEmpty()) {
        row->foreign = catalogText(foreign, kCatMidGrey, 15, 400, Qt::AlignRight, 320);
        row->hasForeign = true;
    }
    // The taller of the two columns sets the height. With a name of 26 and specs of 18 the left is
    // 48; against a price of 29 the row is 48 + 22 = 70. The text starts 4 down and ends at 52,
    // and the rule is drawn at 64. The gaps of 4 and 2 must match those in the drawing function.
    const double left = row->name.height() + (row->hasSpecs ? row->specs.height() + 4 : 0);
    const double right = row->price.height() + (row->hasForeign ? row->foreign.height() + 2 : 0);
    const double h = std::max(left, right) + 22;
    return {h, [row, h](Picture &p, double y) {
                p.addText(row->name, QPointF(66, y + 4));
                if (row->hasSpecs)
                    p.addText(row->specs, QPointF(66, y + 4 + row->name.height() + 4));
                p.addText(row->price, QPointF(kCatRight - row->price.width(), y + 4));
                if (row->hasForeign)
                    p.addText(row->foreign, QPointF(kCatRight - row->foreign.width(),
                                                    y + 4 + row->price.height() + 2));
                p.addLine(QLineF(66, y + h - 6, kCatRight, y + h - 6), 1, kCatRuleGrey);
            }};
}

void drawFirstHeader(Picture &p, const CatalogHeader &header)
{
    double x = 60;
    // The height is tested because it is the divisor below. The logo is scaled to 96 high with its
    // proportions kept: one of 400 by 200 becomes 192 wide, and the texts then start at 60 + 192 +
    // 20 = 272. Without a logo they start at the margin.
    if (!header.logo.isNull() && header.logo.height() > 0) {
        const double w = header.logo.width() * 96.0 / header.logo.height();
        p.addImage(header.logo, QRectF(60, 60, w, 96), true);
        x = 60 + w + 20;
    }
    p.addText(catalogText(header.shopName, kCatDark, 38, 700), QPointF(x, 66));
    p.addText(catalogText(QStringLiteral("ລາຍກາຣສິນຄ້າ / ລາຄາ (Catalog)"), kCatMidGrey, 22),
            QPointF(x, 114));
    const QString date = header.today.toString(QStringLiteral("dd/MM/yyyy"));
    const QString line = header.phone.isEmpty()
            ? QStringLiteral("ວັນທີ ") + date
            : QStringLiteral("ໂທ: ") + header.phone + QStringLiteral("   ·   ວັນທີ ") + date;
    p.addText(catalogText(line, kCatLightGrey, 17), QPointF(x, 150));
    p.addLine(QLineF(60, 196, 1180, 196), 3, kCatOrange);
}

void drawLaterHeader(Picture &p, const CatalogHeader &header)
{
    p.addText(catalogText(header.shopName + QStringLiteral(" — ລາຍກາຣສິນຄ້າ (ຕໍ່)"),
                      kCatLightGrey, 20),
            QPointF(60, 70));
    p.addLine(QLineF(60, 106, 1180, 106), 2, kCatRuleGrey);
}

QList<double> stepHeights(const QList<CatalogStep> &steps)
{
    QList<double> heights;
    heights.reserve(steps.size());
    for (const CatalogStep &s : steps)
        heights << s.height;
    return heights;
}

} // namespace

QList<CatalogStep> catalogSteps(const QList<CatalogGroup> &groups, const QString &currency)
{
    QList<CatalogStep> steps;
    for (const CatalogGroup &group : groups) {
        // Works on a copy, since the sort must not reorder the caller's group. Names are compared
        // in lower case, and equal ones keep their given order.
        QList<Product> products = group.products;
        std::stable_sort(products.begin(), products.end(), [](const Product &a, const Product &b) {
            return a.name.toLower() < b.name.toLower();
        });
        steps << groupBarStep(group.title, products.size());
        for (const Product &product : products)
            steps << productRowStep(product, currency);
        // An empty step that only takes up room after a group. It counts in paging like any other
        // step.
        steps << CatalogStep{14, [](Picture &, double) {}};
    }
    return steps;
}

// Returns ranges of step indexes, first included and last excluded, that follow on from each other
// without gaps. With heights 1000, 500 and 200 the first page goes from 210 to 1210; adding 500
// would pass 1634, so the second page starts at 120 and takes the other two: {0,1} and {1,3}.
QList<std::pair<int, int>> catalogPaging(const QList<double> &heights)
{
    QList<std::pair<int, int>> pages;
    int first = 0;
    double y = kCatFirstBodyTop;
    for (int i = 0; i < int(heights.size()); ++i) {
        // The test `i > first` keeps a step taller than the body from producing an empty page
        // before it: it is placed on its page anyway, and the next step moves on.
        if (y + heights[i] > kCatBodyBottom && i > first) {
            pages.append({first, i});
            first = i;
            y = kCatLaterBodyTop;
        }
        y += heights[i];
    }
    // An empty list still gives one page, {0,0}, so a catalogue without products has its header
    // and page number.
    if (first < int(heights.size()) || pages.isEmpty())
        pages.append({first, int(heights.size())});
    return pages;
}

QString catalogForeignPrice(UnitCost price, const QString &code)
{
    const double perPiece = price.perUnit();
    // Written as a negated comparison so that a price that is not a number is refused along with 0
    // and negative ones.
    if (!(perPiece > 0) || code == QStringLiteral("LAK"))
        return {};
    // Whole prices lose their decimals and others show two: 12 gives "12" and 1.5 gives "1.50".
    // With USD the result is "$12 USD"; a code without a sign here shows just the number and the
    // code.
    const QString number = perPiece == std::floor(perPiece) ? QString::number(perPiece, 'f', 0)
                                                            : QString::number(perPiece, 'f', 2);
    QString sign;
    if (code == QStringLiteral("USD"))
        sign = QStringLiteral("$");
    else if (code == QStringLiteral("CNY"))
        sign = QStringLiteral("¥");
    return sign + number + QLatin1Char(' ') + code;
}

// `k` counts from 1 and picks both the header and the starting y. The range has to come from
// catalogPaging for the same steps, since the indexes are used unchecked.
Picture catalogPagePicture(const QList<CatalogStep> &steps, std::pair<int, int> range, int k,
        int n, const CatalogHeader &header)
{
    Picture p(QSizeF(kCatalogPageWidth, kCatalogPageHeight));
    // Cuts off whatever runs past the page edge, such as a single step taller than the page.
    p.setClipToSize(true);
    p.addRect(QRectF(0, 0, kCatalogPageWidth, kCatalogPageHeight), kCatWhite);
    double y = kCatLaterBodyTop;
    if (k == 1) {
        drawFirstHeader(p, header);
        y = kCatFirstBodyTop;
    } else {
        drawLaterHeader(p, header);
    }
    for (int i = range.first; i < range.second; ++i) {
        steps[i].draw(p, y);
        y += steps[i].height;
    }
    p.addText(catalogText(QStringLiteral("ໜ້າ %1/%2").arg(k).arg(n), kCatLightGrey, 16),
            QPointF(60, 1664));
    return p;
}

QList<Picture> catalogPictures(
        const QList<CatalogGroup> &groups, const CatalogHeader &header, const QString &currency)
{
    const QList<CatalogStep> steps = catalogSteps(groups, currency);
    const auto pages = catalogPaging(stepHeights(steps));
    QList<Picture> out;
    for (int k = 0; k < int(pages.size()); ++k)
        out << catalogPagePicture(steps, pages[k], k + 1, int(pages.size()), header);
    return out;
}

// Follows the same path as catalogPictures, but renders and encodes one page at a time, so only
// one full page image is held at once. If any page fails it throws, and the pages already encoded
// are dropped: the caller gets the whole catalogue or none.
QList<QByteArray> buildCatalogPngs(const QList<CatalogGroup> &groups, const QImage &logo,
        const QString &shopName, const QString &phone, const QString &currency, QDate today)
{
    const CatalogHeader header{logo, shopName, phone, today};
    const QList<CatalogStep> steps = catalogSteps(groups, currency);
    const auto pages = catalogPaging(stepHeights(steps));
    QList<QByteArray> out;
    out.reserve(pages.size());
    for (int k = 0; k < int(pages.size()); ++k) {
        const QImage image =
                catalogPagePicture(steps, pages[k], k + 1, int(pages.size()), header).toImage();
        if (image.isNull())
            throw base::Error(QStringLiteral("ສ້າງໜ້າລາຍກາຣສິນຄ້າບໍ່ສຳເລັດ"),
                    QStringLiteral("catalogue page %1 could not be rendered").arg(k + 1));
        QByteArray png = encodePng(image);
        if (png.isEmpty())
            throw base::Error(QStringLiteral("ສ້າງໜ້າລາຍກາຣສິນຄ້າບໍ່ສຳເລັດ"),
                    QStringLiteral("catalogue page %1 could not be encoded").arg(k + 1));
        out << std::move(png);
    }
    return out;
}

} // namespace core
