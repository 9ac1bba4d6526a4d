/*
 * Gets a page document onto paper through the operating system's printers, and falls back in steps
 * when that fails. printPdf tries the chosen printer, then the print dialog, then a saved PDF in
 * the viewer, going on to the next step whenever one did not return a result. printPdfDirect and
 * printPdfToPrinter share directToNamed, which checks the name against the installed printers and
 * turns exceptions into a log line and false. Both direct routes run through directWithin, so a
 * stuck printer cannot hold the caller past its limit. printPdfDialog is the exception: it lets
 * errors through to its caller.
 */
#include "core/print/transport/print_compat_io.h"

#include "base/error.h"
#include "base/log.h"
#include "base/with_timeout.h"
#include "core/print/print_prefs.h"

#include <QFile>
#include <QUrl>

namespace core {

namespace {

const QString kReceiptJob = QStringLiteral("Vexlo_Receipt");
const QString kLabelsJob = QStringLiteral("Vexlo_Labels");
const QString kDefaultJob = QStringLiteral("Document");

// The printer's answer, or false once `ms` have passed (the job may still come out later).
QCoro::Task<bool> directWithin(PrintSystem sys, qint64 ms, PageDocument doc, QString printer, QString job,
                               PageDocument::Fit fit)
{
    // Only the timeout becomes false here. Any other exception passes on to printPdf or
    // directToNamed, whose handlers log it with their own prefix.
    try {
        auto printing = base::withTimeout(
                &sys.clock, ms, sys.printing.printDirect(std::move(doc), printer, job, fit));
        co_return co_await std::move(printing);
    } catch (const base::TimeoutError &) {
        co_return false;
    }
}

// The list must not be empty, because the last resort reads front(); printPdf checks this before
// calling. A wanted name that is no longer installed is not an error: with "A" and default "B"
// installed, a wanted "C" gives "B".
QString chooseReceiptPrinter(const QList<SystemPrinter> &printers, const QString &wanted)
{
    if (!wanted.isEmpty()) {
        for (const SystemPrinter &p : printers) {
            if (p.name == wanted)
                return p.name;
        }
    }
    for (const SystemPrinter &p : printers) {
        if (p.isDefault)
            return p.name;
    }
    return printers.front().name;
}

QString why(const std::exception &e) { return base::errorText(e); }

QCoro::Task<bool> directToNamed(PageDocument doc, QString printer, QString jobName, PrintSystem sys,
                                PageDocument::Fit fit, QString failLine)
{
    try {
        // Asked for inside the try, so a printer list that throws also ends as false with a log
        // line. A name that is not in the list returns false without any log line.
        const QList<SystemPrinter> printers = sys.printing.printers();
        const bool known = std::any_of(printers.begin(), printers.end(),
                                       [&](const SystemPrinter &p) { return p.name == printer; });
        if (!known)
            co_return false;
        co_return co_await directWithin(sys, kDirectPrintTimeoutMs, std::move(doc), printer, jobName, fit);
    } catch (const std::exception &e) {
        base::logLine(failLine + why(e));
    } catch (...) {
        base::logLine(failLine + QStringLiteral("unknown failure"));
    }
    // Reached only after one of the handlers above has logged its line.
    co_return false;
}

} // namespace

// The coroutine owns its copies of the document and of sys, but sys holds references to the
// preferences, printing, opener and clock, so those must outlive the whole print.
QCoro::Task<PdfOutcome> printPdf(PageDocument doc, PrintSystem sys)
{
    // 1. Directly on the chosen printer.
    try {
        // Reading the preference and the printer list inside the try means that a failure in
        // either still leads on to the dialog.
        const QString wanted = printPrefs::systemPrinter.read(sys.prefs).trimmed();
        const QList<SystemPrinter> printers = sys.printing.printers();
        if (!printers.isEmpty()) {
            const QString name = chooseReceiptPrinter(printers, wanted);
            base::logLine(QStringLiteral("🚀 receipt to system printer \"%1\"").arg(name));
            // The document is copied here and not moved, because the dialog and the PDF steps
            // below still need it if this attempt answers false or throws.
            if (co_await directWithin(sys, kReceiptDirectTimeoutMs, doc, name, kDefaultJob,
                                      PageDocument::Fit::DocumentPages)) {
                base::logLine(QStringLiteral("✅ receipt printed on \"%1\"").arg(name));
                co_return PdfOutcome::Printed;
            }
        }
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("❌ Desktop directPrint failed: ") + why(e));
    } catch (...) {
        base::logLine(QStringLiteral("❌ Desktop directPrint failed: unknown failure"));
    }
    // Tested after the direct attempt, whichever way it failed: no printers, a refusal, a timeout
    // or an exception all arrive here.
    if (sys.unattended) {
        base::logLine(QStringLiteral("❌ receipt not printed: no system printer took it, and no dialog opens for a relayed job"));
        co_return PdfOutcome::Nothing;
    }
    // 2. The print dialog.
    bool cancelled = false;
    try {
        auto dialog = sys.printing.printDialog(doc, PageFormat::a4(), kReceiptJob);
        const PrintDialogResult result = co_await std::move(dialog);
        if (result == PrintDialogResult::Printed)
            co_return PdfOutcome::Printed;
        // A cancel does not end the route. The flag is kept for the last line, where it matters
        // only if the viewer step has not returned first.
        cancelled = result == PrintDialogResult::Cancelled;
        if (!cancelled)
            base::logLine(QStringLiteral("❌ Desktop print dialog: accepted but not printed"));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("❌ Desktop layoutPdf failed: ") + why(e));
    } catch (...) {
        base::logLine(QStringLiteral("❌ Desktop layoutPdf failed: unknown failure"));
    }
    // 3. The PDF in the default viewer. The path is joined with QDir and handed over as a
    // file URL, so no character of the folder's name can reach a command line.
    try {
        // The clock's milliseconds keep receipts printed at different moments from overwriting
        // each other's file.
        const QString path = QDir(sys.tempDir).filePath(
            QStringLiteral("vexlo_receipt_%1.pdf").arg(sys.clock.nowMs()));
        QFile file(path);
        // QFile buffers what it is given, so a full disk may show only at flush(); checking open
        // and write alone would miss it. The throw is caught a few lines down and logged, and does
        // not leave printPdf.
        if (!file.open(QIODevice::WriteOnly) || file.write(doc.toPdf()) < 0 || !file.flush())
            throw base::Error(QStringLiteral("ບັນທຶກ PDF ບໍ່ໄດ້"), file.errorString());
        // Closed before the viewer starts, so the other program finds a complete file that this
        // process no longer holds open. The file is left in the folder, since the viewer may read
        // it after openUrl has returned.
        file.close();
        if (sys.urls.openUrl(QUrl::fromLocalFile(path)))
            co_return PdfOutcome::FileOpened;
        base::logLine(QStringLiteral("❌ Desktop open PDF failed: no program opened ") + path);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("❌ Desktop open PDF failed: ") + why(e));
    } catch (...) {
        base::logLine(QStringLiteral("❌ Desktop open PDF failed: unknown failure"));
    }
    co_return cancelled ? PdfOutcome::Cancelled : PdfOutcome::Nothing;
}

QCoro::Task<bool> printPdfDirect(PageDocument doc, QString printer, QString jobName, PrintSystem sys)
{
    co_return co_await directToNamed(std::move(doc), printer, jobName, sys, PageDocument::Fit::DocumentPages,
                                     QStringLiteral("❌ Document directPrint failed: "));
}

QCoro::Task<> printPdfDialog(PageDocument doc, PageFormat format, QString jobName, PrintSystem sys)
{
    // The dialog's result is dropped, so a caller cannot tell printed from cancelled or failed;
    // only an exception reaches it.
    co_await sys.printing.printDialog(std::move(doc), format, jobName);
}

QCoro::Task<bool> printPdfToPrinter(PageDocument doc, QString printer, PrintSystem sys)
{
    co_return co_await directToNamed(std::move(doc), printer, kLabelsJob, sys, PageDocument::Fit::PrinterPaper,
                                     QStringLiteral("❌ Label directPrint failed: "));
}

QStringList listSystemPrinters(SystemPrinting &printing)
{
    QStringList names;
    try {
        for (const SystemPrinter &p : printing.printers())
            names << p.name;
    } catch (...) {
        // An empty list therefore means either that no printer is installed or that the system
        // could not be asked.
        return {};
    }
    return names;
}

} // namespace core
