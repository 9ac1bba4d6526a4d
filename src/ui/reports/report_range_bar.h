#pragma once

// The staff-sales screen's period strip: one chip per preset range and a last chip with a
// calendar for a custom period, 52 high, scrolling sideways. A chip is chosen when its label
// equals the current range's label, so a preset picked before midnight stays chosen after
// it; the custom chip is chosen when no preset's label matches and then shows the range's own
// label. The custom chip opens the date-range picker from 1 January 2023 to now, starting at
// the current range with its end no later than now. Keys: "rangePreset0".."rangePreset4",
// "rangeCustom". Event-loop thread.

#include "core/common/report_range.h"

#include <QList>
#include <QScrollArea>

#include <functional>

class QPushButton;

namespace base {
class Clock;
}

namespace ui {

class ReportRangeBar : public QScrollArea
{
    Q_OBJECT
public:
    ReportRangeBar(base::Clock &clock, core::ReportRange range, QWidget *parent = nullptr);

    const core::ReportRange &range() const { return _range; }
    // A custom range as the picker makes it: from the first day's midnight to the last
    // day's end, labelled "dd/MM–dd/MM".
    static core::ReportRange customRange(const QDate &from, const QDate &to);
    // The picker's start: the range, its end no later than now.
    static std::pair<QDate, QDate> pickerStart(const core::ReportRange &range, const QDateTime &now);

Q_SIGNALS:
    void rangeChanged(const core::ReportRange &range);

private:
    void setRange(core::ReportRange range);
    void pick();
    void render();

    base::Clock &_clock;
    core::ReportRange _range;
    QList<QPushButton *> _presets;
    QPushButton *_custom;
};

} // namespace ui
