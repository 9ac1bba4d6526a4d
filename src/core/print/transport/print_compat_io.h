#pragma once

// Page documents on the printers installed in the operating system: the receipt-class route
// (direct print, then the print dialog, then the PDF opened in the viewer), direct and dialog
// printing of documents, label rolls on their printer, and the list of printers. Console
// lines are the only trace of failures that reach no caller.

#include "base/clock.h"
#include "base/error.h"
#include "base/module.h"
#include "base/prefs.h"
#include "core/print/pages/page_document.h"
#include "core/print/transport/system_printing.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QString>
#include <QStringList>

namespace core {

// What printing talks to. Production: the platform's printing, URL opening, the program's
// modules (the PDF reader) and temporary folder; tests hand in fakes and their own modules.
struct PrintSystem
{
    base::Prefs &prefs;
    SystemPrinting &printing;
    UrlOpener &urls;
    base::Clock &clock;
    base::Modules modules;
    QString tempDir = QDir::tempPath();
    // Nobody at this device asked for the print (a job another device relayed): no dialog and
    // no viewer opens in front of whoever works here; the direct print is the only way.
    bool unattended = false;
};

constexpr int kReceiptDirectTimeoutMs = 20000;
constexpr int kDirectPrintTimeoutMs = 30000;

// How a receipt-class print went.
enum class PdfOutcome
{
    Printed,    // directly or through the dialog
    FileOpened, // the dialog was cancelled or failed; the PDF was saved and opened
    Cancelled,  // the user cancelled the dialog and no viewer opened the PDF
    Nothing,    // every way failed
};

// A receipt left unprinted by the user's own choice in the print dialog: nothing is wrong
// with the printer.
class PrintCancelled : public base::Error
{
public:
    PrintCancelled()
        : base::Error(QStringLiteral("ບໍ່ໄດ້ພິມ"), QStringLiteral("the print dialog was cancelled"))
    {}
};

inline bool isPrintCancelled(const std::exception &e) { return dynamic_cast<const PrintCancelled *>(&e) != nullptr; }

// The receipt-class route: the printer named by `win_printer_name` (trimmed, exact), else the
// default printer, else the first listed, with the document's page settings and the job name
// "Document"; then the dialog "Vexlo_Receipt"; then the file vexlo_receipt_<ms>.pdf in the
// temporary folder, opened in the default viewer; unattended, the direct print alone. Cancelled
// when the dialog was cancelled and the viewer did not open either. Never throws.
QCoro::Task<PdfOutcome> printPdf(PageDocument doc, PrintSystem sys);

// On the printer named exactly `printer` with the document's page settings: true when the
// system reports it printed; false when no printer has that name, on any failure, or after
// 30 seconds. Never throws.
QCoro::Task<bool> printPdfDirect(PageDocument doc, QString printer, QString jobName, PrintSystem sys);

// The print dialog with `jobName` and `format`; completes when it closes. Errors reach the caller.
QCoro::Task<> printPdfDialog(PageDocument doc, PageFormat format, QString jobName, PrintSystem sys);

// A label roll on its printer, with the printer's own paper settings, job "Vexlo_Labels".
QCoro::Task<bool> printPdfToPrinter(PageDocument doc, QString printer, PrintSystem sys);

// The names of the installed printers in the system's order; empty on any error.
QStringList listSystemPrinters(SystemPrinting &printing);

} // namespace core
