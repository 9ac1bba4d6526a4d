/*
 * Prints a numbered run of pictures one at a time, drawing each just before it is sent, and turns
 * the first exception from drawing or printing into a single problem dialog.
 */
#include "ui/printing/picture_print.h"

#include "base/error.h"
#include "base/prefs.h"
#include "core/counter/device_settings.h"
#include "core/print/bluetooth_print_service.h"
#include "ui/kit/dialogs/shared_dialogs.h"

namespace ui {

QCoro::Task<> printPictures(PrintingServices printing, QPointer<QWidget> context, int count,
        std::function<QByteArray(int index, const QString &paper)> picture, QString what)
{
    try {
        if (!printing.prefs)
            throw base::Error(QStringLiteral("ພິມບໍ່ໄດ້"), QStringLiteral("no printing services"));
        core::BluetoothPrintService service(printing.printContext());
        for (int i = 0; i < count; ++i) {
            // Read for each picture, so a paper size changed during the run applies from the next
            // one.
            const QString paper = core::devicePrefs::printerSize.read(*printing.prefs);
            QByteArray png = picture(i, paper);
            auto run = service.printPng(std::move(png), paper);
            co_await run;
        }
    } catch (const std::exception &e) {
        // The widget may have been destroyed while a print was awaited.
        if (context) {
            PrinterProblem problem = printerProblemOf(e);
            problem.what = what;
            showPrinterProblem(context, problem);
        }
    }
}

} // namespace ui
