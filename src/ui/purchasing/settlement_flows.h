#pragma once

// The flows after an order, each a short run of the kit's forms and choices on one record as it
// was loaded, ending in one command through the model: receiving an order (with lots and the
// cost update after acceptance), a transfer arriving, going back or lost, the supplier's bill,
// a payment, a refund, a return, a credit note, a lot put right after offline sales, and the
// choice of a bill to pay. Cancelling any step, or the screen going meanwhile, sends nothing;
// a flow that cannot go on says so in the message bar. What is asked and sent is
// core::purchasing's (settlement.h).

#include "base/json.h"
#include "core/print/pages/page_document.h"
#include "core/purchasing/settlement.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace base {
class Clock;
}
namespace data {
class PosRepository;
}

namespace ui {

class PurchasingModel;

// What every flow works with; the screen and model may go while a flow waits.
struct PurchasingFlows
{
    QPointer<QWidget> screen;
    QPointer<PurchasingModel> model;
    data::PosRepository *repo = nullptr;
    const base::Clock *clock = nullptr;
    // Prints a document under a job name (the document printer or the print dialog).
    std::function<QCoro::Task<>(core::PageDocument, QString)> print;
    QString currency; // the shop's base currency, of every amount

    bool alive() const;
};

// A form or a choice of the kit that gives nothing when the screen went meanwhile.
QCoro::Task<std::optional<core::purchasing::Values>> askForm(QPointer<QWidget> screen, core::purchasing::FormFields f);
QCoro::Task<std::optional<QString>> askChoice(QPointer<QWidget> screen, QString title,
                                              std::vector<core::purchasing::Choice> options);

QCoro::Task<> receiveOrder(PurchasingFlows f, base::Json order);
// Receive at the destination, take back at the source (`returning`) or confirm lost (`loss`).
QCoro::Task<> receiveTransfer(PurchasingFlows f, base::Json transfer, bool returning, bool loss = false);
QCoro::Task<> invoiceReceipt(PurchasingFlows f, base::Json receipt);
QCoro::Task<> payInvoice(PurchasingFlows f, base::Json invoice);
QCoro::Task<> refundInvoice(PurchasingFlows f, base::Json invoice);
QCoro::Task<> returnGoods(PurchasingFlows f, base::Json receipt);
QCoro::Task<> creditReturn(PurchasingFlows f, base::Json ret);
QCoro::Task<> reconcileBalance(PurchasingFlows f, base::Json negative);
// Creates a supplier (none given) or edits that one.
QCoro::Task<> editSupplier(PurchasingFlows f, std::optional<base::Json> supplier);
// The unpaid bills of the supplier (of all when none is given): none says so, one is paid at
// once, several are chosen from first.
QCoro::Task<> quickPay(PurchasingFlows f, std::optional<QString> supplierId);

} // namespace ui
