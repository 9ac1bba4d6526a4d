#pragma once

// The one date-range picker of the program: a dialog with the first and the last day of a
// period, each limited to [first, last], started at an initial range. It reports once through
// finished(bool); range() holds the picked days after a confirm. Keys: "dateRangeFrom",
// "dateRangeTo", "dateRangeOk", "dateRangeCancel". Event-loop thread.

#include "ui/kit/dialogs/modal_dialog.h"

#include <QDate>

#include <utility>

class QDateEdit;

namespace ui::kit {

class DateRangePicker : public ModalDialog
{
    Q_OBJECT
public:
    DateRangePicker(QDate first, QDate last, QDate initialFrom, QDate initialTo);

    std::pair<QDate, QDate> range() const;

private:
    QDateEdit *_from;
    QDateEdit *_to;
};

} // namespace ui::kit
