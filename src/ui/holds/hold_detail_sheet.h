#pragma once

// One held bill in a bottom sheet (85 % of the window's height): its customer, lines and
// sums, the job steps and the pay button while it is open, the four outputs, cancelling for
// those allowed, and the history. The sheet shows the ticket as stored at each change of
// "holds". Keys: holdDetailSheet, holdDetailLabel, holdDetailClose, holdDetailName,
// holdDetailPhone, holdDetailNote, holdDetailReceived, holdDetailPickUp, holdDetailItem,
// holdDetailSum, holdJob-<step id>, holdDetailPay, holdDetailPrint, holdDetailPrintA5,
// holdDetailImage, holdDetailLink, holdDetailCancel, holdHistoryLine; the cancel dialog:
// holdCancelDialog, holdCancelReason, holdCancelRefund, holdCancelNo, holdCancelYes.

#include "core/holds/hold_ticket.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QPointer>

class QScrollArea;

namespace ui {

class HoldListModel;
class HoldListScreen;

class HoldDetailSheet : public ModalDialog
{
    Q_OBJECT
public:
    HoldDetailSheet(HoldListScreen &screen, HoldListModel &model, core::HoldTicket ticket);

    const core::HoldTicket &ticket() const { return _ticket; }
    // Asks the cancel dialog, then cancels (or shows why not).
    QCoro::Task<> cancelTicket();

protected:
    int cardHeightForWidth(int width) const override;

private:
    void rebuild();

    QPointer<HoldListScreen> _screen; // the sheet closes with it
    HoldListModel &_model;
    core::HoldTicket _ticket;
    QScrollArea *_scroll;
};

} // namespace ui
