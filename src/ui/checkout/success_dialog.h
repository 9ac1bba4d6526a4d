#pragma once

// The dialog that ends a sale at the counter: a green check, "ຊຳລະເງິນສຳເລັດ!", the order id
// and the amount (a QR sale saved as awaiting its money reads "ບັນທຶກແລ້ວ — ລໍຖ້າຊຳລະ" with a
// clock instead); "ພິມໃບບິນ" prints the receipt again and keeps the dialog open (a failure
// shows the printer-problem dialog; a print dialog the cashier cancelled only shows the note
// "ບໍ່ໄດ້ພິມ"), "ປິດ" (or Enter) closes it. A tap outside does not close it. Keys: saleSuccess,
// saleSuccessTitle, saleSuccessNote, saleSuccessOrder, saleSuccessAmount, saleSuccessPrintNote,
// saleSuccessPrint, saleSuccessClose.

#include "core/sale/order.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;

namespace ui {

class SuccessDialog : public ModalDialog
{
    Q_OBJECT
public:
    // `print` prints the order's receipt; its failure is shown, never thrown further.
    SuccessDialog(core::Order order, std::function<QCoro::Task<>(core::Order)> print);

    const core::Order &order() const { return _order; }

Q_SIGNALS:
    void printFailed(const QString &error);

private:
    QCoro::Task<> printAgain();

    core::Order _order;
    std::function<QCoro::Task<>(core::Order)> _print;
    QLabel *_printNote = nullptr;
    bool _printing = false;
};

} // namespace ui
