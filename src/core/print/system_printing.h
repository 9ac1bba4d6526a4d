#pragma once

// The operating system's printing as the print operations use it: the installed printers,
// printing a page document on one of them, and the print dialog. Production goes through
// QPrinterInfo, QPrinter (painted on a worker thread) and QPrintDialog; tests use a fake, since
// a print queue may refuse a job after QPrinter has reported success.

#include "core/print/page_document.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QUrl>

namespace core {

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

    // Opens the print dialog offering `format`; true when the user printed, false when the
    // dialog was cancelled.
    virtual QCoro::Task<bool> printDialog(PageDocument doc, PageFormat format, QString jobName) = 0;

    static SystemPrinting &platform();
};

// Opens a file or address with the system's default program (production: QDesktopServices).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl &url) = 0;

    static UrlOpener &platform();
};

} // namespace core
