/*
 * Turns a document's keys and its seller's settings into the measurements, colours and drawn
 * pieces that page layouts are assembled from. A PageKit copies both inputs and decodes the
 * seller's pictures when it is made, so its later calls only read members and a change to the
 * caller's document has no effect on it. The pieces that carry words pass through text() and from
 * there through style(), which gives them one family and one line height. The free functions hold
 * no state of their own apart from the font registration and the emblem, which are set up on first
 * use.
 */
#include "docs/doc_page_kit.h"

#include "docs/doc_look_keys.h"

#include "base/fonts.h"
#include "core/common/image_png.h"
#include "core/common/qr_image.h"
#include "core/documents/doc_format.h"
#include "core/documents/doc_image_util.h"
#include "core/money/lao_qr.h"

#include <QFont>
#include <QFontDatabase>

#include <mutex>

namespace docs {

// Scales the paper's own proportions to the fixed 794 width. A4 gives 297 × 794 / 210 ≈ 1122.9 and
// A5 gives 210 × 794 / 148 ≈ 1126.6, so A5 is not the shorter page here: the smaller paper shows
// at print time as a smaller scale.
double pageHeight(const QString &paper)
{
    if (paper == u"a5")
        return 210.0 * kPageWidth / 148.0;
    if (paper == u"letter")
        return 279.4 * kPageWidth / 215.9;
    return 297.0 * kPageWidth / 210.0;
}

std::optional<QRgb> templateColor(const QString &key)
{
    // The letter look takes its colour from the accent: the page has no row for it.
    if (key == QLatin1String("letter"))
        return std::nullopt;
    for (const LookKey &row : templateKeys())
        if (row.key == key)
            return row.color;
    return std::nullopt;
}

QRgb officialAccent(const QString &key)
{
    for (const LookKey &row : accentKeys())
        if (row.key == key)
            return row.color;
    // The fallback is the table's first row, so accentKeys() must not be empty and its order
    // matters: moving another accent to the front changes the colour of each document with an
    // unknown key.
    return accentKeys().first().color;
}

QString docFontFamily(const QString &fontKey)
{
    // Once per process: the substitutions are the toolkit's, and present after the first call.
    if (QFont::substitutes(QStringLiteral("NotoSansLaoDoc")).isEmpty()) {
        base::installAppFonts();
        // "Phetsarath OT" comes with the system's Lao fonts; without it the bundled Lao
        // family draws. "NotoSansLaoDoc" is the bundled family under the page's own name.
        QFont::insertSubstitutions(QStringLiteral("Phetsarath"),
                {QStringLiteral("Phetsarath OT"), base::laoFamily()});
        // This family is registered last and is the one tested above, so a non-empty list there
        // means that both substitutions are in place. Swapping the two calls would weaken that
        // test.
        QFont::insertSubstitutions(QStringLiteral("NotoSansLaoDoc"), {base::laoFamily()});
    }
    return fontKey == u"noto" ? QStringLiteral("NotoSansLaoDoc") : QStringLiteral("Phetsarath");
}

const QImage &docEmblem()
{
    // A function-local static is built by the first caller, and later callers wait for it. A
    // failed load is kept as a null image and is not tried again.
    static const QImage emblem(QStringLiteral(":/assets/img/lao_emblem.png"));
    return emblem;
}

std::optional<QImage> decodeDocImage(const QString &b64)
{
    const auto bytes = core::decodeImageB64(b64);
    if (!bytes)
        return std::nullopt;
    auto image = core::decodeUiImage(*bytes);
    // An image that passes has at least one pixel each way, so whoever holds the result can divide
    // by its sides without another test.
    if (!image || image->isNull() || image->width() < 1 || image->height() < 1)
        return std::nullopt;
    return image;
}

PageKit::PageKit(const core::InvoiceDoc &doc, const core::CompanySettings &company)
    : _doc(doc)
    , _company(company)
    , _family(docFontFamily(doc.font))
    , _logo(decodeDocImage(company.logoB64))
    , _shopQr(decodeDocImage(company.qrB64))
    , _signature(decodeDocImage(company.signatureB64))
    , _stamp(decodeDocImage(company.stampB64))
{
    // The amount is fixed here from the document's total. Without payment text _payQr stays empty,
    // and qrBlock() turns to the uploaded picture.
    if (!company.paymentEmv.trimmed().isEmpty())
        _payQr = core::buildLaoQr(doc.total(), company.paymentEmv);
}

core::TextStyle PageKit::style(double size, bool bold, QRgb color, Qt::Alignment align) const
{
    core::TextStyle s;
    s.family = _family;
    s.pixelSize = size;
    s.weight = bold ? 700 : 400;
    s.color = color;
    s.align = align;
    s.lineHeight = 1.35;
    return s;
}

pg::BlockP PageKit::text(const QString &t, double size, bool bold, QRgb color, Qt::Alignment align) const
{
    return pg::text(t, style(size, bold, color, align));
}

pg::BlockP PageKit::tableCell(const QString &t, Qt::Alignment align, bool bold, QRgb color) const
{
    return pg::box(text(t, 12, bold, color, align), pg::insetAll(8));
}

pg::BlockP PageKit::descWithImage(const core::LineItem &line) const
{
    // Both a switched-off setting and a picture that does not decode fall through to the plain
    // cell. Line pictures are decoded on each call, unlike those of the seller.
    if (_doc.showItemImages) {
        if (const auto img = decodeDocImage(line.image)) {
            pg::BoxStyle inset;
            inset.inset = QMarginsF(8, 6, 8, 6);
            return pg::box(pg::row({{pg::image(*img, QSizeF(34, 34), core::ImageFit::Cover, 5)},
                                           {pg::hgap(8)}, {text(line.desc, 12), 1}}),
                    inset);
        }
    }
    return tableCell(line.desc);
}

pg::BlockP PageKit::sigLine(const QString &caption) const
{
    // The rule is a box with no child: its fill, 180 by 1, is what shows. The gap of 30 above it
    // is the room left for signing.
    pg::BoxStyle line;
    line.fill = kInk;
    line.width = 180;
    line.height = 1;
    return pg::column({pg::gap(30), pg::box(nullptr, line), pg::gap(4), text(caption, 11, false, kMuted)});
}

// Trimming is used for the test only, so the indent of a kept line survives: "a", a blank line and
// "  b" give "a" and "  b".
QStringList PageKit::filledLines(const QString &t)
{
    QStringList out;
    for (const QString &l : t.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l;
    return out;
}

pg::BlockP PageKit::termsLines() const
{
    // Text that passes this test has at least one non-blank line, so the heading is never drawn
    // without a bullet under it.
    if (_company.termsText.trimmed().isEmpty())
        return nullptr;
    QList<pg::BlockP> parts{text(QStringLiteral("ໝາຍເຫດ / ເງື່ອນໄຂ"), 12, true), pg::gap(4)};
    for (const QString &l : filledLines(_company.termsText))
        parts << text(QStringLiteral("•  ") + l, 10.5, false, kMuted);
    return pg::column(parts);
}

pg::BlockP PageKit::labelValue(const QString &label, const QString &value, bool big) const
{
    pg::BoxStyle b;
    b.inset = QMarginsF(0, 4, 0, 4);
    const double size = big ? 14 : 12;
    return pg::box(pg::row({{text(label, size, big)}, pg::spring(), {text(value, size, big)}}), b);
}

QString PageKit::money(qint64 amount) const
{
    return core::groupThousands(amount) + QLatin1Char(' ') + core::curName(_doc.currency);
}

QString PageKit::amountInWords() const
{
    return QLatin1Char('(') + core::laoWords(_doc.total(), core::curName(_doc.currency)) + QLatin1Char(')');
}

pg::BlockP PageKit::qrBlock(double side) const
{
    // The sources are tried in order: the payment text, then the shop's picture, then an empty
    // square. A payment text that yields no matrix also moves on to the picture, and the square
    // keeps the same side so that the layout does not shift.
    if (_payQr) {
        const auto matrix = core::qrMatrix(*_payQr, core::QrLevel::L);
        if (matrix) {
            // The matrix is captured by value because the drawing is handed out as a block and can
            // be painted after this function has returned.
            const core::QrMatrix m = *matrix;
            return pg::drawing(QSizeF(side, side), [m](core::Picture &pic, const QRectF &r) {
                pic.addRect(r, kWhite);
                const double cell = r.width() / m.size;
                for (int y = 0; y < m.size; ++y) {
                    int x = 0;
                    while (x < m.size) {
                        if (!m.at(y, x)) {
                            ++x;
                            continue;
                        }
                        // Neighbouring dark modules of a row are joined into one bar, which saves
                        // shapes and leaves no seams between them. With cells of 2, the row 1 1 1
                        // 0 1 gives a bar 6 wide at 0 and one 2 wide at 8.
                        int end = x;
                        while (end < m.size && m.at(y, end))
                            ++end;
                        pic.addBar(QRectF(r.left() + x * cell, r.top() + y * cell, (end - x) * cell, cell));
                        x = end;
                    }
                }
            });
        }
    }
    if (_shopQr)
        return pg::image(*_shopQr, QSizeF(side, side), core::ImageFit::Contain);
    return pg::space(side, side);
}

QList<std::pair<int, core::LineItem>> PageKit::windowLines() const
{
    QList<std::pair<int, core::LineItem>> out;
    const int n = int(_doc.items.size());
    // A start outside the list is pulled into 0 … n, so a start past the end gives no lines. The
    // upper bound comes from winEnd() and must not exceed the number of items.
    const int start = std::clamp(_doc.pageStart, 0, n);
    // The index stored is the one in the whole document: a page starting at 15 has 15 in its first
    // pair, which lets numbering run on across pages.
    for (int i = start; i < _doc.winEnd(); ++i)
        out.append({i, _doc.items[i]});
    return out;
}

} // namespace docs
