/*
 * Lays a document out through InvoiceDocument and paints the resulting picture either onto
 * paper-sized PDF pages or into one bitmap. The PDF path first cuts the lines into windows, then
 * builds, scales and records one page for each. The bitmap path builds the document once as it was
 * given. The tasks take their arguments by value and do their work without suspending.
 */
#include "docs/doc_pdf.h"

#include "core/common/image_png.h"
#include "docs/doc_page_kit.h"
#include "docs/invoice_document.h"

#include <QPainter>

#include <cmath>

namespace docs {

QSizeF docPaperPoints(const QString &paper)
{
    return docPageFormat(paper).sizePt;
}

core::PageFormat docPageFormat(const QString &paper)
{
    if (paper == u"a5")
        return core::PageFormat::a5();
    if (paper == u"letter")
        return core::PageFormat::letter();
    return core::PageFormat::a4();
}

QList<DocWindow> docWindows(int lines)
{
    // Zero lines also land here, so an empty document still gets a page. Beyond that, 32 lines
    // give 0–15, 15–30 and 30–32, and 30 lines give two windows, since the second one's end equals
    // the count and is marked last.
    if (lines <= kLinesPerPage)
        return {DocWindow{}};
    QList<DocWindow> out;
    for (int start = 0; start < lines; start += kLinesPerPage) {
        const int end = std::min(start + kLinesPerPage, lines);
        out.append({start, end, end == lines});
    }
    return out;
}

int docPageCount(int lines)
{
    return int(docWindows(lines).size());
}

core::PageDocument invoicePdfDocument(const core::InvoiceDoc &doc, const core::CompanySettings &company)
{
    const QSizeF paper = docPaperPoints(doc.paper);
    core::PageDocument pdf;
    const int n = int(doc.items.size());
    for (const DocWindow &w : docWindows(n)) {
        // A document that fits one page is used as it is and keeps whatever window it already
        // carries.
        const core::InvoiceDoc view = n <= kLinesPerPage ? doc : doc.pageView(w.start, w.end, w.last);
        const DocPage page = InvoiceDocument(view, company).build();
        // The page fills the paper's width from the top; content taller than the paper is
        // scaled down to show whole rather than cut at the foot.
        double scale = paper.width() / kPageWidth;
        const double height = page.picture.size().height();
        // On A4, about 595 × 842 points, the width scale is 0.75. Content 1400 high would need
        // about 1049 points, so the scale drops to 842 / 1400 ≈ 0.60 and the narrower page is
        // centred with about 59 points on each side.
        if (height * scale > paper.height())
            scale = paper.height() / height;
        const double left = (paper.width() - kPageWidth * scale) / 2;
        pdf.addPage(paper, QMarginsF());
        // The picture is captured by value because page ends with this turn of the loop while the
        // recorded drawing stays in pdf.
        pdf.draw([picture = page.picture, scale, left](QPainter &p) {
            p.translate(left, 0);
            p.scale(scale, scale);
            picture.paint(p);
        });
    }
    return pdf;
}

QCoro::Task<QByteArray> buildInvoicePng(core::InvoiceDoc doc, core::CompanySettings company)
{
    const DocPage page = InvoiceDocument(doc, company).build();
    const QSizeF size = page.picture.size() * kPngPixelRatio;
    // The small amount taken off before rounding up keeps floating-point noise, such as
    // 3369.0000000001, from adding a row or column of blank pixels.
    QImage image(int(std::ceil(size.width() - 1e-6)), int(std::ceil(size.height() - 1e-6)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is encoded, so no painting is still
        // open on it.
        QPainter painter(&image);
        painter.scale(kPngPixelRatio, kPngPixelRatio);
        page.picture.paint(painter);
    }
    co_return core::encodePng(image);
}

QCoro::Task<core::PageDocument> buildInvoicePdfDocument(core::InvoiceDoc doc, core::CompanySettings company)
{
    co_return invoicePdfDocument(doc, company);
}

QCoro::Task<QByteArray> buildInvoicePdf(core::InvoiceDoc doc, core::CompanySettings company)
{
    const QString title = doc.number.isEmpty() ? core::docTypeName(doc.type) : doc.number;
    co_return invoicePdfDocument(doc, company).toPdf(title);
}

} // namespace docs
