/*
 * Takes products through one line of steps: build the label items, total their copies, confirm a
 * large job, pick a destination, print. An early return at any step cancels the job without an
 * error. The page may disappear during any wait, so it is held weakly and looked at again before
 * each question. Exceptions from building, asking or printing all end in the one handler at the
 * bottom.
 */
#include "ui/labels/product_label_print.h"

#include "base/prefs.h"
#include "core/counter/device_settings.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/pages/doc_printer.h"
#include "core/print/pages/label_printer.h"
#include "data/catalogue/label_code_book.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/printing/labels/label_destination_dialog.h"

#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// The pointer is null once the page is deleted, and isVisible() is false when the page or a parent
// is hidden. Either way there is nowhere to ask.
bool labelScreenShown(const QPointer<QWidget> &screen)
{
    return screen && screen->isVisible();
}

} // namespace

QCoro::Task<> printProductLabels(QWidget *screen, data::PosRepository &repo, PrintingServices printing,
        QList<core::Product> products, core::LabelCopyMode mode, int count)
{
    QPointer<QWidget> self(screen);
    showMessageBar(self, QStringLiteral("🏷️ ກຳລັງສ້າງປ້າຍ..."), MessageKind::Info, 4000);
    try {
        const QList<core::LabelItem> items = data::LabelCodeBook(repo).ensureAndBuild(
                products, mode, count, printing.currency());
        // Summed in 64 bits: two items of 2000000000 copies would already overflow an int.
        qint64 total = 0;
        for (const core::LabelItem &i : items)
            total += i.copies;
        // The total decides and not the length of the list, since items can be present with 0
        // copies each. Past this check there is at least one item, which items.first() below
        // relies on.
        if (total <= 0) {
            ActionDialogOptions options;
            options.color = AppColors::warningDark();
            options.closeLabel = QStringLiteral("ຕົກລົງ");
            QPointer<ModalDialog> dialog = showActionDialog(self, QStringLiteral("label_off"),
                    QStringLiteral("ພິມຕາມສະຕັອກ ແຕ່ສິນຄ້າທີ່ເລືອກສະຕັອກເປັນ 0 — ເພີ່ມສະຕັອກ ຫຼື ເລືອກ \"ກຳນົດຈຳນວນເອງ\""),
                    QStringLiteral("ບໍ່ມີປ້າຍໃຫ້ພິມ"), options);
            if (dialog)
                dialog->setObjectName(QStringLiteral("labelNothingDialog"));
            co_return;
        }
        // Exactly 400 labels go on without a question; 401 ask.
        if (total > kLabelsWithoutAsking) {
            // A large job whose page is gone is dropped, not printed unconfirmed.
            if (!labelScreenShown(self))
                co_return;
            ActionDialogOptions options;
            options.actionLabel = QStringLiteral("ພິມເລີຍ");
            options.actionIcon = QStringLiteral("print");
            options.closeLabel = QStringLiteral("ຍົກເລີກ");
            QPointer<ModalDialog> dialog = showActionDialog(self, QStringLiteral("print"),
                    QStringLiteral("ຈະພິມທັງໝົດ %1 ປ້າຍ — ແນ່ໃຈບໍ?").arg(total), QStringLiteral("ຢືນຢັນພິມ?"),
                    options);
            if (dialog)
                dialog->setObjectName(QStringLiteral("labelConfirmDialog"));
            auto asked = dialogResult(dialog);
            if (!co_await asked)
                co_return;
        }
        // 0 means no destination. It stays 0 when the page is no longer shown, and the job then
        // ends below just as if the choice had been cancelled.
        int destination = 0;
        if (labelScreenShown(self)) {
            // Only the first item is converted, and its copies are set to 1 because the sample
            // stands for one label, whatever the job's count.
            core::LabelPrintData sample = core::labelPrintData({items.first()}).first();
            sample.copies = 1;
            auto picking = pickLabelDestination(
                    self, *printing.prefs, std::move(sample), printing.currency());
            destination = co_await picking;
        }
        if (destination <= 0)
            co_return;
        const QList<core::LabelPrintData> records = core::labelPrintData(items);
        // 3 is the label printer and 1 the receipt printer; any other positive value goes to A4
        // sheets.
        if (destination == 3) {
            showMessageBar(self, QStringLiteral("🏷️ ກຳລັງພິມ %1 ປ້າຍ...").arg(total));
            auto printed = core::printLabelsOnLabelPrinter(
                    records, std::nullopt, printing.system(), printing.currency());
            const QString said = co_await printed;
            showMessageBar(self, said);
        } else if (destination == 1) {
            const QString size = core::devicePrefs::printerSize.read(*printing.prefs);
            showMessageBar(self, QStringLiteral("🧾 ກຳລັງພິມ %1 ປ້າຍ...").arg(total));
            // The service is a local of the coroutine and so stays alive across the wait for its
            // own task.
            core::BluetoothPrintService service(printing.printContext());
            auto printed = service.printLabels(records, size);
            co_await printed;
        } else {
            auto printed = core::printDocumentPdf(
                    core::buildLabelsA4Pdf(records, *printing.prefs, printing.currency()),
                    QStringLiteral("Vexlo_Labels_A4"), printing.system());
            co_await printed;
        }
    } catch (const std::exception &e) {
        // Whatever failed, the dialog is told that labels were being printed.
        PrinterProblem problem = printerProblemOf(e);
        problem.what = QStringLiteral("ປ້າຍ");
        showPrinterProblem(self, problem);
    }
}

} // namespace ui
