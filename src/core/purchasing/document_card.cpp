/*
 * Turns a purchasing record into what its card shows: action buttons, the commands behind some of
 * them, heading, progress steps, line rows and figures. The functions read the record's kind,
 * status and flags and return plain values, changing nothing in the record. cardActions decides
 * which acts are offered; confirmedCommand and reasonedCommand then map some of those acts to a
 * prompt and a command name. flowSteps and figureLines also look up related records. The small
 * helpers at the top let missing or wrongly typed fields read as false, zero or empty, so a
 * partial record still gives a card.
 */
#include "core/purchasing/document_card.h"

#include "core/common/num_input.h"

#include <QDateTime>

#include <cmath>

namespace core::purchasing {

using base::Json;

namespace {

// Only a JSON true counts. A missing key, null, the number 1 or the text "true" all read as false.
bool flag(const Record &r, const char *key)
{
    const auto it = r.find(key);
    return it != r.end() && it->is_boolean() && it->get<bool>();
}

// A null counts as absent, but zero and an empty text count as present.
bool has(const Record &r, const char *key)
{
    const auto it = r.find(key);
    return it != r.end() && !it->is_null();
}

// Returns a reference, so the fallback has to be static. In the normal case the reference points
// into the record, which must outlive the caller's loop.
const Json &cardLinesOf(const Record &r)
{
    static const Json none = Json::array();
    const auto it = r.find("lines");
    return it != r.end() && it->is_array() ? *it : none;
}

// A number as plain digits, a text as it is.
QString plainValue(const Record &r, const char *key)
{
    const auto it = r.find(key);
    if (it == r.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number())
        return quantityText(it->get<double>());
    // Other types, such as a boolean or an array, appear as their JSON text.
    return QString::fromStdString(it->dump());
}

// A number stored as text is not parsed: "5" gives 0.
double number(const Record &r, const char *key)
{
    const auto it = r.find(key);
    return it != r.end() && it->is_number() ? it->get<double>() : 0.0;
}

std::optional<Record> loaded(const Records &records, const char *kind, const QString &id)
{
    // Without this check an empty id could match a record whose own id reads as empty.
    if (id.isEmpty())
        return std::nullopt;
    for (const Record &r : records.of(QString::fromLatin1(kind)))
        if (text(r, "id") == id)
            return r;
    return std::nullopt;
}

// An act is still listed when canWrite is false; its third value is then false, except for Print,
// which changes no data and stays true.
void addAction(std::vector<CardAction> &list, const char *label, CardAct act, bool canWrite, bool danger = false)
{
    list.push_back({QString::fromUtf8(label), act, canWrite || act == CardAct::Print, danger});
}

} // namespace

CardActions cardActions(const Record &r, bool canWrite)
{
    CardActions out;
    const QString kind = text(r, "kind");
    const QString status = text(r, "status");
    // Purchase orders and transfers share the status "partial", which makes both this and `moving`
    // true. Each use below therefore tests the kind as well.
    const bool open = status == QLatin1String("approved") || status == QLatin1String("partial");
    const bool moving = status == QLatin1String("transit") || status == QLatin1String("partial");
    const bool reversed = flag(r, "reversed");
    const bool po = kind == QLatin1String("po");
    const bool transfer = kind == QLatin1String("transfer");
    const bool ret = kind == QLatin1String("return");
    // A return that is neither credited nor reversed; it can still take a credit note or be
    // reversed.
    const bool openReturn = ret && !flag(r, "credited") && !reversed;
    auto &m = out.main;
    if (po && status == QLatin1String("draft"))
        addAction(m, "ອະນຸມັດ", CardAct::Approve, canWrite);
    if (po && open)
        addAction(m, "ຮັບເຄື່ອງ", CardAct::Receive, canWrite);
    if (kind == QLatin1String("receipt") && !flag(r, "invoiced"))
        addAction(m, "ບັນທຶກບິນ", CardAct::Invoice, canWrite);
    // The sign of the balance picks the act: above zero Pay, below zero Refund, and at exactly
    // zero neither.
    if (kind == QLatin1String("invoice") && balance(r) > 0)
        addAction(m, "ຈ່າຍ", CardAct::Pay, canWrite);
    if (kind == QLatin1String("invoice") && balance(r) < 0)
        addAction(m, "ບັນທຶກຮັບເງິນຄືນ", CardAct::Refund, canWrite);
    if (openReturn)
        addAction(m, "ບັນທຶກໃບຫຼຸດໜີ້", CardAct::Credit, canWrite);
    // A stock balance below zero is the only one that offers reconciling; figureLines shows the
    // same case in red.
    if (kind == QLatin1String("balance") && number(r, "quantity") < 0)
        addAction(m, "ແກ້ໄຂການຈັດລັອດ", CardAct::Reconcile, canWrite);
    if (transfer && status == QLatin1String("reserved"))
        addAction(m, "ສົ່ງອອກ", CardAct::Dispatch, canWrite);
    if (transfer && moving)
        addAction(m, "ຮັບປາຍທາງ", CardAct::ReceiveTransfer, canWrite);

    auto &n = out.menu;
    if (kind != QLatin1String("supplier") && kind != QLatin1String("warehouse"))
        addAction(n, "ພິມ / PDF", CardAct::Print, canWrite);
    if (po && status == QLatin1String("draft"))
        addAction(n, "ແກ້ໄຂຮ່າງ", CardAct::EditDraft, canWrite);
    if (kind == QLatin1String("receipt")) {
        // One line with something left to return is enough. Lines of 10 with 10 returned and 4
        // with 1 returned give true through the second.
        bool returnable = false;
        for (const Json &l : cardLinesOf(r))
            returnable = returnable || whole(l, "quantity") > whole(l, "returned");
        if (returnable)
            addAction(n, "ຄືນສິນຄ້າໃຫ້ຜູ້ສະໜອງ", CardAct::ReturnGoods, canWrite);
    }
    if (kind == QLatin1String("supplier"))
        addAction(n, "ແກ້ໄຂ", CardAct::EditSupplier, canWrite);
    // Cancelling is offered only while the transfer is reserved. Once it is in transit or partly
    // received, the entries below offer taking the goods back or recording a loss instead.
    if (transfer && status == QLatin1String("reserved"))
        addAction(n, "ຍົກເລີກໃບໂອນ", CardAct::CancelTransfer, canWrite, true);
    if (transfer && moving) {
        addAction(n, "ຮັບກັບຄືນຄັງຕົ້ນທາງ", CardAct::ReturnTransfer, canWrite);
        addAction(n, "ຢືນຢັນສູນເສຍລະຫວ່າງໂອນ", CardAct::LossTransfer, canWrite, true);
    }
    // A draft can be closed too, as well as an approved or partly received order.
    if (po && (status == QLatin1String("draft") || open))
        addAction(n, "ປິດສ່ວນທີ່ຍັງບໍ່ຮັບ", CardAct::ClosePo, canWrite, true);
    // Reverse serves two kinds, credit notes and open returns; payments and refunds have acts of
    // their own below. A return marked as credited gets no such entry.
    if ((kind == QLatin1String("credit") && !reversed) || openReturn)
        addAction(n, "ຍົກເລີກເອກະສານນີ້", CardAct::Reverse, canWrite, true);
    if (kind == QLatin1String("payment") && !reversed)
        addAction(n, "ຍົກເລີກບັນທຶກຈ່າຍ", CardAct::ReversePayment, canWrite, true);
    if (kind == QLatin1String("refund") && !reversed)
        addAction(n, "ຍົກເລີກບັນທຶກຮັບຄືນ", CardAct::ReverseRefund, canWrite, true);
    if (kind == QLatin1String("supplier") && flag(r, "active"))
        addAction(n, "ປິດໃຊ້ງານ", CardAct::ArchiveSupplier, canWrite, true);
    return out;
}

// Covers the acts that pair a yes-or-no question with a command name. Nothing is returned for the
// rest, so the caller has to handle those another way.
std::optional<CardCommand> confirmedCommand(const Record &r, CardAct act)
{
    switch (act) {
    case CardAct::Approve:
        return CardCommand{QStringLiteral("ອະນຸມັດໃບສັ່ງຊື້?\n\nອະນຸມັດແລ້ວຈຶ່ງຮັບເຄື່ອງໄດ້."), QStringLiteral("po.approve")};
    case CardAct::Dispatch:
        return CardCommand{QStringLiteral("ຢືນຢັນສົ່ງອອກ?"), QStringLiteral("transfer.dispatch")};
    case CardAct::CancelTransfer:
        return CardCommand{QStringLiteral("ຍົກເລີກການຈອງ?"), QStringLiteral("transfer.cancel")};
    case CardAct::ArchiveSupplier:
        return CardCommand{QStringLiteral("ປິດໃຊ້ຜູ້ສະໜອງ?"), QStringLiteral("supplier.archive")};
    default:
        break;
    }
    return std::nullopt;
}

std::optional<CardCommand> reasonedCommand(const Record &r, CardAct act)
{
    switch (act) {
    case CardAct::ClosePo:
        return CardCommand{QStringLiteral("ປິດສ່ວນທີ່ຍັງບໍ່ຮັບ"), QStringLiteral("po.close")};
    case CardAct::Reverse:
        // The command name is built from the kind: a credit gives "credit.reverse" and a return
        // "return.reverse". Those are the two kinds for which cardActions offers this act.
        return CardCommand{QStringLiteral("ຍົກເລີກເອກະສານ"), text(r, "kind") + QStringLiteral(".reverse")};
    case CardAct::ReversePayment:
        return CardCommand{QStringLiteral("ຍົກເລີກບັນທຶກຈ່າຍ (ບໍ່ໄດ້ຄືນເງິນຈາກທະນາຄານ)"), QStringLiteral("payment.reverse")};
    case CardAct::ReverseRefund:
        return CardCommand{QStringLiteral("ຍົກເລີກບັນທຶກຮັບເງິນຄືນ"), QStringLiteral("refund.reverse")};
    default:
        break;
    }
    return std::nullopt;
}

// For display only, since two ids may share their first eight characters: "a1b2c3d4-e5f6" becomes
// "a1b2c3d4". printJobName uses the full id.
QString shortReference(const QString &id)
{
    return id.size() <= 8 ? id : id.left(8);
}

std::optional<QString> referenceLine(const Record &r)
{
    const QString kind = text(r, "kind");
    if (kind == QLatin1String("supplier") || kind == QLatin1String("warehouse"))
        return std::nullopt;
    const QString ref = QStringLiteral("ເລກອ້າງອີງ ") + shortReference(text(r, "id"));
    const qint64 created = createdMs(r);
    // A creation time of zero or below counts as unknown, and the date is left out.
    return created > 0 ? dateText(created) + QStringLiteral(" · ") + ref : ref;
}

// Falls back to the supplier's name for records without a name of their own.
QString cardTitle(const Record &r)
{
    const QString name = text(r, "name");
    return name.isEmpty() ? text(r, "supplierName") : name;
}

bool showsFlow(const Record &r)
{
    const QString kind = text(r, "kind");
    return kind == QLatin1String("po") || kind == QLatin1String("receipt") || kind == QLatin1String("invoice");
}

// Works back from the given record to its order, then forward to all receipts and invoices of that
// order, so cards of one chain show the progress of the whole purchase and not only of their own
// document. In each step the number is 2 for done, 1 for the stage now under way and 0 for one not
// reached.
std::vector<FlowStep> flowSteps(const Record &r, const Records &records)
{
    const QString kind = text(r, "kind");
    std::optional<Record> receipt;
    if (kind == QLatin1String("receipt"))
        receipt = r;
    else if (kind == QLatin1String("invoice"))
        receipt = loaded(records, "receipt", text(r, "receiptId"));
    std::optional<Record> order;
    if (kind == QLatin1String("po"))
        order = r;
    else if (receipt)
        order = loaded(records, "po", text(*receipt, "poId"));
    std::vector<Record> receipts;
    if (order) {
        for (const Record &x : records.of(QStringLiteral("receipt")))
            if (text(x, "poId") == text(*order, "id"))
                receipts.push_back(x);
    } else if (receipt) {
        // With no order to be found, the chain shrinks to the one receipt that is known.
        receipts.push_back(*receipt);
    }
    std::vector<Record> invoices;
    for (const Record &inv : records.of(QStringLiteral("invoice")))
        for (const Record &x : receipts)
            if (text(inv, "receiptId") == text(x, "id")) {
                invoices.push_back(inv);
                // Stops at the first matching receipt, so an invoice is added at most once.
                break;
            }
    const QString orderStatus = order ? text(*order, "status") : QString();
    // A missing order or an empty status is treated as "received", which marks the first three
    // steps as done.
    const QString status = orderStatus.isEmpty() ? QStringLiteral("received") : orderStatus;
    const bool approved = status != QLatin1String("draft");
    qint64 ordered = 0, received = 0;
    // The totals feed the receiving label. Lines of 10 with 4 received and 5 with 0 received give
    // "4/15".
    if (order)
        for (const Json &l : cardLinesOf(*order)) {
            ordered += whole(l, "quantity");
            received += whole(l, "received");
        }
    const bool closed = status == QLatin1String("closed");
    const bool receivingDone = status == QLatin1String("received") || (closed && !receipts.empty()) || !order;
    // Starting from "there are receipts" keeps an empty list from counting as fully invoiced. With
    // two receipts and one of them invoiced, the result is false and the step shows 1. `paid`
    // below is built the same way.
    bool invoiced = !receipts.empty();
    for (const Record &x : receipts)
        invoiced = invoiced && flag(x, "invoiced");
    bool paid = invoiced && !invoices.empty();
    // A negative balance, where the supplier owes money back, also counts as paid.
    for (const Record &inv : invoices)
        paid = paid && balance(inv) <= 0;
    const QString receiveLabel = ordered > 0 && !receivingDone && received > 0
            ? QStringLiteral("ຮັບ ") + QString::number(received) + QLatin1Char('/') + QString::number(ordered)
            : QStringLiteral("ຮັບເຄື່ອງ");
    return {
            {QStringLiteral("ຮ່າງ"), 2},
            {QStringLiteral("ອະນຸມັດ"), approved ? 2 : 1},
            {receiveLabel, receivingDone || closed ? 2 : (approved ? 1 : 0)},
            {QStringLiteral("ບິນ"), invoiced ? 2 : (!receipts.empty() ? 1 : 0)},
            {QStringLiteral("ຈ່າຍແລ້ວ"), paid ? 2 : (!invoices.empty() ? 1 : 0)},
    };
}

std::vector<LineRow> lineRows(const Record &r, const QString &currency)
{
    std::vector<LineRow> out;
    for (const Json &l : cardLinesOf(r)) {
        // An entry that is not an object has no fields to read and gets no row.
        if (!l.is_object())
            continue;
        LineRow row;
        row.title = text(l, "name");
        if (row.title.isEmpty())
            row.title = text(l, "lotId");
        QStringList parts;
        QString quantity = plainValue(l, "quantity");
        // Tests presence, not value: a unit cost of zero still shows its price and amount, while a
        // line without one shows the quantity alone.
        const bool costed = has(l, "unitCost");
        if (costed)
            quantity += QStringLiteral(" × ") + moneyText(whole(l, "unitCost"), currency);
        parts << quantity;
        if (has(l, "received"))
            parts << QStringLiteral("ຮັບແລ້ວ ") + plainValue(l, "received");
        // Unlike the received figure, which appears even at zero, returns are shown only when
        // there are some.
        if (has(l, "returned") && number(l, "returned") != 0)
            parts << QStringLiteral("ຄືນ ") + plainValue(l, "returned");
        row.detail = parts.join(QStringLiteral(" · "));
        // Multiplies the unrounded values and rounds once at the end, halves away from zero: 2.5
        // at 333 is 832.5, shown as 833.
        if (costed)
            row.amount = moneyText(
                    qint64(std::llround(number(l, "quantity") * number(l, "unitCost"))), currency);
        out.push_back(std::move(row));
    }
    return out;
}

// Only warehouses and suppliers have lead lines; other kinds give an empty list. The green line
// appears when this device already sells from the warehouse shown.
std::vector<CardLine> leadLines(const Record &r, const std::optional<QString> &deviceWarehouse,
                                const std::vector<Json> &branches)
{
    std::vector<CardLine> out;
    const QString kind = text(r, "kind");
    if (kind == QLatin1String("warehouse")) {
        out.push_back({QStringLiteral("ສາຂາ: ") + branchName(text(r, "branchId"), branches)});
        if (deviceWarehouse && *deviceWarehouse == text(r, "id"))
            out.push_back({QStringLiteral("ເຄື່ອງນີ້ຂາຍຈາກຄັງນີ້"), CardTone::Green});
    }
    if (kind == QLatin1String("supplier"))
        out.push_back({plainValue(r, "phone") + QStringLiteral(" · ຈ່າຍພາຍໃນ ") + plainValue(r, "creditDays")
                       + QStringLiteral(" ມື້ · ") + (flag(r, "active") ? QStringLiteral("ໃຊ້ງານຢູ່") : QStringLiteral("ປິດໃຊ້ງານ"))});
    return out;
}

// The order of the checks is the order of the lines on the card. The total depends on the field
// and not on the kind, so an invoice with a total shows it above its number and due date.
std::vector<CardLine> figureLines(
        const Record &r, const Records &records, qint64 nowMs, const QString &currency)
{
    std::vector<CardLine> out;
    const QString kind = text(r, "kind");
    if (kind == QLatin1String("balance"))
        out.push_back({records.warehouseName(text(r, "warehouseId")) + QStringLiteral(" · ") + text(r, "lotCode")
                               + QLatin1Char('\n') + QStringLiteral("ຄົງເຫຼືອ ") + plainValue(r, "quantity")
                               + QStringLiteral(" · ຈອງ ") + plainValue(r, "reserved") + QStringLiteral(" · ໝົດອາຍຸ ")
                               + text(r, "expiry"),
                       number(r, "quantity") < 0 ? CardTone::Red : CardTone::Normal});
    if (kind == QLatin1String("transfer"))
        out.push_back({records.warehouseName(text(r, "fromId")) + QStringLiteral(" → ") + records.warehouseName(text(r, "toId"))});
    if (has(r, "total"))
        out.push_back(
                {QStringLiteral("ລວມ ") + moneyText(whole(r, "total"), currency), CardTone::Total});
    if (kind == QLatin1String("invoice")) {
        const QString due = dueText(r, nowMs);
        // An empty due text is replaced by wording for "no due date". The line turns red only when
        // the invoice is overdue.
        out.push_back({QStringLiteral("ບິນເລກ ") + plainValue(r, "number") + QStringLiteral(" · ")
                               + (due.isEmpty() ? QStringLiteral("ບໍ່ມີກຳນົດ") : due),
                       overdue(r, nowMs) ? CardTone::Red : CardTone::Muted});
        const qint64 left = balance(r);
        // The sign is expressed in words and the amount is shown as positive: a balance of -500
        // reads as 500 that the supplier must pay back, and 500 as still owed.
        out.push_back({QStringLiteral("ຈ່າຍແລ້ວ ") + moneyText(whole(r, "paid"), currency)
                        + QStringLiteral(" · ຫຼຸດໜີ້ ") + moneyText(whole(r, "credited"), currency)
                        + QStringLiteral(" · ")
                        + (left < 0 ? QStringLiteral("ຜູ້ສະໜອງຕ້ອງຄືນ ") + moneyText(-left, currency)
                                    : QStringLiteral("ຍັງຄ້າງ ") + moneyText(left, currency)),
                CardTone::Strong});
    }
    // Reversed is tested before credited, so a return with both flags reads as cancelled.
    if (kind == QLatin1String("return"))
        out.push_back({text(r, "reason") + QStringLiteral(" · ")
                       + (flag(r, "reversed")       ? QStringLiteral("ຍົກເລີກແລ້ວ")
                                  : flag(r, "credited") ? QStringLiteral("ຜູ້ສະໜອງຫຼຸດໜີ້ໃຫ້ແລ້ວ")
                                                        : QStringLiteral("ລໍຜູ້ສະໜອງຫຼຸດໜີ້"))});
    if (kind == QLatin1String("credit"))
        out.push_back({QStringLiteral("ເລກໃບຫຼຸດໜີ້ ") + plainValue(r, "number")});
    if (kind == QLatin1String("payment") || kind == QLatin1String("refund"))
        out.push_back({moneyText(whole(r, "amount"), currency) + QStringLiteral(" · ອ້າງອີງ ")
                + plainValue(r, "reference")
                + (flag(r, "reversed") ? QStringLiteral(" · ຍົກເລີກແລ້ວ") : QString())});
    if (kind == QLatin1String("reversal") || kind == QLatin1String("refund_reversal"))
        out.push_back({moneyText(whole(r, "amount"), currency) + QStringLiteral(" · ")
                + plainValue(r, "reason")});
    return out;
}

// A device's warehouse can be chosen once. The button is enabled only while none is set and the
// user may write; afterwards it just tells whether this warehouse or another one was chosen.
DeviceWarehouseButton deviceWarehouseButton(const Record &warehouse, const std::optional<QString> &deviceWarehouse,
                                            bool canWrite)
{
    if (!deviceWarehouse)
        return {QStringLiteral("ໃຊ້ຄັງນີ້ສຳລັບຂາຍ"), canWrite};
    if (*deviceWarehouse == text(warehouse, "id"))
        return {QStringLiteral("ເລືອກຄັງນີ້ແລ້ວ"), false};
    return {QStringLiteral("ເຄື່ອງນີ້ໃຊ້ຄັງອື່ນແລ້ວ"), false};
}

// The question warns that the choice cannot be changed later and moves no stock, which agrees with
// the button above being disabled once a warehouse is set.
QString deviceWarehouseQuestion(const Record &warehouse)
{
    return QStringLiteral("ໃຫ້ເຄື່ອງນີ້ຂາຍຈາກ ") + text(warehouse, "name")
            + QStringLiteral("?\n\nສິນຄ້າທີ່ເປີດລັອດແລ້ວຈະຫັກຈາກຄັງນີ້ເມື່ອຊິງ. ລຸ້ນນີ້ຍັງປ່ຽນຄັງພາຍຫຼັງບໍ່ໄດ້. ການເລືອກນີ້ບໍ່ໄດ້ຍ້າຍສິນຄ້າ.");
}

// Kind and full id keep the queue names of different documents apart: a "po" with id "42" ends in
// "-po-42".
QString printJobName(const Record &r)
{
    return QStringLiteral("Vexlo-") + text(r, "kind") + QLatin1Char('-') + text(r, "id");
}

} // namespace core::purchasing
