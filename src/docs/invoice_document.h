#pragma once

// One page of a business document, 794 logical pixels wide: the drawing that prints, that the
// PDF and PNG carry and that every screen shows scaled. Built from the document as a page view
// (its lines cut to the page's window, totals and signature only on the last page) and the
// seller block; the layout is chosen by document type, then by the look's key. The stamp and
// the signature float over the page at their stored places. No widgets.

#include "core/documents/doc_models.h"
#include "core/render/picture.h"

namespace docs {

struct DocPage
{
    core::Picture picture; // 794 × max(paper height, content height), clipped to itself
    double contentHeight = 0; // the laid-out content, without the floating pictures
    double paperHeight = 0;
};

class InvoiceDocument
{
public:
    InvoiceDocument(core::InvoiceDoc doc, core::CompanySettings company);
    DocPage build() const;

private:
    core::InvoiceDoc _doc;
    core::CompanySettings _company;
};

} // namespace docs
