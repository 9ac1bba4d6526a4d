#pragma once

// What the card of one purchasing record shows and offers, without widgets: the header's
// reference line, the five steps of the purchase flow the record belongs to, the rows of its
// lines, its figure lines by kind, the actions its kind and state allow (main buttons and the
// "more" menu, dangerous entries marked), and the device-warehouse button of a warehouse.
// Worked out from the record as loaded and the records of the same load.

#include "core/purchasing/purchasing_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace core::purchasing {

// What an action entry starts.
enum class CardAct {
    Approve,        // confirm "po.approve"
    Receive,        // goods receipt of an order
    Invoice,        // the supplier's bill of a receipt
    Pay,            // a payment on an invoice
    Refund,         // money the supplier paid back
    Credit,         // a credit note for a return
    Reconcile,      // lots of a negative balance
    Dispatch,       // confirm "transfer.dispatch"
    ReceiveTransfer,
    Print,
    EditDraft,
    ReturnGoods,
    EditSupplier,
    CancelTransfer, // confirm "transfer.cancel"
    ReturnTransfer,
    LossTransfer,
    ClosePo,        // reason, "po.close"
    Reverse,        // reason, `kind` + ".reverse" (credit, return)
    ReversePayment, // reason, "payment.reverse"
    ReverseRefund,  // reason, "refund.reverse"
    ArchiveSupplier // confirm "supplier.archive"
};

struct CardAction
{
    QString label;
    CardAct act;
    bool enabled = true;
    bool danger = false;
};

struct CardActions
{
    std::vector<CardAction> main;
    std::vector<CardAction> menu;
};

// Every entry is enabled only with `canWrite`, but "ພິມ / PDF".
CardActions cardActions(const Record &r, bool canWrite);

// The confirmation text and command of a confirmed act (Approve, Dispatch, CancelTransfer,
// ArchiveSupplier); the title and command of a reasoned one (ClosePo, Reverse, ReversePayment,
// ReverseRefund).
struct CardCommand
{
    QString text;
    QString action;
};
std::optional<CardCommand> confirmedCommand(const Record &r, CardAct act);
std::optional<CardCommand> reasonedCommand(const Record &r, CardAct act);

// `id` up to 8 characters whole, else its first 8.
QString shortReference(const QString &id);
// The date (when `createdMs` > 0) and "ເລກອ້າງອີງ " + reference, joined by " · "; none for a
// supplier or a warehouse.
std::optional<QString> referenceLine(const Record &r);
// `name`, else `supplierName`, else "".
QString cardTitle(const Record &r);

// A flow step: 0 pending, 1 current, 2 done.
struct FlowStep
{
    QString label;
    int state = 0;
};
// The five steps of the order a po, receipt or invoice belongs to.
std::vector<FlowStep> flowSteps(const Record &r, const Records &records);
bool showsFlow(const Record &r);

struct LineRow
{
    QString title;
    QString detail;
    std::optional<QString> amount; // only with a unit cost
};
std::vector<LineRow> lineRows(const Record &r, const QString &currency);

// One figure line of the card.
enum class CardTone { Normal, Muted, Red, Green, Strong, Total };
struct CardLine
{
    QString text;
    CardTone tone = CardTone::Normal;
};
// Above the line rows: a warehouse's branch (and whether this device sells from it), a
// supplier's terms. `deviceWarehouse` is this device's warehouse; `branches` the shop's branch
// documents.
std::vector<CardLine> leadLines(const Record &r, const std::optional<QString> &deviceWarehouse,
                                const std::vector<base::Json> &branches);
// Below them: a balance, a transfer's route, the total, then the invoice, return, credit,
// payment and reversal lines.
std::vector<CardLine> figureLines(
        const Record &r, const Records &records, qint64 nowMs, const QString &currency);

// The button of a warehouse's card: its label, and whether it may be pressed.
struct DeviceWarehouseButton
{
    QString label;
    bool enabled = false;
};
DeviceWarehouseButton deviceWarehouseButton(const Record &warehouse, const std::optional<QString> &deviceWarehouse,
                                            bool canWrite);
QString deviceWarehouseQuestion(const Record &warehouse);

// "Vexlo-" + kind + "-" + id.
QString printJobName(const Record &r);

} // namespace core::purchasing
