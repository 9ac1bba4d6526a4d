/*
 * Keeps one current report range and mirrors it in a row of chips. Preset taps and the date picker
 * both end in setRange(), which stores the range, redraws the chips and then emits rangeChanged().
 * render() derives the marking from _range and the clock each time, so no separate chosen index
 * can drift from the range. The clock is held by reference and must outlive the bar.
 */
#include "ui/reports/report_range_bar.h"

#include "base/clock.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/dialogs/date_range_picker.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace ui {

ReportRangeBar::ReportRangeBar(base::Clock &clock, core::ReportRange range, QWidget *parent)
    : QScrollArea(parent)
    , _clock(clock)
    , _range(std::move(range))
{
    setObjectName(QStringLiteral("reportRangeBar"));
    setFixedHeight(52);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setSpacing(8);
    const QList<core::ReportRange> presets = core::ReportRange::presets(_clock.nowLocal());
    for (int i = 0; i < presets.size(); ++i) {
        QPushButton *chip = kit::makeChip(QStringLiteral("rangePreset%1").arg(i), presets[i].label(), strip);
        // The presets are computed again at the tap, so a bar left open past midnight gives the
        // range for the new day. Only the index is captured, which relies on presets() keeping its
        // order and count.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            setRange(core::ReportRange::presets(_clock.nowLocal()).at(i));
        });
        _presets.append(chip);
        row->addWidget(chip);
    }
    _custom = kit::makeChip(QStringLiteral("rangeCustom"), QStringLiteral("ເລືອກວັນ"), strip);
    connect(_custom, &QPushButton::clicked, this, &ReportRangeBar::pick);
    row->addWidget(_custom);
    row->addStretch(1);
    setWidget(strip);
    // Runs last because render() uses _custom and the filled _presets list.
    render();
}

core::ReportRange ReportRangeBar::customRange(const QDate &from, const QDate &to)
{
    return core::ReportRange::custom(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)),
            from.toString(QStringLiteral("dd/MM")) + QStringLiteral("–")
                    + to.toString(QStringLiteral("dd/MM")));
}

// Only the end is limited. With now at 14 May 10:00, a range from 1 May to 31 May opens the picker
// on 1 May to 14 May.
std::pair<QDate, QDate> ReportRangeBar::pickerStart(const core::ReportRange &range, const QDateTime &now)
{
    const QDateTime end = range.end() > now ? now : range.end();
    return {range.start().date(), end.date()};
}

// The signal comes last, so a listener that calls range() already gets the new value. It is
// emitted even when the same range is chosen again.
void ReportRangeBar::setRange(core::ReportRange range)
{
    _range = std::move(range);
    render();
    Q_EMIT rangeChanged(_range);
}

void ReportRangeBar::pick()
{
    render(); // the chip's own toggle is undone until a range is picked
    const QDateTime now = _clock.nowLocal();
    const auto [from, to] = pickerStart(_range, now);
    auto *picker = new kit::DateRangePicker(QDate(2023, 1, 1), now.date(), from, to);
    QPointer<kit::DateRangePicker> dialog(picker);
    // The QPointer becomes null if the dialog is destroyed, and using the bar as context drops the
    // connection when the bar goes. A cancelled dialog leaves the range and the chips as they
    // were.
    connect(picker, &ModalDialog::finished, this, [this, dialog](bool ok) {
        if (!ok || !dialog)
            return;
        const auto [first, last] = dialog->range();
        setRange(customRange(first, last));
    });
    picker->open(this);
}

void ReportRangeBar::render()
{
    const QList<core::ReportRange> presets = core::ReportRange::presets(_clock.nowLocal());
    bool anyPreset = false;
    for (int i = 0; i < _presets.size(); ++i) {
        // value() yields a default range for an index past the end, where at() would assert.
        const bool on = presets.value(i).label() == _range.label();
        anyPreset = anyPreset || on;
        kit::selectChip(_presets[i], on);
    }
    // Exactly one side is marked: if no preset's label matches, the custom chip is chosen and
    // takes over the range's label; otherwise it returns to its prompt.
    kit::selectChip(_custom, !anyPreset);
    _custom->setText(anyPreset ? QStringLiteral("ເລືອກວັນ") : _range.label());
}

} // namespace ui

#include "moc_report_range_bar.cpp"
