#pragma once

// A calendar dialog between two dates: a tapped day, or OK, is the choice; closing it any
// other way changes nothing. Its parts are named `<prefix>Picker`, `<prefix>Calendar` and
// `<prefix>Ok` (a test or a screen reader finds them by those names).

#include "ui/kit/dialogs/modal_dialog.h"

#include <QDate>

#include <functional>

class QCalendarWidget;

namespace ui::kit {

class DatePickerDialog : public ModalDialog
{
public:
    DatePickerDialog(const QString &namePrefix, QDate initial, QDate first, QDate last,
                     std::function<void(QDate)> onPicked);

private:
    void pick(QDate day);

    std::function<void(QDate)> _onPicked;
    QCalendarWidget *_calendar;
};

} // namespace ui::kit
