/*
 * Keeps the document printer settings in memory and mirrors each change to the preferences. load()
 * fills the fields and emits loaded; after that the setters update a field, store it and emit
 * changed, in that order, so a slot that reads the model back sees the new state. Printing the
 * test page goes through the same services.
 */
#include "ui/printing/settings/doc_printer_settings_model.h"

#include "base/prefs.h"
#include "core/print/pages/doc_printer.h"
#include "core/print/print_prefs.h"

namespace ui {

namespace {

const base::PrefKey<QString> &kMode = core::printPrefs::docPrintMode;
const base::PrefKey<QString> &kPrinter = core::printPrefs::docPrinter;
const base::PrefKey<QString> &kPaper = core::printPrefs::holdA5Paper;

} // namespace

const QList<DocPrinterSettingsModel::PaperChoice> &DocPrinterSettingsModel::paperChoices()
{
    // The word is the value stored in the preferences and compared with paper(), so changing one
    // would orphan settings already saved; the titles can change freely.
    static const QList<PaperChoice> choices{
            {QStringLiteral("a4x2"), QStringLiteral("ເຈ້ຍ A4 · 2 ໃບຕໍ່ແຜ່ນ"),
                    QStringLiteral("ໃບລູກຄ້າ + ໃບຮ້ານ ແລ້ວຕັດເຄິ່ງ (ຄືປຶ້ມບິນ)")},
            {QStringLiteral("a4"), QStringLiteral("ເຈ້ຍ A4 · ຂະຫຍາຍເຕັມແຜ່ນ"),
                    QStringLiteral("ໃບດຽວ ໃຫຍ່ເຕັມ A4 (ສັດສ່ວນດຽວກັນ)")},
            {QStringLiteral("a5"), QStringLiteral("ເຈ້ຍ A5"), QStringLiteral("ສຳລັບເຄື່ອງພິມທີ່ໃສ່ເຈ້ຍ A5")},
    };
    return choices;
}

DocPrinterSettingsModel::DocPrinterSettingsModel(PrintingServices services, QObject *parent)
    : QObject(parent)
    , _services(services)
{ }

void DocPrinterSettingsModel::load()
{
    const base::Prefs &p = *_services.prefs;
    _mode = kMode.read(p);
    _printer = kPrinter.read(p);
    _receiptPrinter = core::printPrefs::systemPrinter.read(p);
    _paper = kPaper.read(p);
    _loaded = true;
    Q_EMIT loaded();
}

void DocPrinterSettingsModel::write(const base::PrefKey<QString> &key, const QString &value)
{
    key.write(*_services.prefs, value);
}

void DocPrinterSettingsModel::setAsk()
{
    _mode = QStringLiteral("ask");
    write(kMode, _mode);
    Q_EMIT changed();
}

bool DocPrinterSettingsModel::setDirect()
{
    // Direct printing needs a target: with no printer chosen the mode, the preferences and the
    // page stay as they were.
    if (_printer.isEmpty())
        return false;
    _mode = QStringLiteral("direct");
    write(kMode, _mode);
    Q_EMIT changed();
    return true;
}

void DocPrinterSettingsModel::setPaper(const QString &word)
{
    _paper = word;
    write(kPaper, word);
    Q_EMIT changed();
}

bool DocPrinterSettingsModel::isReceiptPrinter(const QString &name) const
{
    // Without the first test, an empty name would match an unset receipt printer.
    return !_receiptPrinter.isEmpty() && name == _receiptPrinter;
}

void DocPrinterSettingsModel::choosePrinter(const QString &name)
{
    // The printer is stored before the mode that relies on it, and changed is emitted once, after
    // both are in place.
    _printer = name;
    write(kPrinter, name);
    _mode = QStringLiteral("direct");
    write(kMode, _mode);
    Q_EMIT changed();
}

QString DocPrinterSettingsModel::directExplanation() const
{
    return _printer.isEmpty() ? QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກເຄື່ອງພິມ") : _printer;
}

QString DocPrinterSettingsModel::pickLabel() const
{
    return _printer.isEmpty() ? QStringLiteral("ເລືອກເຄື່ອງພິມ A4") : QStringLiteral("ປ່ຽນເຄື່ອງພິມ");
}

QStringList DocPrinterSettingsModel::printers() const
{
    return core::listSystemPrinters(*_services.printing);
}

QCoro::Task<> DocPrinterSettingsModel::printTestPage()
{
    // Errors are not caught here; they pass through the awaited task to the caller.
    const core::PrintSystem sys = _services.system();
    co_await core::printDocumentPdf(core::docTestPagePdf(), QStringLiteral("Vexlo_Test_A4"), sys);
}

} // namespace ui

#include "moc_doc_printer_settings_model.cpp"
