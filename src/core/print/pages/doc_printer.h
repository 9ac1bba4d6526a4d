#pragma once

// Everything printed on an office printer rather than the receipt printer: the one entry
// point for documents (straight to the chosen document printer, or the print dialog), the
// sheet that carries an A5 job ticket picture, and the document printer's A4 test page.
// Preferences are read at every print, so a change on the settings screen applies at once.

#include "core/print/transport/print_compat_io.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

namespace core {

// `doc_print_mode` "direct" with a `doc_printer_name` (trimmed) prints there first; anything
// else, or a direct print that reports false, opens the print dialog with `jobName` and
// `format`. Completes when the job is handed over or the dialog has closed; failures of the
// dialog reach the caller.
QCoro::Task<> printDocumentPdf(PageDocument doc, QString jobName, PrintSystem sys,
                               PageFormat format = PageFormat::a4());
// The same for PDF bytes made elsewhere, read by the system's PDF reader module (throws
// base::DecodeError for bytes that are no PDF).
QCoro::Task<> printDocumentBytes(QByteArray pdf, QString jobName, PrintSystem sys,
                                 PageFormat format = PageFormat::a4());

// One page holding the A5 job ticket picture (PNG bytes) for `paper` (`hold_a5_paper`):
// "a5" an A5 page, "a4" an A4 page, anything else A4 landscape with two copies side by side
// and a dashed cut line between them. The format is the one to offer the print dialog.
std::pair<PageDocument, PageFormat> a5SheetPdf(const QByteArray &png, const QString &paper);

// One page of `format` per picture (PNG bytes), each centred and scaled to fit uncropped.
PageDocument picturePagesPdf(const QList<QByteArray> &pngs, PageFormat format = PageFormat::a4());

// The document printer's A4 test page, dated `now` (local time).
PageDocument docTestPagePdf(const QDateTime &now = QDateTime::currentDateTime());

} // namespace core
