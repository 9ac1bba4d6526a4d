// The PUQU receipt printer's paper, darkness and placement on the printer settings page.

#include "ui/printing/settings/printer_settings_model.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/prefs.h"
#include "core/print/print_prefs.h"
#include "core/print/escpos/puqu_protocol.h"

#include <QPointer>

#include <algorithm>

namespace ui {

namespace {

// The printer needs this long to take a setting before the next command or print.
constexpr qint64 kPaperSettleMs = 600;
constexpr qint64 kDarknessSettleMs = 300;
// The limit holds for both directions, -30 to 30.
constexpr double kMaxOffsetMm = 30;


const QString kCannotSet = QStringLiteral("❌ ຕັ້ງບໍ່ໄດ້: ");

} // namespace

// Announces a change even when the value stays the same. Methods that set a field just before
// calling this count on it to get that field shown.
void PrinterSettingsModel::setBusy(bool busy)
{
    _busy = busy;
    Q_EMIT changed();
}

base::Clock &PrinterSettingsModel::clock() const
{
    return *_services.clock;
}

// Makes a new print context on each call, so a test works with what the services hand out at that
// moment.
core::BluetoothPrintService PrinterSettingsModel::printService() const
{
    return core::BluetoothPrintService(_services.printContext());
}

// The command carries darkness and paper together, so the present darkness goes along unchanged.
// The steps run in a fixed order: connect, send, wait, store. An exception in one of them skips
// the write, so the stored paper stays what the printer last took.
QCoro::Task<> PrinterSettingsModel::setPuquPaper(int paper)
{
    if (!_mainDevice)
        co_return;
    QPointer<PrinterSettingsModel> self(this);
    // Copied: the page may close while the printer takes the command.
    const QString address = _mainDevice->address;
    base::Prefs *prefs = _services.prefs;
    base::Clock &waits = clock();
    const int darkness = _puquDarkness;
    setBusy(true);
    try {
        core::BluetoothPrintService service = printService();
        co_await service.ensureBtConnected(address);
        co_await service.writePuquCommand(core::puquSettingsCommand(darkness, paper));
        co_await base::delay(waits, kPaperSettleMs);
        // Stands outside the `self` check on purpose: the printer has taken the setting, so it is
        // stored even when the page was closed meanwhile. The preferences pointer was copied for
        // this.
        core::printPrefs::puquPaper.write(*prefs, address, paper);
        if (self) {
            _btConnected = true;
            _puquPaper = paper;
            Q_EMIT changed();
            Q_EMIT message(paper == 1 ? QStringLiteral("✅ ຕັ້ງເປັນເຈ້ຍມ້ວນແລ້ວ — ລອງພິມໃບບິນອີກເທື່ອ")
                                      : QStringLiteral("✅ ຕັ້ງເປັນສະຕິກເກີມີຊ່ອງແລ້ວ"),
                    false);
        }
    } catch (const std::exception &e) {
        if (self)
            Q_EMIT message(kCannotSet + base::errorText(e), true);
    }
    if (self)
        setBusy(false);
}

// Works like setPuquPaper(), with a shorter wait.
QCoro::Task<> PrinterSettingsModel::setPuquDarkness(int darkness)
{
    if (!_mainDevice)
        co_return;
    QPointer<PrinterSettingsModel> self(this);
    const QString address = _mainDevice->address;
    base::Prefs *prefs = _services.prefs;
    base::Clock &waits = clock();
    // Out of range values are moved to the nearest end: 0 becomes 1 and 15 becomes 11.
    darkness = std::clamp(darkness, 1, 11);
    // The settings command always carries a paper; a printer never set is on roll paper.
    const int paper = _puquPaper.value_or(1);
    _puquDarkness = darkness; // shown at once, with busy
    setBusy(true);
    try {
        core::BluetoothPrintService service = printService();
        co_await service.ensureBtConnected(address);
        co_await service.writePuquCommand(core::puquSettingsCommand(darkness, paper));
        co_await base::delay(waits, kDarknessSettleMs);
        core::printPrefs::puquDarkness.write(*prefs, address, darkness);
        // The command has set the paper too, so it is stored along with the darkness. A printer
        // whose paper was never chosen is from here on recorded as 1, roll paper.
        core::printPrefs::puquPaper.write(*prefs, address, paper);
        if (self) {
            _btConnected = true;
            _puquPaper = paper;
            Q_EMIT changed();
            Q_EMIT message(QStringLiteral("✅ ຄວາມເຂັ້ມ %1 — ກົດ “ພິມທົດສອບ” ເບິ່ງ ແລ້ວລອງສະແກນ QR").arg(darkness), false);
        }
    } catch (const std::exception &e) {
        if (self)
            Q_EMIT message(kCannotSet + base::errorText(e), true);
    }
    if (self)
        setBusy(false);
}

// Sends nothing to the printer, so it needs no wait and no busy state. An offset of 42 is stored
// as 30. The alignment is stored by its name, not by its number in the enum.
void PrinterSettingsModel::setPuquPlace(core::PuquAlign align, double mm)
{
    if (!_mainDevice)
        return;
    mm = std::clamp(mm, -kMaxOffsetMm, kMaxOffsetMm);
    const QString &address = _mainDevice->address;
    core::printPrefs::puquAlign.write(*_services.prefs, address, core::puquAlignName(align));
    core::printPrefs::puquOffsetMm.write(*_services.prefs, address, mm);
    _puquAlign = align;
    _puquOffsetMm = mm;
    Q_EMIT changed();
}

} // namespace ui
