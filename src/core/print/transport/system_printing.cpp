/*
 * Carries out the printing and URL interfaces with Qt. printDirect looks the printer up by name
 * and paints on a worker thread; printDialog shows the dialog, suspends until it answers, then
 * paints in the same coroutine. Both finish in paintOnPrinter, which decides success. DialogState
 * is shared between the waiting coroutine and the dialog's signal handlers, and the first answer
 * wins.
 */
#include "core/print/transport/system_printing.h"

#include "base/error.h"

#include <QCoro/QCoroFuture>

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <coroutine>
#include <memory>

namespace core {

namespace {

bool paintOnPrinter(QPrinter &printer, const PageDocument &doc, PageDocument::Fit fit)
{
    if (!doc.paintOn(printer, fit))
        return false;
    // Painting can run to its end while the printer has gone into an error or been aborted, so the
    // state is checked as well.
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

// The dialog's answer, or false when it is destroyed before it answers.
struct DialogState
{
    // Empty until the dialog has answered, which is what await_ready tests; an answer that comes
    // before the coroutine suspends is therefore not lost.
    std::optional<bool> accepted;
    std::coroutine_handle<> waiter;
};

struct DialogAwaiter
{
    std::shared_ptr<DialogState> state;
    bool await_ready() const noexcept { return state->accepted.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    bool await_resume() const noexcept { return state->accepted.value_or(false); }
};

// Closing the dialog also deletes it, so an accepted dialog calls this twice: first with true from
// finished, then with false from destroyed. The early return keeps the first answer.
void answer(const std::shared_ptr<DialogState> &state, bool accepted)
{
    if (state->accepted)
        return;
    state->accepted = accepted;
    // Taking the handle out of the state means it is resumed at most once. The resume is queued on
    // the event loop, so the coroutine does not run inside the dialog's own signal or destructor.
    if (auto h = std::exchange(state->waiter, {}))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

class PlatformPrinting final : public SystemPrinting
{
public:
    QList<SystemPrinter> printers() override
    {
        QList<SystemPrinter> out;
        const QString def = QPrinterInfo::defaultPrinterName();
        for (const QString &name : QPrinterInfo::availablePrinterNames())
            out << SystemPrinter{name, name == def};
        return out;
    }

    QCoro::Task<bool> printDirect(PageDocument doc, QString printer, QString jobName, PageDocument::Fit fit) override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (info.isNull())
            co_return false;
        // The job owns its copies of everything it uses, and the QPrinter is built, used and
        // destroyed on the worker thread.
        auto work = [doc = std::move(doc), info, jobName, fit] {
            QPrinter qp(info, QPrinter::HighResolution);
            qp.setDocName(jobName);
            // Full page puts the origin at the paper's edge and not at the printable area; the
            // dialog route below turns it off.
            qp.setFullPage(true);
            return paintOnPrinter(qp, doc, fit);
        };
        co_return co_await QtConcurrent::run(std::move(work));
    }

    QCoro::Task<PrintDialogResult> printDialog(PageDocument doc, PageFormat format, QString jobName) override
    {
        // A process without widgets (a server-side or test runner) has no dialog to show;
        // making one there would abort the process.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw base::Error(QStringLiteral("ເປີດໜ້າຕ່າງພິມບໍ່ໄດ້"), QStringLiteral("no widgets in this process"));
        // The dialog keeps only a raw pointer to this printer; the coroutine holds it until
        // painting has ended.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(jobName);
        printer->setPageLayout(format.pageLayout());
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(jobName);
        auto state = std::make_shared<DialogState>();
        QObject::connect(dialog, &QDialog::finished, dialog, [state](int r) { answer(state, r == QDialog::Accepted); });
        // Covers a dialog destroyed without finishing, for instance along with its parent window.
        // Without it the coroutine would wait forever.
        QObject::connect(dialog, &QObject::destroyed, [state] { answer(state, false); });
        // open() returns at once and starts no nested event loop, so the wait happens in the
        // co_await below.
        dialog->open();
        // A named awaiter: GCC 12 destroys one built inside the co_await expression twice,
        // which frees the dialog's state while the dialog still answers into it.
        DialogAwaiter answered{state};
        const bool accepted = co_await answered;
        if (!accepted)
            co_return PrintDialogResult::Cancelled;
        printer->setFullPage(false);
        co_return paintOnPrinter(*printer, doc, PageDocument::Fit::PrinterPaper)
                ? PrintDialogResult::Printed
                : PrintDialogResult::Failed;
    }
};

class PlatformUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

std::unique_ptr<SystemPrinting> SystemPrinting::makePlatform()
{
    return std::make_unique<PlatformPrinting>();
}

std::unique_ptr<UrlOpener> UrlOpener::makePlatform()
{
    return std::make_unique<PlatformUrlOpener>();
}

} // namespace core
