#pragma once

// Shown once a new held bill is saved: its title and sums, and the four outputs (receipt
// ticket, A5 on paper, A5 picture, status link), each usable any number of times while the
// dialog stays open. Keys: holdShareDialog, holdShareTitle, holdShareLine, holdSharePrint,
// holdSharePrintA5, holdShareImage, holdShareLink, holdShareClose.

#include "core/holds/hold_ticket.h"
#include "ui/holds/hold_list_context.h"
#include "ui/kit/dialogs/modal_dialog.h"

namespace ui {

class HoldShareDialog : public ModalDialog
{
    Q_OBJECT
public:
    HoldShareDialog(core::HoldTicket ticket, HoldActions actions);

private:
    core::HoldTicket _ticket;
    HoldActions _actions;
};

// Opens the dialog over `context`'s root window; it closes by itself.
void showHoldShareDialog(QWidget *context, const core::HoldTicket &ticket, HoldActions actions);

} // namespace ui
