/*
 * Edits one in-memory label roll, writes it to the preferences on each accepted change and redraws
 * a sample row from it. load() has to run first: it fills _paper and raises _loaded, without which
 * no preview is drawn. The setters check their input where needed, write to _paper and end in
 * changed(), which saves, tells the page and redraws, in that order. The page's texts are built
 * from _paper at each call, so they match the last accepted edit. The test print works on copies
 * and leaves this state alone.
 */
#include "ui/printing/settings/label_printer_settings_model.h"

#include "core/common/num_input.h"
#include "core/print/pages/label_printer.h"
#include "core/render/label_row.h"

#include <QDebug>

#include <cmath>
#include <exception>

namespace ui {

namespace {

// Limit in millimetres, applied to the roll's width and to the label's height separately; exactly
// 400 is still drawn.
constexpr double kMaxPreviewMm = 400;

} // namespace

const QList<LabelPrinterSettingsModel::PaperChip> &LabelPrinterSettingsModel::paperChips()
{
    // The position in this list is the index chooseChip() takes and selectedChip() returns, so
    // reordering changes what an index means. The numbers are cols, w, h and colGap; one-column
    // rolls have gap 0 because a label there has no neighbour. No two entries share cols, w and h,
    // so at most one matches a roll.
    static const QList<PaperChip> chips{
            {QStringLiteral("3 ດວງ · 32×25 mm"), 3, 32, 25, 2},
            {QStringLiteral("3 ດວງ · 30×20 mm"), 3, 30, 20, 2},
            {QStringLiteral("3 ດວງ · 35×25 mm"), 3, 35, 25, 2},
            {QStringLiteral("2 ດວງ · 40×30 mm"), 2, 40, 30, 2},
            {QStringLiteral("2 ດວງ · 50×30 mm"), 2, 50, 30, 2},
            {QStringLiteral("1 ດວງ · 40×30 mm"), 1, 40, 30, 0},
            {QStringLiteral("1 ດວງ · 50×30 mm"), 1, 50, 30, 0},
            {QStringLiteral("1 ດວງ · 60×40 mm"), 1, 60, 40, 0},
    };
    return chips;
}

const QList<LabelPrinterSettingsModel::Length> &LabelPrinterSettingsModel::lengths()
{
    // The screen creates its inputs in this order and later refills them by position.
    static const QList<Length> all{Length::W, Length::H, Length::ColGap, Length::RowGap, Length::Side,
            Length::OffsetX};
    return all;
}

QString LabelPrinterSettingsModel::key(Length length)
{
    switch (length) {
    case Length::W:
        return QStringLiteral("w");
    case Length::H:
        return QStringLiteral("h");
    case Length::ColGap:
        return QStringLiteral("colGap");
    case Length::RowGap:
        return QStringLiteral("rowGap");
    case Length::Side:
        return QStringLiteral("side");
    case Length::OffsetX:
        return QStringLiteral("offsetX");
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return {};
}

QString LabelPrinterSettingsModel::label(Length length)
{
    switch (length) {
    case Length::W:
        return QStringLiteral("ກວ້າງ 1 ດວງ");
    case Length::H:
        return QStringLiteral("ສູງ 1 ດວງ");
    case Length::ColGap:
        return QStringLiteral("ຊ່ອງລະຫວ່າງດວງ");
    case Length::RowGap:
        return QStringLiteral("ຊ່ອງລະຫວ່າງແຖວ");
    case Length::Side:
        return QStringLiteral("ຂອບມ້ວນ ຊ້າຍ/ຂວາ");
    case Length::OffsetX:
        return QStringLiteral("ເລື່ອນ ຊ້າຍ−/ຂວາ+");
    }
    return {};
}

core::LabelPrintData LabelPrinterSettingsModel::sample()
{
    return {QStringLiteral("ນ້ຳດື່ມ ຫົວເສືອ 600ml"), QString(), QStringLiteral("210003600"),
            QStringLiteral("43,000"), 1};
}

LabelPrinterSettingsModel::LabelPrinterSettingsModel(PrintingServices services, QObject *parent)
    : QObject(parent)
    , _services(services)
{ }

void LabelPrinterSettingsModel::load()
{
    _paper = core::LabelPaper::load(*_services.prefs);
    // Must be set before refreshPreview(), which returns at once while it is false.
    _loaded = true;
    // Emitted before the drawing, so a page that builds its widgets in the slot has them when
    // previewChanged arrives.
    Q_EMIT loaded();
    refreshPreview();
}

int LabelPrinterSettingsModel::selectedChip() const
{
    const QList<PaperChip> &chips = paperChips();
    for (int i = 0; i < chips.size(); ++i) {
        const PaperChip &c = chips[i];
        // Exact comparison of doubles is enough: the chips hold whole numbers, which typed digits
        // parse to exactly. Three columns of 32×25 with a column gap of 3 still select chip 0,
        // though that chip would set 2.
        if (c.cols == _paper.cols && c.w == _paper.w && c.h == _paper.h)
            return i;
    }
    return -1;
}

void LabelPrinterSettingsModel::chooseChip(int index)
{
    if (index < 0 || index >= paperChips().size())
        return;
    const PaperChip &c = paperChips()[index];
    _paper.cols = c.cols;
    _paper.w = c.w;
    _paper.h = c.h;
    _paper.colGap = c.colGap;
    // The chip changed lengths the user did not type, so the fields have to be filled again.
    changed(true);
}

void LabelPrinterSettingsModel::setCols(int cols)
{
    // The same range as the page's buttons; anything outside it leaves the roll unsaved and
    // unchanged.
    if (cols < 1 || cols > 4)
        return;
    _paper.cols = cols;
    changed(false);
}

// Returns a reference into _paper, so one switch serves both the reading in lengthText() and the
// writing in setLengthText().
double &LabelPrinterSettingsModel::field(Length length)
{
    switch (length) {
    case Length::W:
        return _paper.w;
    case Length::H:
        return _paper.h;
    case Length::ColGap:
        return _paper.colGap;
    case Length::RowGap:
        return _paper.rowGap;
    case Length::Side:
        return _paper.side;
    case Length::OffsetX:
        break;
    }
    return _paper.offsetX;
}

bool LabelPrinterSettingsModel::setLengthText(Length length, const QString &text)
{
    // Separators are dropped before parsing, so "1,000" becomes 1000. "-2" parses too, but is
    // stored only for the offset and refused for the other lengths.
    const std::optional<double> value = core::tryParseDouble(core::stripThousands(text));
    // Not finite ("inf", an exponent past the range) would make the roll unprintable.
    if (!value || !std::isfinite(*value))
        return false;
    if (*value < 0 && !isSigned(length))
        return false;
    field(length) = *value;
    // No refill here: rewriting the field would disturb the text still being typed in it.
    changed(false);
    return true;
}

QString LabelPrinterSettingsModel::lengthText(Length length) const
{
    // The cast only reaches the shared switch from a const method; the reference is read, not
    // written through.
    return core::LabelPaper::mm(const_cast<LabelPrinterSettingsModel *>(this)->field(length));
}

void LabelPrinterSettingsModel::setPrinterName(const QString &name)
{
    _paper.printerName = name;
    changed(false);
}

QString LabelPrinterSettingsModel::printerTitle() const
{
    return _paper.printerName.isEmpty() ? QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກ (ຈະຖາມທຸກເທື່ອ)") : _paper.printerName;
}

QString LabelPrinterSettingsModel::sizeLine() const
{
    return QStringLiteral("ຕົວຢ່າງ 1 ແຖວ · ") + _paper.sizeText();
}

QString LabelPrinterSettingsModel::hintText() const
{
    using core::LabelPaper;
    const QString printer = _paper.printerName.isEmpty() ? QStringLiteral("ເຄື່ອງພິມບາໂຄດ") : _paper.printerName;
    return QStringLiteral("💡 ຄັ້ງທຳອິດ: ເປີດ Windows → Printers → ") + printer
            + QStringLiteral(" → Printing preferences\nຕັ້ງຂະໜາດເຈ້ຍ (Paper/Stock) = ") + LabelPaper::mm(_paper.rollWidth())
            + QStringLiteral(" × ") + LabelPaper::mm(_paper.h) + QStringLiteral(" mm · ຊ່ອງຫວ່າງ (Gap) ")
            + LabelPaper::mm(_paper.rowGap) + QStringLiteral(" mm\nຖ້າພິມອອກມາບໍ່ກົງດວງ: ປັບ \"")
            + label(Length::OffsetX) + QStringLiteral("\" ເທື່ອລະ 1 mm");
}

void LabelPrinterSettingsModel::changed(bool refill)
{
    // Saved before the signal and the drawing, so a preview that is skipped or fails does not lose
    // the edit.
    _paper.save(*_services.prefs);
    Q_EMIT paperChanged(refill);
    refreshPreview();
}

void LabelPrinterSettingsModel::refreshPreview()
{
    if (!_loaded)
        return;
    // A roll far beyond any label printer (a typed 1,000 mm) would take the event loop for
    // seconds and gigabytes of pixels: such a roll keeps the last preview, as a drawing that fails.
    if (_paper.rollWidth() > kMaxPreviewMm || _paper.h > kMaxPreviewMm)
        return;
    const core::LabelStyle style = core::LabelStyle::load(*_services.prefs);
    // One separate record per column, so a roll of 3 columns draws 3 equal labels.
    const QList<core::LabelPrintData> row(_paper.cols, sample());
    const QString shop = style.shop ? core::labelShopName(*_services.prefs) : QString();
    try {
        // If drawing throws, neither this nor the count below is assigned, so picture and count
        // stay a matching pair.
        _preview = core::renderLabelRow(row, _paper, shop, style, _services.currency()).png;
        _previewLabels = int(row.size());
    } catch (const std::exception &e) {
        qWarning().noquote() << "label row preview:" << e.what();
        return;
    }
    Q_EMIT previewChanged();
}

QStringList LabelPrinterSettingsModel::printers() const
{
    return core::listSystemPrinters(*_services.printing);
}

QList<core::LabelPrintData> LabelPrinterSettingsModel::testRow() const
{
    core::LabelPrintData row = sample();
    row.sub.clear();
    // One record with a copy count instead of repeated records: 3 columns give one record with 3
    // copies, which fill the row.
    row.copies = _paper.cols;
    return {row};
}

QCoro::Task<QString> LabelPrinterSettingsModel::printTestRow()
{
    // Copied before the first suspension: the page may close while printing.
    QList<core::LabelPrintData> records = testRow();
    std::optional<core::LabelPaper> paper = _paper;
    core::PrintSystem sys = _services.system();
    // The arguments are worked out before the wait and nothing of the model is read after it.
    co_return co_await core::printLabelsOnLabelPrinter(
            std::move(records), std::move(paper), std::move(sys), _services.currency());
}

} // namespace ui

#include "moc_label_printer_settings_model.cpp"
