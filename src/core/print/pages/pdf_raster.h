#pragma once

// The PDF reader behind PageDocument::fromPdf, made by the program's "vexlo_pdf" module
// (base/module.h) so that the reader's libraries load only when a PDF is first read. Declared
// on Qt's types alone: the module and the program share nothing else.

#include <QByteArray>
#include <QImage>
#include <QSizeF>

namespace core {

class PdfRaster
{
public:
    virtual ~PdfRaster() = default;
    // Reads `pdf`; false when it is no readable, unlocked PDF of at least one page.
    virtual bool open(const QByteArray &pdf) = 0;
    virtual int pageCount() const = 0;
    // Page `index`'s size in points, and the page drawn at `dpi` (a null image when the page
    // cannot be read).
    virtual QSizeF pageSizePt(int index) const = 0;
    virtual QImage render(int index, int dpi) const = 0;
};

// The module's name and its factory, `extern "C" void *vexloMakePdfRaster()`, which answers a
// new PdfRaster.
inline constexpr const char *kPdfModule = "vexlo_pdf";
inline constexpr const char *kPdfRasterFactory = "vexloMakePdfRaster";

} // namespace core
