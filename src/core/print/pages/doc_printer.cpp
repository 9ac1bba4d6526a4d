/*
 * Builds page documents for office printers and sends them out. The builders turn PNG bytes or
 * fixed test text into a PageDocument whose drawing is stored as lambdas and runs later, when the
 * document is saved or painted, so the lambdas given to it capture their values by copy. Pictures
 * go through one fitting helper that keeps proportions and centres. Printing goes straight to the
 * configured printer when the preferences ask for it and otherwise ends in the dialog; PDF bytes
 * become a PageDocument first and take the same route.
 */
#include "core/print/pages/doc_printer.h"
#include "core/print/print_prefs.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace core {

namespace {

QRectF fitted(QSizeF image, const QRectF &area)
{
    // A picture that could not be decoded has size 0 x 0. The area comes back unchanged and
    // drawing a null image paints nothing, so its place stays blank.
    if (image.isEmpty())
        return area;
    // Example: 800 x 600 in an area of 400 x 600 becomes 400 x 300, and the 300 points left over
    // put its top edge 150 below the area's top.
    const QSizeF size = image.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.x() + (area.width() - size.width()) / 2.0, area.y() + (area.height() - size.height()) / 2.0,
                  size.width(), size.height());
}

void drawFitted(PageDocument &doc, const QImage &image, QRectF area)
{
    doc.draw([image, area](QPainter &p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(fitted(image.size(), area), image);
    });
}

} // namespace

QCoro::Task<> printDocumentPdf(PageDocument doc, QString jobName, PrintSystem sys, PageFormat format)
{
    const QString mode = printPrefs::docPrintMode.read(sys.prefs);
    const QString printer = printPrefs::docPrinter.read(sys.prefs).trimmed();
    if (mode == QLatin1String("direct") && !printer.isEmpty()) {
        // doc is passed without std::move because the dialog below still needs it when this
        // answers false. An exception here skips the dialog and goes to the caller.
        if (co_await printPdfDirect(doc, printer, jobName, sys))
            co_return;
    }
    co_await printPdfDialog(std::move(doc), format, jobName, sys);
}

QCoro::Task<> printDocumentBytes(QByteArray pdf, QString jobName, PrintSystem sys, PageFormat format)
{
    co_await printDocumentPdf(PageDocument::fromPdf(pdf, sys.modules), jobName, sys, format);
}

PageDocument picturePagesPdf(const QList<QByteArray> &pngs, PageFormat format)
{
    PageDocument doc;
    for (const QByteArray &png : pngs) {
        doc.addPage(format.sizePt);
        drawFitted(doc, QImage::fromData(png), QRectF(QPointF(0, 0), format.sizePt));
    }
    return doc;
}

std::pair<PageDocument, PageFormat> a5SheetPdf(const QByteArray &png, const QString &paper)
{
    const QImage image = QImage::fromData(png);
    PageDocument doc;
    if (paper == QLatin1String("a5") || paper == QLatin1String("a4")) {
        const PageFormat format = paper == QLatin1String("a5") ? PageFormat::a5() : PageFormat::a4();
        doc.addPage(format.sizePt);
        drawFitted(doc, image, QRectF(QPointF(0, 0), format.sizePt));
        return {std::move(doc), format};
    }
    const PageFormat format = PageFormat::a4Landscape();
    const double w = format.sizePt.width();
    const double h = format.sizePt.height();
    doc.addPage(format.sizePt);
    // Half of the 841.8898-point width is 420.9449 points, slightly more than an A5 page's
    // 419.5276, so each copy keeps about its A5 size.
    drawFitted(doc, image, QRectF(0, 0, w / 2.0, h));
    drawFitted(doc, image, QRectF(w / 2.0, 0, w / 2.0, h));
    doc.draw([w, h](QPainter &p) {
        QPen pen(QColor(0x9E, 0x9E, 0x9E));
        pen.setWidthF(0.6);
        pen.setCapStyle(Qt::FlatCap);
        // Dashes are in units of the pen width: 3 points drawn, 3 left out.
        pen.setDashPattern({3.0 / 0.6, 3.0 / 0.6});
        p.setPen(pen);
        p.drawLine(QPointF(w / 2.0, 0), QPointF(w / 2.0, h));
    });
    return {std::move(doc), format};
}

PageDocument docTestPagePdf(const QDateTime &now)
{
    const PageFormat a4 = PageFormat::a4();
    // 28.3465 points are 10 mm, the distance the printed text promises, so the two must change
    // together.
    constexpr double kMargin = 28.3465;
    constexpr double kBorder = 1.2;
    constexpr double kInner = 24.0;
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    PageDocument doc;
    doc.addPage(a4.sizePt, QMarginsF(kMargin, kMargin, kMargin, kMargin));
    doc.draw([a4, stamp](QPainter &p) {
        const QRectF box(kMargin, kMargin, a4.sizePt.width() - 2 * kMargin, a4.sizePt.height() - 2 * kMargin);
        QPen pen(Qt::black);
        pen.setWidthF(kBorder);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The pen straddles the rectangle's edge; moving in by half its width, 0.6 points, puts
        // the outer side of the border exactly on the margin.
        p.drawRect(box.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2));
        const QRectF inner = box.adjusted(kInner, kInner, -kInner, -kInner);
        double y = inner.top();
        // Writes one line at y and moves y down by that font's height, so the calls must run in
        // reading order; the y += steps between them add extra gaps.
        auto line = [&](const QString &text, int size, bool bold) {
            QFont font;
            font.setPixelSize(size);
            font.setBold(bold);
            p.setFont(font);
            const double height = p.fontMetrics().height();
            p.setPen(Qt::black);
            p.drawText(QRectF(inner.left(), y, inner.width(), height), Qt::AlignLeft | Qt::AlignTop, text);
            y += height;
        };
        line(QStringLiteral("Vexlo POS"), 28, true);
        y += 6;
        line(QStringLiteral("Document printer test - A4 (210 x 297 mm)"), 14, false);
        line(stamp, 11, false);
        y += 20;
        line(QStringLiteral("The border is 10 mm from every edge of the paper."), 11, false);
        line(QStringLiteral("If a border line is missing or the page is small, check the paper size in the printer driver."),
             11, false);
        const QColor bars[] = {QColor(0xE0, 0xE0, 0xE0), QColor(0x75, 0x75, 0x75), QColor(Qt::black)};
        constexpr double kBar = 30.0;
        constexpr double kGap = 4.0;
        // Three bars of 30 and two gaps of 4 take 98 points, so the last bar ends exactly at the
        // inner bottom edge.
        double top = inner.bottom() - (3 * kBar + 2 * kGap);
        p.setPen(Qt::NoPen);
        for (const QColor &c : bars) {
            p.fillRect(QRectF(inner.left(), top, inner.width(), kBar), c);
            top += kBar + kGap;
        }
    });
    return doc;
}

} // namespace core
