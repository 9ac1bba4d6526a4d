// The test prints of the printer settings page: the receipt printer, the QR sheet, the density
// sheet, the network test ticket and the system printer page. Each runs on a fresh print
// service; its outcome is a message, the QR report or the failure dialog.

#include "ui/printing/settings/printer_settings_model.h"

#include "base/error.h"
#include "base/prefs.h"
#include "core/common/num_input.h"
#include "core/print/transport/print_compat_io.h"
#include "core/print/pages/printer_test_page.h"
#include "core/print/escpos/puqu_protocol.h"
#include "core/shop/shop_prefs.h"

#include <QPointer>

#include <limits>

namespace ui {

// Copies the address and the language before the first wait, since the user may change them, or
// close the page, while the printer works. After each wait the model is reached only through
// `self`; the link, the clock and the service are held apart from it. A PUQU printer gets one
// picture, any other printer a few lines of text sent straight over the link.
QCoro::Task<> PrinterSettingsModel::testPrint()
{
    if (!_mainDevice) {
        Q_EMIT message(QStringLiteral("ກະລຸນາເລືອກເຄື່ອງພິມຮັບເງິນກ່ອນ"), false);
        co_return;
    }
    QPointer<PrinterSettingsModel> self(this);
    const QString address = _mainDevice->address;
    const bool puqu = _mainIsPuqu;
    core::BluetoothLink &link = *_services.bluetooth;
    base::Clock &stamps = clock();
    setBusy(true);
    try {
        core::BluetoothPrintService service = printService();
        co_await service.ensureBtConnected(address);
        if (puqu) {
            // The picture is drawn to the paper's width: "58mm" gives 384, any other paper 576.
            const int width = service.paper() == u"58mm" ? 384 : 576;
            co_await service.printPuquImage(core::puquTestImage(core::printTestStamp(stamps), width));
            // With the page closed there is no model left to update, so the ticket ends without a
            // word. Otherwise busy falls first, so whoever hears the message finds the model idle.
            if (self) {
                setBusy(false);
                Q_EMIT message(QStringLiteral("✅ ສັ່ງພິມທົດສອບ (PUQU) ສຳເລັດ"), false);
            }
        } else {
            // Each line is awaited before the next is sent, which keeps the ticket in order. If
            // one throws, the rest and the cut are skipped and the failure dialog is asked for
            // below.
            co_await link.newLine();
            co_await link.printText(QStringLiteral("Vexlo Plondi POS"), 2, 1);
            co_await link.printText(QStringLiteral("==== TEST PRINT ===="), 1, 1);
            co_await link.printText(QStringLiteral("Printer connected OK"), 1, 1);
            co_await link.printText(core::printTestStamp(stamps), 0, 1);
            co_await link.newLine();
            co_await link.newLine();
            co_await link.cut();
            if (self) {
                setBusy(false);
                Q_EMIT message(QStringLiteral("✅ ສັ່ງພິມທົດສອບສຳເລັດ"), false);
            }
        }
    } catch (const std::exception &e) {
        if (self) {
            setBusy(false);
            Q_EMIT printFailed(base::errorText(e));
        }
    }
}

// Needs the shop's payment text from the preferences, not a chosen receipt printer. Busy is raised
// before that text is read, so the early return for a blank one has to lower it again.
QCoro::Task<> PrinterSettingsModel::testQr()
{
    QPointer<PrinterSettingsModel> self(this);
    setBusy(true);
    try {
        const QString emv = core::shopPrefs::paymentEmv.read(*_services.prefs);
        if (emv.trimmed().isEmpty()) {
            Q_EMIT message(QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງ QR ຮັບເງິນ (ໄປ ຕັ້ງຄ່າຮ້ານ)"), false);
            setBusy(false);
            co_return;
        }
        core::BluetoothPrintService service = printService();
        const QString report = co_await service.printQrDiagnostic(emv, service.paper());
        if (!self)
            co_return;
        Q_EMIT qrReportReady(report);
    } catch (const std::exception &e) {
        if (self)
            Q_EMIT message(QStringLiteral("❌ ") + base::errorText(e), true);
    }
    // Success and failure both end here, so busy is lowered after the report or the error message
    // has gone out.
    if (self)
        setBusy(false);
}

QCoro::Task<> PrinterSettingsModel::printDensityTest()
{
    QPointer<PrinterSettingsModel> self(this);
    core::BluetoothPrintService service = printService();
    const QString paper = service.paper();
    Q_EMIT message(QStringLiteral("ກຳລັງພິມໃບທຽບ..."), false);
    const QString report = co_await service.printDensityDiagnostic(paper);
    if (!self)
        co_return;
    // The service reports a failure as text too, so it is told by this word in the report. A
    // change of that wording in the service has to be made here as well. A failed report is shown
    // in full, a good one is replaced by a short hint.
    const bool failed = report.contains(QStringLiteral("ຜິດພາດ"));
    Q_EMIT message(failed ? report : QStringLiteral("ພິມແລ້ວ — ເລືອກລະດັບທີ່ອ່ານງ່າຍສຸດ"), failed);
}

QCoro::Task<> PrinterSettingsModel::testNet()
{
    const QString address = _ipText.trimmed();
    // Port text that is not a number falls back to the raw print port for the test: "abc" is tried
    // there, "9101" on 9101.
    const std::optional<qint64> parsed = core::tryParseInt(_portText.trimmed());
    const qint64 port = parsed.value_or(core::kRawPrintPort);
    if (address.isEmpty()) {
        Q_EMIT message(QStringLiteral("ໃສ່ IP ເຄື່ອງພິມກ່ອນ"), false);
        co_return;
    }
    QPointer<PrinterSettingsModel> self(this);
    // Testing also stores the typed printer. The test goes on with the values read above, whatever
    // the answer.
    saveNetPrinter();
    core::BluetoothPrintService service = printService();
    const QString paper = service.paper();
    setBusy(true);
    // A port beyond int is out of range as well; the sender refuses it without connecting.
    const int sendPort = port >= 0 && port <= std::numeric_limits<int>::max() ? int(port) : -1;
    const bool ok = co_await service.testNetworkPrint(address, sendPort, paper);
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT message(ok ? QStringLiteral("✅ ພິມທົດສອບ network ສຳເລັດ")
                      : QStringLiteral("❌ ຕໍ່ ") + address + u':' + QString::number(port)
                              + QStringLiteral(" ບໍ່ໄດ້ — ເຊັກ IP + ຢູ່ WiFi ວົງດຽວກັນ"),
            !ok);
}

// Shows its progress by messages alone. Only a job that no printer took opens the failure dialog;
// a job the user called off is reported as a plain message, not as an error.
QCoro::Task<> PrinterSettingsModel::testWinPrint()
{
    QPointer<PrinterSettingsModel> self(this);
    Q_EMIT message(QStringLiteral("🖨️ ກຳລັງພິມທົດສອບ..."), false);
    core::PrintContext context = _services.printContext();
    const core::PdfOutcome outcome
            = co_await core::printPdf(core::systemPrinterTestPage(core::printTestStamp(clock())), context.system());
    if (!self)
        co_return;
    if (outcome == core::PdfOutcome::Nothing)
        Q_EMIT printFailed(QStringLiteral("ບໍ່ມີເຄື່ອງພິມໃດຮັບງານ"));
    else if (outcome == core::PdfOutcome::Cancelled)
        Q_EMIT message(QStringLiteral("ບໍ່ໄດ້ພິມ"), false);
    else
        Q_EMIT message(QStringLiteral("✅ ສັ່ງພິມທົດສອບແລ້ວ"), false);
}

} // namespace ui
