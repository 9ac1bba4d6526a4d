/*
 * Keeps a document as pages of stored paint operations and replays them on a PDF writer or a paged
 * device. Both outputs go through one page painter, which scales points to device pixels, so a
 * page looks the same saved or printed. Documents read from PDF bytes hold a raster image per page
 * for painting and the original bytes for saving. A page has to be added before its operations;
 * drawing on an empty document starts an A4 page.
 */
#include "core/print/pages/page_document.h"

#include "base/error.h"
#include "base/module.h"
#include "core/print/pages/pdf_raster.h"

#include <QBuffer>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace core {

namespace {

constexpr double kA4W = 595.2756;
constexpr double kA4H = 841.8898;
constexpr double kA5W = 419.5276;
constexpr double kTwoCm = 56.6929;
constexpr int kPdfDpi = 1200;

QPageLayout fullPageLayout(QSizeF sizePt)
{
    // Qt describes a page size upright and turns it through the orientation, so a wide size is
    // transposed first: 841.8898 x 595.2756 becomes upright A4 plus Landscape. Zero margins let
    // drawing start at the paper's corner.
    const bool landscape = sizePt.width() > sizePt.height();
    const QSizeF portrait = landscape ? sizePt.transposed() : sizePt;
    return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

void paintPage(QPainter &painter, const PageDocument::Page &page, QRectF targetPx)
{
    painter.save();
    painter.translate(targetPx.topLeft());
    const double sx = targetPx.width() / page.sizePt.width();
    const double sy = targetPx.height() / page.sizePt.height();
    // The smaller factor fits the page whole. Example: a 100 x 200 page on a 400 x 400 target
    // gives factors 4 and 2, so it is drawn at 2, 200 wide, and moved right by 100.
    const double s = std::min(sx, sy);
    // Centre the page when the paper's proportions differ.
    painter.translate((targetPx.width() - page.sizePt.width() * s) / 2.0,
                      (targetPx.height() - page.sizePt.height() * s) / 2.0);
    painter.scale(s, s);
    if (!page.raster.isNull())
        painter.drawImage(QRectF(QPointF(0, 0), page.sizePt), page.raster);
    for (const auto &op : page.ops) {
        // Saving around each operation keeps its pen, font or transform from reaching the next
        // one.
        painter.save();
        op(painter);
        painter.restore();
    }
    painter.restore();
}

} // namespace

PageFormat PageFormat::a4() { return {QSizeF(kA4W, kA4H), kTwoCm}; }
PageFormat PageFormat::a5() { return {QSizeF(kA5W, kA4W), kTwoCm}; }
PageFormat PageFormat::a4Landscape() { return {QSizeF(kA4H, kA4W), kTwoCm}; }
PageFormat PageFormat::letter() { return {QSizeF(612, 792), 72.0}; }

QPageLayout PageFormat::pageLayout() const
{
    QPageLayout layout = fullPageLayout(sizePt);
    layout.setMargins(QMarginsF(marginPt, marginPt, marginPt, marginPt));
    return layout;
}

PageDocument &PageDocument::addPage(QSizeF sizePt, QMarginsF marginsPt)
{
    _pages.push_back(Page{sizePt, marginsPt, {}, {}});
    return *this;
}

PageDocument &PageDocument::draw(PaintOp op)
{
    if (_pages.empty())
        addPage(PageFormat::a4().sizePt);
    // The operation runs later and again for each save or print, so it must own what it captures
    // and give the same result each time.
    _pages.back().ops.push_back(std::move(op));
    return *this;
}

QByteArray PageDocument::toPdf(const QString &title) const
{
    // Bytes that were read in are returned as they are, so the title is not applied to them.
    if (!_pdf.isEmpty())
        return _pdf;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setCreator(QStringLiteral("Vexlo POS"));
        if (!title.isEmpty())
            writer.setTitle(title);
        // A PDF needs a page, so an empty document is saved as one blank A4 sheet, while paintOn
        // answers false for it.
        const std::vector<Page> pages = _pages.empty() ? std::vector<Page>{Page{PageFormat::a4().sizePt, {}, {}, {}}}
                                                        : _pages;
        writer.setPageLayout(fullPageLayout(pages.front().sizePt));
        QPainter painter(&writer);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // The layout has to be set before newPage(), because it applies to the page that
                // call starts.
                writer.setPageLayout(fullPageLayout(pages[i].sizePt));
                writer.newPage();
            }
            // The painter's viewport keeps the first page's size after newPage(): place
            // each page from its own size in points.
            const double k = kPdfDpi / 72.0;
            // At 1200 dpi a point is 16.67 pixels, so the A4 width of 595.2756 points becomes
            // about 9921 pixels.
            paintPage(painter, pages[i], QRectF(0, 0, pages[i].sizePt.width() * k, pages[i].sizePt.height() * k));
        }
        painter.end();
    }
    return bytes;
}

bool PageDocument::paintOn(QPagedPaintDevice &device, Fit fit) const
{
    if (_pages.empty())
        return false;
    // The first page's paper must be set before the painter begins, since beginning starts that
    // page.
    if (fit == Fit::DocumentPages && !device.setPageLayout(fullPageLayout(_pages.front().sizePt)))
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dpi = device.logicalDpiX() > 0 ? device.logicalDpiX() : 72.0;
    for (size_t i = 0; i < _pages.size(); ++i) {
        if (i > 0) {
            if (fit == Fit::DocumentPages)
                device.setPageLayout(fullPageLayout(_pages[i].sizePt));
            if (!device.newPage()) {
                painter.end();
                return false;
            }
        }
        // On the printer's own paper only the size of the printable area counts, and paintPage
        // shrinks or enlarges the page to fit and centres it there.
        const QRectF target = fit == Fit::DocumentPages
            ? QRectF(0, 0, _pages[i].sizePt.width() * dpi / 72.0, _pages[i].sizePt.height() * dpi / 72.0)
            : QRectF(device.pageLayout().paintRectPixels(int(dpi)));
        paintPage(painter, _pages[i], QRectF(QPointF(0, 0), target.size()));
    }
    return painter.end();
}

PageDocument PageDocument::fromPdf(const QByteArray &pdf, const base::Modules &modules, int dpi)
{
    // The reader's libraries load with the module, the first time a PDF is read.
    const std::unique_ptr<PdfRaster> doc =
            modules.make<PdfRaster>(QString::fromLatin1(kPdfModule), kPdfRasterFactory);
    if (!doc->open(pdf))
        throw base::DecodeError(QStringLiteral("ອ່ານໄຟລ໌ PDF ບໍ່ໄດ້"), QStringLiteral("not a readable PDF"));
    PageDocument out;
    for (int i = 0; i < doc->pageCount(); ++i) {
        const QSizeF size = doc->pageSizePt(i);
        // One unreadable page size rejects the whole file, so the caller never gets a document
        // with pages left out.
        if (!size.isValid())
            throw base::DecodeError(QStringLiteral("ອ່ານໄຟລ໌ PDF ບໍ່ໄດ້"), QStringLiteral("unreadable PDF page"));
        out.addPage(size);
        // A page that cannot be rendered gives a null image, which paintPage skips: it prints
        // blank, while saving still uses the original bytes.
        out._pages.back().raster = doc->render(i, dpi);
    }
    out._pdf = pdf;
    return out;
}

} // namespace core
