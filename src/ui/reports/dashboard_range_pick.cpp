/*
 * Opens a date-range picker over the caller's widget and passes the chosen days to a callback once
 * accepted; a QPointer guards the picker because the handler can run long after this function has
 * returned.
 */
#include "ui/reports/dashboard_range_pick.h"

#include "ui/kit/dialogs/date_range_picker.h"

#include <QPointer>

namespace ui {

void pickDashboardRange(
        QWidget *context, const core::DayRange &current, std::function<void(core::DayRange)> picked)
{
    auto *picker = new kit::DateRangePicker(QDate(2020, 1, 1), QDate(2030, 1, 1), current.first, current.last);
    QPointer<kit::DateRangePicker> dialog(picker);
    QObject::connect(picker, &ModalDialog::finished, picker, [dialog, picked](bool ok) {
        if (!ok || !dialog || !picked)
            return;
        const auto [first, last] = dialog->range();
        picked(core::DayRange{first, last});
    });
    picker->open(context);
}

} // namespace ui
