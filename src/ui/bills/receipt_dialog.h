#pragma once

// One sold bill as the cashier thinks of it: the header with its number and state, the four
// fact chips, the lines, the totals, the delivery and void notes, and the actions: print again,
// A4 document, the corrections (edit, payment method, void: only when not read-only, handed a
// handler, not voided and allowed by the user's rights, read at each build), and the menu of
// share to chat, copy and kitchen reprint. It writes nothing: corrections go to the opener's
// handlers after the dialog closes. A print failure shows the printer-problem dialog and the
// bill stays open. At most 420 wide. Event-loop thread.
//
// Object names: "billHeaderId", "billStatus" (property "voided"), "billChip" (property
// "kind": "time", "cashier", "type", "method"; "danger" on the method chip), "billLine"
// ("billLineName", "billLineToppings", "billLineNote", "billLineAmount"), "billTotal" (property
// "key"; "billTotalLabel", "billTotalAmount"), "billFinal", "billDeliveryNote", "billVoidNote",
// "billPrint", "billA4", "billEdit", "billPayMethod", "billVoid", "billMore", "billClose".

#include "ui/kit/pages/bill_args.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

class QHBoxLayout;
class QVBoxLayout;

namespace core {
class Perms;
}

namespace ui {

class ReceiptDialog : public ModalDialog
{
    Q_OBJECT
public:
    // The corrections are offered as `perms` allows at each build.
    ReceiptDialog(BillArgs args, PrintingServices printing, const core::Perms &perms);

    const core::Order &order() const { return _order; }

    // The menu's and the bar's actions.
    void shareBill();
    void copyOrder();
    void printBill();
    void reprintKitchen();
    void requestEdit();
    // The void's confirmation (the right checked again first); the change of payment method.
    ModalDialog *confirmVoid();
    ModalDialog *changePayment();
    void openDocument();

private:
    void build();
    QCoro::Task<> runPrint(bool kitchen);

    core::Order _order;
    BillArgs _args;
    PrintingServices _printing;
    const core::Perms &_perms;
};

} // namespace ui
