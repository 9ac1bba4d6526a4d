#pragma once

// The card of one purchasing record: header (kind, title, date and reference, status pill),
// the flow's step bar for orders, receipts and invoices, the kind's lines and figures, and the
// actions its kind and state allow, as buttons and a "more" menu. Every action but the device
// warehouse's closes the surrounding sheet first (when there is one) and then starts its form,
// confirmation or print. The card shows the record as it was when built. What is shown and
// offered is core::purchasing's (document_card.h).

#include "base/json.h"
#include "core/purchasing/document_card.h"
#include "ui/purchasing/settlement_flows.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>

namespace ui {

class DocumentCard : public QWidget
{
    Q_OBJECT
public:
    // `close` closes the sheet around the card; none when the card stands inline.
    DocumentCard(PurchasingFlows flows, base::Json record, bool canWrite, std::function<void()> close = {},
                 QWidget *parent = nullptr);

private:
    void start(core::purchasing::CardAct act);

    PurchasingFlows _flows;
    base::Json _record;
    std::function<void()> _close;
};

// The card in a dialog (centre, content at most 640 × 720) from 900 wide, else in a sheet at
// the bottom (at most 85 % of the height); completes when it closes.
QCoro::Task<> openDocument(PurchasingFlows f, base::Json record);
// Asks `message` with "ຍົກເລີກ" / "ຢືນຢັນ"; on yes, with the screen still there, sends the command.
QCoro::Task<> confirmCommand(PurchasingFlows f, QString message, QString action, base::Json body);
// Asks for a reason under `title`, then sends `action` with {id, revision, reason}.
QCoro::Task<> reverseWithReason(PurchasingFlows f, base::Json record, QString title, QString action);
// The record's PDF with the shop's and the supplier's texts, printed as "Vexlo-<kind>-<id>";
// a failure shows its text in the message bar.
QCoro::Task<> printRecord(PurchasingFlows f, base::Json record);
// What an action of the card starts.
QCoro::Task<> runCardAction(PurchasingFlows f, base::Json record, core::purchasing::CardAct act);

} // namespace ui
