/*
 * Lays out table QR codes on A4, either one large code centred on its page or a grid of bordered
 * cards. Both layouts measure the two text lines, encode the payload and give the document a
 * lambda that draws downwards: label, code, scan line. The lambdas capture by value, so they keep
 * their own geometry, text and matrix. Measuring and drawing must use the same font family and
 * sizes, or the lines no longer fit the boxes worked out for them.
 */
#include "core/print/pages/table_qr_pages.h"

#include "base/error.h"
#include "core/common/qr_image.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>

namespace core {

namespace {

const QString kScan = QStringLiteral("ສະແກນສັ່ງ");

QFont face(const QString &family, double sizePt)
{
    QFont font(family);
    font.setPixelSize(int(std::lround(sizePt))); // page coordinates are points
    return font;
}

double lineHeight(const QString &family, double sizePt)
{
    return QFontMetricsF(face(family, sizePt)).height();
}

// Shared, so that copying a drawing lambda copies a pointer and not the matrix. Throws instead of
// returning null, so the callers dereference it unchecked.
std::shared_ptr<const QrMatrix> matrixOf(const QString &payload)
{
    std::optional<QrMatrix> m = qrMatrix(payload);
    if (!m)
        throw base::Error(QStringLiteral("ສ້າງ QR ບໍ່ໄດ້"), QStringLiteral("payload cannot be encoded: ") + payload);
    return std::make_shared<const QrMatrix>(std::move(*m));
}

// Leaves its font and black pen set on the painter.
void text(QPainter &p, const QString &family, double sizePt, const QRectF &box, const QString &s)
{
    p.setFont(face(family, sizePt));
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, s);
}

} // namespace

QString loadTableQrFont(const QString &file)
{
    // Tested apart from loading, so that a missing file and an unreadable one differ in the
    // technical detail while the message stays the same.
    if (!QFile::exists(file))
        throw base::Error(QStringLiteral("ບໍ່ພົບຟອນພາສາລາວ"), QStringLiteral("font file missing: ") + file);
    const int id = QFontDatabase::addApplicationFont(file);
    // addApplicationFont gives -1 for a font it cannot load; the empty list then leads to the same
    // error as a font without families.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw base::Error(QStringLiteral("ບໍ່ພົບຟອນພາສາລາວ"), QStringLiteral("font file unreadable: ") + file);
    return families.front();
}

PageDocument tableQrPagePdf(const TableQrCode &code, const QString &family)
{
    const PageFormat a4 = PageFormat::a4();
    const double margin = a4.marginPt;
    constexpr double kLabel = 46, kGap1 = 24, kQr = 400, kGap2 = 18, kScanSize = 24;
    const auto matrix = matrixOf(code.payload);
    const double labelH = lineHeight(family, kLabel);
    const double scanH = lineHeight(family, kScanSize);
    const QRectF content(margin, margin, a4.sizePt.width() - 2 * margin, a4.sizePt.height() - 2 * margin);
    const double blockH = labelH + kGap1 + kQr + kGap2 + scanH;
    PageDocument doc;
    doc.addPage(a4.sizePt, QMarginsF(margin, margin, margin, margin));
    doc.draw([=](QPainter &p) {
        double y = content.top() + (content.height() - blockH) / 2;
        text(p, family, kLabel, QRectF(content.left(), y, content.width(), labelH), code.label);
        y += labelH + kGap1;
        paintQr(p, *matrix, QRectF(content.center().x() - kQr / 2, y, kQr, kQr));
        y += kQr + kGap2;
        text(p, family, kScanSize, QRectF(content.left(), y, content.width(), scanH), kScan);
    });
    return doc;
}

namespace tableqr {

// The drawing in tableQrCardsPdf steps down by these same amounts. A piece added there must also
// be added to cardHeightPt, or it runs over the border.
constexpr double kInner = 12, kLabel = 22, kGap1 = 8, kQr = 200, kGap2 = 6, kScanSize = 12;

double cardHeightPt(const QString &family)
{
    return kInner + lineHeight(family, kLabel) + kGap1 + kQr + kGap2 + lineHeight(family, kScanSize) + kInner;
}

} // namespace tableqr

PageDocument tableQrCardsPdf(const QList<TableQrCode> &codes, const QString &family)
{
    using namespace tableqr;
    const QSizeF a4 = PageFormat::a4().sizePt;
    const QRectF content(sheetMarginPt, sheetMarginPt, a4.width() - 2 * sheetMarginPt,
            a4.height() - 2 * sheetMarginPt);
    const double cardH = cardHeightPt(family);
    // n cards take n widths but n - 1 gaps, so one gap is added before dividing: A4 is about 595
    // pt wide, and (547 + 18) / (245 + 18) = 2.1 gives two a row. At least 1, as the layout below
    // divides by it.
    const int perRow = std::max(1, int((content.width() + cardGapPt) / (cardWidthPt + cardGapPt)));
    const int rowsPerPage = std::max(1, int((content.height() + cardGapPt) / (cardH + cardGapPt)));
    const double labelH = lineHeight(family, kLabel);
    const double scanH = lineHeight(family, kScanSize);

    PageDocument doc;
    const QMarginsF margins(sheetMarginPt, sheetMarginPt, sheetMarginPt, sheetMarginPt);
    // Without codes the loop adds no page; this leaves one blank sheet.
    if (codes.isEmpty())
        doc.addPage(a4, margins);
    const int perPage = perRow * rowsPerPage;
    for (int i = 0; i < codes.size(); ++i) {
        if (i % perPage == 0)
            doc.addPage(a4, margins);
        const int onPage = i % perPage;
        const int row = onPage / perRow;
        const int col = onPage % perRow;
        // i - col is the index of the row's first code. With three codes, two a row, the last has
        // i = 2 and col = 0, so min(2, 3 - 2) = 1 and the single card is centred.
        const int inRow = int(std::min<qsizetype>(perRow, codes.size() - (i - col)));
        const double rowW = inRow * cardWidthPt + (inRow - 1) * cardGapPt;
        const QRectF card(content.left() + (content.width() - rowW) / 2 + col * (cardWidthPt + cardGapPt),
                content.top() + row * (cardH + cardGapPt), cardWidthPt, cardH);
        const TableQrCode code = codes[i];
        const auto matrix = matrixOf(code.payload);
        doc.draw([=](QPainter &p) {
            // Keeps antialiasing and the border pen away from the code and text drawn next.
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            QPen pen(Qt::black);
            pen.setWidthF(1.0);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Moved in by half the 1 pt pen, so that the whole stroke stays inside the card.
            p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            p.restore();
            const QRectF inner = card.adjusted(kInner, kInner, -kInner, -kInner);
            double y = inner.top();
            text(p, family, kLabel, QRectF(inner.left(), y, inner.width(), labelH), code.label);
            y += labelH + kGap1;
            paintQr(p, *matrix, QRectF(inner.center().x() - kQr / 2, y, kQr, kQr));
            y += kQr + kGap2;
            text(p, family, kScanSize, QRectF(inner.left(), y, inner.width(), scanH), kScan);
        });
    }
    return doc;
}

} // namespace core
