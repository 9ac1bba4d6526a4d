#pragma once

// What the document preview shows and does, without widgets: the title, the page count and
// notices, the first page's window, dragging and resizing the stamp and the signature within
// their bounds, lifting them under the content of a short document, and the names and texts
// of what is printed and shared. Changes the shared document in place; saves nothing (the
// screen that opened the preview saves when it closes).

#include "core/documents/doc_models.h"

#include <QString>

#include <memory>
#include <optional>

namespace ui::documents {

class DocPreviewModel
{
public:
    DocPreviewModel(std::shared_ptr<core::InvoiceDoc> doc, core::CompanySettings company);

    core::InvoiceDoc &doc() { return *_doc; }
    const core::InvoiceDoc &doc() const { return *_doc; }
    const core::CompanySettings &company() const { return _company; }

    QString title() const;
    int pageCount() const;
    // "📄 ເອກະສານ N ໜ້າ — …" for more than one page, else empty.
    QString pagesNotice() const;
    // The signature or the stamp shows and can be dragged.
    bool movable() const;
    bool hasSignature() const { return _hasSignature; }
    bool hasStamp() const { return _hasStamp; }
    double signatureAspect() const { return _sigAspect.value_or(2.4); }
    double stampAspect() const { return _stampAspect.value_or(1.0); }
    // The first page as the preview shows it.
    core::InvoiceDoc firstPage() const;

    void moveStamp(double dx, double dy);
    void resizeStamp(double d);
    void moveSignature(double dx, double dy);
    void resizeSignature(double d);
    // Places the signature and stamp under the content (its laid-out height) of a short
    // document whose pictures are still at their first places; true when it moved them.
    bool autoPlace(double contentHeight);

    // The document's number, or its type's name.
    QString baseName() const;
    QString pdfShareText() const;
    QString pngShareText() const;

private:
    std::shared_ptr<core::InvoiceDoc> _doc;
    core::CompanySettings _company;
    bool _hasSignature = false;
    bool _hasStamp = false;
    std::optional<double> _sigAspect;
    std::optional<double> _stampAspect;
};

} // namespace ui::documents
