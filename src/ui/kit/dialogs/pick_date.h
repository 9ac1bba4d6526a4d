#pragma once

// A date asked for in a dialog over the root window, waited for without a nested event loop:
// a calendar limited to a range, "ຍົກເລີກ" and "ຕົກລົງ" (a tapped day also answers). Its parts are
// named by a prefix: `<prefix>DatePicker`, `<prefix>Calendar`, `<prefix>DateOk`,
// `<prefix>DateCancel`.

#include <QCoro/QCoroTask>

#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace ui::kit {

// A date between `first` and `last`; none when cancelled or not shown.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QString title, QString prefix, QDate initial, QDate first,
                                           QDate last);

} // namespace ui::kit
