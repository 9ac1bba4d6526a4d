// The "vexlo_pdf" module: PDF pages read and drawn with poppler.

#include "core/print/pages/pdf_raster.h"

#include <QtGlobal>

#include <poppler-qt6.h>

#include <memory>

namespace {

class PopplerRaster final : public core::PdfRaster
{
public:
    // Replaces the document held before, even when the new one fails: a PDF that is unreadable,
    // locked by a password or without pages leaves none open, and pageCount() then gives 0.
    bool open(const QByteArray &pdf) override
    {
        _doc = Poppler::Document::loadFromData(pdf);
        if (!_doc || _doc->isLocked() || _doc->numPages() < 1) {
            _doc.reset();
            return false;
        }
        _doc->setRenderHint(Poppler::Document::Antialiasing);
        _doc->setRenderHint(Poppler::Document::TextAntialiasing);
        return true;
    }

    int pageCount() const override { return _doc ? _doc->numPages() : 0; }

    QSizeF pageSizePt(int index) const override
    {
        const std::unique_ptr<Poppler::Page> page = pageAt(index);
        return page ? page->pageSizeF() : QSizeF();
    }

    // Pixels are points times dpi / 72: a page 595 pt wide at 144 dpi becomes 1190 pixels wide. A
    // page that cannot be had gives a null image.
    QImage render(int index, int dpi) const override
    {
        const std::unique_ptr<Poppler::Page> page = pageAt(index);
        return page ? page->renderToImage(dpi, dpi) : QImage();
    }

private:
    // Indexes start at 0. Callers must test the result, since poppler may also return null for an
    // index in range.
    std::unique_ptr<Poppler::Page> pageAt(int index) const
    {
        if (!_doc || index < 0 || index >= _doc->numPages())
            return nullptr;
        return _doc->page(index);
    }

    std::unique_ptr<Poppler::Document> _doc;
};

} // namespace

extern "C" Q_DECL_EXPORT void *vexloMakePdfRaster()
{
    return static_cast<core::PdfRaster *>(new PopplerRaster);
}
