#pragma once

// Pages for office and system printers. A document is a list of pages, each with its size and
// margins in PDF points (1/72 inch) and the drawing operations that paint it, in points from
// the page's top-left corner. The same pages are saved as PDF (QPdfWriter) and painted on a
// printer, since Qt prints by painting, not from PDF bytes. A document read from PDF bytes
// made elsewhere keeps those bytes for saving and paints rasterised pages on a printer.

#include <QByteArray>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace base {
class Modules;
}

namespace core {

// A paper format as the print dialog is offered it: size and the margins of the format.
struct PageFormat
{
    QSizeF sizePt;
    double marginPt = 0.0;

    static PageFormat a4();          // 595.2756 x 841.8898, 2 cm margins
    static PageFormat a5();          // 419.5276 x 595.2756, 2 cm margins
    static PageFormat a4Landscape(); // 841.8898 x 595.2756, 2 cm margins
    static PageFormat letter();      // 612 x 792, 72-point margins

    QPageLayout pageLayout() const;
    bool operator==(const PageFormat &) const = default;
};

class PageDocument
{
public:
    using PaintOp = std::function<void(QPainter &)>;

    struct Page
    {
        QSizeF sizePt;
        QMarginsF marginsPt;
        std::vector<PaintOp> ops;
        QImage raster; // pages read from PDF bytes
    };

    // Starts a new page; later `draw` calls paint on it.
    PageDocument &addPage(QSizeF sizePt, QMarginsF marginsPt = {});
    PageDocument &draw(PaintOp op);

    const std::vector<Page> &pages() const { return _pages; }
    bool isEmpty() const { return _pages.empty(); }

    // The document as PDF; `title` goes into the file's metadata. A document read from PDF
    // bytes answers those bytes unchanged.
    QByteArray toPdf(const QString &title = {}) const;

    enum class Fit
    {
        DocumentPages, // each page sets the paper size (the document's page settings)
        PrinterPaper,  // the printer's own paper; pages are scaled to fit it
    };
    // Paints every page on `device`, which must not be painting yet. False when the device
    // would not start or reports an error at the end.
    bool paintOn(QPagedPaintDevice &device, Fit fit) const;

    // A document of PDF bytes made elsewhere (pages rasterised at `dpi` for printing), read
    // by the PDF reader module of `modules`. Throws base::DecodeError when the bytes are not a
    // readable PDF, and base::Error when the module is missing.
    static PageDocument fromPdf(const QByteArray &pdf, const base::Modules &modules, int dpi = 300);

private:
    std::vector<Page> _pages;
    QByteArray _pdf;
};

} // namespace core
