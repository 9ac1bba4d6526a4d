#pragma once

// The new-order alarm dialog: green (teal for a delivery), white centred texts, "ປິດສຽງ" to
// silence and "ເປີດເບິ່ງ" to silence and open the monitor. A tap outside or Escape does not
// close it; whichever way it closes, the alarm learns that no dialog is open any more. The
// count is the one when the dialog was built. Keys: orderAlarmDialog, orderAlarmIcon,
// orderAlarmTitle, orderAlarmCount, orderAlarmMute, orderAlarmView.

#include "ui/kit/dialogs/modal_dialog.h"

#include <QPointer>

namespace ui {

class OrderAlarm;

class OrderAlarmDialog : public ModalDialog
{
    Q_OBJECT
public:
    explicit OrderAlarmDialog(OrderAlarm &alarm);
    ~OrderAlarmDialog() override;

    // Builds and opens the dialog over `context`'s root window and marks the alarm's dialog
    // open; null when there is no root window.
    static OrderAlarmDialog *show(OrderAlarm &alarm, QWidget *context);

private:
    QPointer<OrderAlarm> _alarm;
};

} // namespace ui
