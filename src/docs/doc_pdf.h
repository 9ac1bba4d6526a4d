#pragma once

// A document leaving the program: a PDF of one page per 15 lines (the text stays text, so it
// is searchable, sharp and small) or a PNG of the whole document at three pixels per logical
// pixel. Pictures are decoded while the page is laid out, so nothing waits for a redraw.

#include "core/documents/doc_models.h"
#include "core/print/pages/page_document.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>

namespace docs {

inline constexpr int kLinesPerPage = 15;
inline constexpr double kPngPixelRatio = 3;

// The paper's size in points: "a5", "letter", A4 for any other key.
QSizeF docPaperPoints(const QString &paper);
// The format the print dialog is offered for the paper.
core::PageFormat docPageFormat(const QString &paper);
// The page windows: 0, 15, 30 … with the last one marked; one window for up to 15 lines.
struct DocWindow
{
    int start = 0;
    std::optional<int> end;
    bool last = true;
};
QList<DocWindow> docWindows(int lines);
// How many pages a document of `lines` lines prints on.
int docPageCount(int lines);

// The whole document (its own window) as one PNG, 2382 pixels wide and as tall as its
// content, at least its paper.
QCoro::Task<QByteArray> buildInvoicePng(core::InvoiceDoc doc, core::CompanySettings company);
QCoro::Task<core::PageDocument> buildInvoicePdfDocument(core::InvoiceDoc doc, core::CompanySettings company);
QCoro::Task<QByteArray> buildInvoicePdf(core::InvoiceDoc doc, core::CompanySettings company);

// The same without the task, for callers already off the screen's path (the benchmark).
core::PageDocument invoicePdfDocument(const core::InvoiceDoc &doc, const core::CompanySettings &company);

} // namespace docs
