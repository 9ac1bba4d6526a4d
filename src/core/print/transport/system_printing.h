#pragma once

// The operating system's printing as the print operations use it: the installed printers,
// printing a page document on one of them, and the print dialog. Production goes through
// QPrinterInfo, QPrinter (painted on a worker thread) and QPrintDialog; tests use a fake, since
// a print queue may refuse a job after QPrinter has reported success.

#include "core/print/pages/page_document.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <QUrl>

#include <memory>

namespace core {

// How the print dialog ended: the cashier's cancel is not a printer's failure.
enum class PrintDialogResult
{
    Printed,
    Cancelled,
    Failed, // accepted, but the document did not reach the printer
};

struct SystemPrinter
{
    QString name;
    bool isDefault = false;
};

class SystemPrinting
{
public:
    virtual ~SystemPrinting() = default;

    // The installed printers in the order the system lists them; may throw.
    virtual QList<SystemPrinter> printers() = 0;

    // Prints `doc` on the printer named exactly `printer`, under `jobName` in the queue.
    // DocumentPages: each page sets the paper; PrinterPaper: the printer's own paper.
    // True when the system reports the job printed.
    virtual QCoro::Task<bool> printDirect(PageDocument doc, QString printer, QString jobName,
                                          PageDocument::Fit fit) = 0;

    // Opens the print dialog offering `format` and tells how it ended. Throws when no dialog
    // can be shown.
    virtual QCoro::Task<PrintDialogResult> printDialog(PageDocument doc, PageFormat format, QString jobName) = 0;

    // The operating system's printing (Qt's print support); the composition root makes one.
    static std::unique_ptr<SystemPrinting> makePlatform();
};

// Opens a file or address with the system's default program (production: QDesktopServices).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl &url) = 0;

    // The system's default programs; the composition root makes one.
    static std::unique_ptr<UrlOpener> makePlatform();
};

// Opens nothing: for a holder that was handed no opener of the program's.
class NoUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QUrl &) override { return false; }
};

} // namespace core
