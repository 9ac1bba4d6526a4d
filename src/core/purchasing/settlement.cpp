/*
 * Prepares the forms and request bodies for receiving, transferring, billing, paying, returning,
 * reconciling and editing suppliers. The usual path is that a form function derives fields from a
 * loaded record, the user's entries come back as `Values` under the same keys, and a lines or body
 * function turns them into JSON. Several of these rebuild the form to learn its keys, so they need
 * the same record the form was made from. Where input can be refused, the result is a variant
 * holding either a message to show or the JSON. Nothing is sent or stored here; bodies that refer
 * to a loaded record carry the `revision` it was loaded with.
 */
#include "core/purchasing/settlement.h"

#include "core/common/num_input.h"
#include "core/money/shop_currency.h"

namespace core::purchasing {

using base::Json;

namespace {

// The LL suffix makes the product 64-bit, which the due date sum relies on: 30 days are
// 2,592,000,000 ms, more than a 32-bit int can hold.
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// A missing key and text that does not parse both count as 0, so a cleared quantity field means
// the same as "0". Where that difference matters, as in `invoiceBody`, the text is parsed
// directly.
qint64 valueOf(const Values &values, const QString &key)
{
    const auto it = values.find(key);
    return it == values.end() ? 0 : tryParseInt(it->second).value_or(0);
}

const Json &linesOf(const Record &r)
{
    // A static empty array lets the function return a reference in either case. The other
    // reference points into `r`, so the record must outlive its use.
    static const Json none = Json::array();
    const auto it = r.find("lines");
    return it != r.end() && it->is_array() ? *it : none;
}

Record lineById(const Record &doc, const QString &lineId)
{
    for (const Json &l : linesOf(doc))
        if (l.is_object() && text(l, "lineId") == lineId)
            return l;
    // An unknown id gives an empty object, from which `text` then reads "" and `whole` reads 0, so
    // callers need no separate check.
    return Json::object();
}

// A form of whole-number fields, one per line, each "0" at first.
FormFields quantityForm(QString title, const std::vector<std::pair<QString, QString>> &fields)
{
    FormFields f;
    f.title = std::move(title);
    // The key becomes the index for the initial value and the label, so keys must be distinct
    // within a form. `spec.keys` keeps the order of `fields`, which later fixes the order of the
    // submitted lines.
    for (const auto &[key, label] : fields) {
        f.spec.keys << key;
        f.spec.initial[key] = QStringLiteral("0");
        f.spec.numbers.insert(key);
        f.labels[key] = label;
    }
    return f;
}

// The field starts without an initial value and is neither numeric nor optional; callers add the
// key to `numbers` or `optional` afterwards.
void addTextField(FormFields &f, const QString &key, const QString &label)
{
    f.spec.keys << key;
    f.labels[key] = label;
}

// {idKey: key, quantity} of every field above 0, in field order; `negative` when one is below 0.
std::variant<QString, Json> positiveLines(const QStringList &keys, const Values &values, const char *idKey,
                                          const QString &negative)
{
    Json lines = Json::array();
    // Walks the form's keys and not the entered values, so entries under other keys are ignored
    // and the order is that of the form. Entries 3, 0 and 2 give two lines, while a single
    // negative entry refuses the whole input.
    for (const QString &key : keys) {
        const qint64 q = valueOf(values, key);
        if (q < 0)
            return negative;
        if (q > 0)
            lines.push_back(Json{{idKey, key.toStdString()}, {"quantity", q}});
    }
    return lines;
}

// What is still on the way: 10 sent, 6 received, 1 returned and 1 lost leave 2. Receiving,
// returning and writing off draw on this same remainder.
qint64 transferLeft(const Json &l)
{
    return whole(l, "quantity") - whole(l, "received") - whole(l, "returned") - whole(l, "lost");
}

// Stock not yet promised elsewhere: 10 on hand with 3 reserved leaves 7.
qint64 freeQuantity(const Record &balance)
{
    return whole(balance, "quantity") - whole(balance, "reserved");
}

} // namespace

// Hands the value back with the JSON type it was loaded with, so a `revision` is returned
// unconverted; an absent one becomes null.
Json asLoaded(const Record &r, const char *key)
{
    const auto it = r.find(key);
    return it == r.end() ? Json() : *it;
}

// --- goods receipt ----------------------------------------------------------------------------

FormFields receiveForm(const Record &order)
{
    std::vector<std::pair<QString, QString>> fields;
    for (const Json &l : linesOf(order)) {
        // Lines received in full are left out. With 10 ordered and 4 received the label shows 6
        // open, but the field still starts at "0", so the user has to enter what arrived.
        const qint64 left = whole(l, "quantity") - whole(l, "received");
        if (left > 0)
            fields.emplace_back(text(l, "lineId"),
                                text(l, "name") + QStringLiteral(" (ຄ້າງ ") + QString::number(left) + QLatin1Char(')'));
    }
    return quantityForm(QStringLiteral("ຮັບຂອງ — ໃສ່ 0 ຖ້າຍັງບໍ່ຮັບ"), fields);
}

std::variant<QString, Json> receivedLines(const Record &order, const Values &values)
{
    auto lines = positiveLines(receiveForm(order).spec.keys, values, "lineId", kNoNegative);
    // The alternative is tested first because `std::get` throws when the variant holds the
    // message. An array without lines means that all fields were 0, which is refused with its own
    // message.
    if (std::holds_alternative<Json>(lines) && std::get<Json>(lines).empty())
        return kReceiveSomething;
    return lines;
}

Record orderLine(const Record &order, const QString &lineId)
{
    return lineById(order, lineId);
}

// Lines from `receivedLines` carry just an id and a quantity, so the product is looked up in the
// order. The ids come back in the order of `lines`, and a line whose product is not in `lotted` is
// skipped.
std::vector<QString> lottedLineIds(const Record &order, const Json &lines, const QSet<QString> &lotted)
{
    std::vector<QString> out;
    for (const Json &l : lines) {
        const QString id = text(l, "lineId");
        if (lotted.contains(text(orderLine(order, id), "productId")))
            out.push_back(id);
    }
    return out;
}

FormFields lotForm(const QString &name)
{
    FormFields f;
    f.title = QStringLiteral("ລັອດ: ") + name;
    addTextField(f, QStringLiteral("lotCode"), QStringLiteral("ລະຫັດລັອດ"));
    addTextField(f, QStringLiteral("expiry"), QStringLiteral("ໝົດອາຍຸ YYYY-MM-DD (ບໍ່ບັງຄັບ)"));
    f.spec.optional.insert(QStringLiteral("expiry"));
    return f;
}

Json receiptBody(const Record &order, Json lines, const std::optional<QString> &warehouseId)
{
    Json body{{"poId", text(order, "id").toStdString()}, {"revision", asLoaded(order, "revision")}, {"lines", std::move(lines)}};
    // Without a chosen warehouse the key is left out altogether and not sent as null.
    if (warehouseId)
        body["warehouseId"] = warehouseId->toStdString();
    return body;
}

std::vector<CostEntry> receiptCostEntries(const Record &order, const Json &lines)
{
    std::vector<CostEntry> out;
    for (const Json &l : lines) {
        // The quantity is the one being received now, while product and cost come from the order.
        // The cost is read as a double because `whole` would cut 12.5 to 12; a missing or
        // non-numeric cost counts as 0.
        const Record line = orderLine(order, text(l, "lineId"));
        const auto cost = line.find("unitCost");
        out.push_back({text(line, "productId"), double(whole(l, "quantity")),
                       UnitCost(cost != line.end() && cost->is_number() ? cost->get<double>() : 0.0)});
    }
    return out;
}

// --- transfers --------------------------------------------------------------------------------

TransferMode transferMode(bool returning, bool loss)
{
    // Loss takes precedence, so when both flags are set `returning` has no effect.
    if (loss)
        return TransferMode::Loss;
    return returning ? TransferMode::Return : TransferMode::Receive;
}

QString transferAction(TransferMode mode)
{
    // There is no default case, which lets compilers warn about an unhandled mode if one is added;
    // Receive leaves the switch and takes the final return.
    switch (mode) {
    case TransferMode::Loss:
        return QStringLiteral("transfer.loss");
    case TransferMode::Return:
        return QStringLiteral("transfer.return");
    case TransferMode::Receive:
        break;
    }
    return QStringLiteral("transfer.receive");
}

FormFields transferForm(const Record &transfer, TransferMode mode)
{
    QString title = QStringLiteral("ຮັບເຂົ້າຄັງປາຍທາງ");
    if (mode == TransferMode::Loss)
        title = QStringLiteral("ຢືນຢັນສູນເສຍລະຫວ່າງໂອນ");
    else if (mode == TransferMode::Return)
        title = QStringLiteral("ຮັບກັບຄືນຄັງຕົ້ນທາງ");
    std::vector<std::pair<QString, QString>> fields;
    // The mode changes the title but not the fields. They are keyed by lot and not by line, in
    // agreement with the "lotId" that `transferBody` passes on.
    for (const Json &l : linesOf(transfer))
        if (const qint64 left = transferLeft(l); left > 0)
            fields.emplace_back(text(l, "lotId"), text(l, "name") + QStringLiteral(" · ") + text(l, "lotCode")
                                                          + QStringLiteral(" (ຄ້າງ ") + QString::number(left)
                                                          + QLatin1Char(')'));
    return quantityForm(title, fields);
}

FormFields lossReasonForm()
{
    FormFields f;
    f.title = QStringLiteral("ເຫດຜົນອະນຸມັດສູນເສຍ");
    addTextField(f, QStringLiteral("reason"), QStringLiteral("ເຫດຜົນ"));
    return f;
}

std::variant<QString, Json> transferBody(const Record &transfer, TransferMode mode, const Values &values,
                                         const QString &reason)
{
    // Here just a negative entry is refused; if all fields are 0, `lines` goes out as an empty
    // array. `reason` is used in Loss mode and ignored in the others.
    auto lines = positiveLines(transferForm(transfer, mode).spec.keys, values, "lotId", kNoNegative);
    if (const QString *problem = std::get_if<QString>(&lines))
        return *problem;
    Json body{{"id", text(transfer, "id").toStdString()}, {"revision", asLoaded(transfer, "revision")}};
    if (mode == TransferMode::Loss)
        body["reason"] = reason.trimmed().toStdString();
    body["lines"] = std::move(std::get<Json>(lines));
    return body;
}

// --- bill, payments, refunds ------------------------------------------------------------------

FormFields invoiceForm(const Record &receipt, const Records &records, const QString &currency)
{
    FormFields f;
    f.title = QStringLiteral("ບັນທຶກບິນຊື້ — ") + moneyText(whole(receipt, "total"), currency);
    addTextField(f, QStringLiteral("number"), QStringLiteral("ເລກບິນຜູ້ສະໜອງ"));
    addTextField(f, QStringLiteral("days"), QStringLiteral("ຄົບກຳນົດອີກ (ວັນ)"));
    f.spec.numbers.insert(QStringLiteral("days"));
    const QString supplierId = text(receipt, "supplierId");
    for (const Record &s : records.of(QStringLiteral("supplier")))
        if (text(s, "id") == supplierId) {
            // The supplier's usual credit period is a suggestion the user may change. If it is
            // absent or not a number, the field gets no initial value, and 0 days is not implied.
            const auto days = s.find("creditDays");
            if (days != s.end() && days->is_number())
                f.spec.initial[QStringLiteral("days")] = QString::number(whole(s, "creditDays"));
            break;
        }
    return f;
}

std::variant<QString, Json> invoiceBody(const Record &receipt, const Values &values, qint64 nowMs)
{
    // An empty or unreadable entry must be refused and not taken as 0, which would make the bill
    // due at once. The accepted range is 0 to 365, both included.
    const auto days = tryParseInt(values.count(QStringLiteral("days")) ? values.at(QStringLiteral("days")) : QString());
    if (!days || *days < 0 || *days > 365)
        return kDaysRange;
    // The due time is a whole number of 24-hour days after `nowMs`, so it keeps the time of day of
    // the entry. `values` must contain "number", since `at` throws on a missing key.
    return Json{{"receiptId", text(receipt, "id").toStdString()},
                {"revision", asLoaded(receipt, "revision")},
                {"number", values.at(QStringLiteral("number")).trimmed().toStdString()},
                {"dueMs", nowMs + *days * kDayMs}};
}

FormFields payForm(const Record &invoice, const QString &currency)
{
    FormFields f;
    f.title = QStringLiteral("ບັນທຶກການໂອນຈ່າຍ");
    addTextField(f, QStringLiteral("amount"),
            QStringLiteral("ຍອດຈ່າຍ (") + ccyWord(currency) + QLatin1Char(')'));
    addTextField(f, QStringLiteral("reference"), QStringLiteral("ເລກອ້າງອີງການໂອນ"));
    f.spec.numbers.insert(QStringLiteral("amount"));
    // Suggests paying the bill in full: a total of 1000 with 400 paid starts at 600. The user may
    // lower it for a part payment.
    f.spec.initial[QStringLiteral("amount")] = QString::number(balance(invoice));
    return f;
}

FormFields refundForm(const Record &invoice, const QString &currency)
{
    FormFields f;
    f.title = QStringLiteral("ບັນທຶກເງິນທີ່ຜູ້ສະໜອງໂອນຄືນ");
    addTextField(f, QStringLiteral("amount"),
            QStringLiteral("ຍອດຮັບຄືນ (") + ccyWord(currency) + QLatin1Char(')'));
    addTextField(f, QStringLiteral("reference"), QStringLiteral("ເລກອ້າງອີງ"));
    f.spec.numbers.insert(QStringLiteral("amount"));
    // An invoice the supplier owes on has a negative balance, so the sign is turned: -100 is
    // offered as 100. For an invoice still owed by the shop this would start below 0.
    f.spec.initial[QStringLiteral("amount")] = QString::number(-balance(invoice));
    return f;
}

// Reads the keys "amount" and "reference", which `payForm` and `refundForm` share. The body has
// nothing that tells a payment from a refund, so the caller has to keep them apart. "reference"
// must be present in `values`.
Json moneyBody(const Record &invoice, const Values &values)
{
    return Json{{"invoiceId", text(invoice, "id").toStdString()},
                {"revision", asLoaded(invoice, "revision")},
                {"amount", valueOf(values, QStringLiteral("amount"))},
                {"reference", values.at(QStringLiteral("reference")).trimmed().toStdString()}};
}

// --- returns and credit notes -----------------------------------------------------------------

FormFields returnForm(const Record &receipt)
{
    std::vector<std::pair<QString, QString>> fields;
    for (const Json &l : linesOf(receipt))
        if (const qint64 left = whole(l, "quantity") - whole(l, "returned"); left > 0)
            fields.emplace_back(text(l, "lineId"), text(l, "name") + QStringLiteral(" (ຄືນໄດ້ ") + QString::number(left)
                                                           + QLatin1Char(')'));
    FormFields f = quantityForm(QStringLiteral("ຄືນສິນຄ້າ — ກວດຂອງຈິງກ່ອນບັນທຶກ"), fields);
    // The reason has to stay the last field, because `returnLines` drops the last key to be left
    // with the line ids.
    addTextField(f, QStringLiteral("reason"), QStringLiteral("ເຫດຜົນຄືນ"));
    return f;
}

std::variant<QString, Json> returnLines(const Record &receipt, const Values &values)
{
    QStringList keys = returnForm(receipt).spec.keys;
    keys.removeLast(); // the reason
    // A negative entry and a form with nothing to return end in the same message, unlike
    // `receivedLines`, which has one for each.
    auto lines = positiveLines(keys, values, "lineId", kBadReturn);
    if (std::holds_alternative<Json>(lines) && std::get<Json>(lines).empty())
        return kBadReturn;
    return lines;
}

Record receiptLine(const Record &receipt, const QString &lineId)
{
    return lineById(receipt, lineId);
}

// Offers the stock balances a returned line can be taken from. One balance must cover the whole
// quantity, as nothing is split: for 5 pieces, a balance with 3 free is skipped and one with 7
// free is offered. A line without a lot accepts any lot of its product. The choice's id is that of
// the balance, not of the lot.
std::vector<Choice> returnLots(const Records &records, const Record &line, qint64 quantity)
{
    const QString productId = text(line, "productId");
    const QString lotId = text(line, "lotId");
    std::vector<Choice> out;
    for (const Record &b : records.of(QStringLiteral("balance"))) {
        if (text(b, "productId") != productId || (!lotId.isEmpty() && text(b, "lotId") != lotId)
            || freeQuantity(b) < quantity)
            continue;
        out.push_back({text(b, "id"), records.warehouseName(text(b, "warehouseId")) + QStringLiteral(" · ") + text(b, "lotCode")});
    }
    return out;
}

Json returnBody(const Record &receipt, const QString &reason, Json lines)
{
    return Json{{"receiptId", text(receipt, "id").toStdString()},
                {"revision", asLoaded(receipt, "revision")},
                {"reason", reason.trimmed().toStdString()},
                {"lines", std::move(lines)}};
}

// Return and invoice are linked through the receipt they share, and the first match is taken. With
// no invoice for that receipt there is nothing to credit, hence nullopt.
std::optional<Record> creditInvoice(const Records &records, const Record &ret)
{
    const QString receiptId = text(ret, "receiptId");
    for (const Record &inv : records.of(QStringLiteral("invoice")))
        if (text(inv, "receiptId") == receiptId)
            return inv;
    return std::nullopt;
}

// `revision` is that of the return, the record being settled, while the invoice is named by its id
// alone.
Json creditBody(const Record &ret, const Record &invoice, const QString &number)
{
    return Json{{"returnId", text(ret, "id").toStdString()},
                {"revision", asLoaded(ret, "revision")},
                {"invoiceId", text(invoice, "id").toStdString()},
                {"number", number.trimmed().toStdString()}};
}

// --- reconciliation ---------------------------------------------------------------------------

std::vector<Choice> reconcileSources(const Records &records, const Record &negative)
{
    std::vector<Choice> out;
    // Sources must match in warehouse and product but need not cover the full shortage; 1 free
    // piece is enough. The negative balance drops out by itself as long as its free quantity is
    // not above 0.
    for (const Record &b : records.of(QStringLiteral("balance")))
        if (text(b, "warehouseId") == text(negative, "warehouseId") && text(b, "productId") == text(negative, "productId")
            && freeQuantity(b) > 0)
            out.push_back({text(b, "id"), text(b, "lotCode") + QStringLiteral(" · ວ່າງ ") + QString::number(freeQuantity(b))});
    return out;
}

FormFields reconcileForm()
{
    FormFields f;
    f.title = QStringLiteral("ຢືນຢັນການຈັດລັອດຈາກການຂາຍ offline");
    addTextField(f, QStringLiteral("quantity"), QStringLiteral("ຈຳນວນ"));
    addTextField(f, QStringLiteral("reason"), QStringLiteral("ເຫດຜົນ"));
    f.spec.numbers.insert(QStringLiteral("quantity"));
    return f;
}

// The revision belongs to the negative balance and not to the source. An unreadable quantity is
// sent as 0, and "reason" must be present in `values`.
Json reconcileBody(const Record &negative, const QString &sourceId, const Values &values)
{
    return Json{{"id", text(negative, "id").toStdString()},
                {"revision", asLoaded(negative, "revision")},
                {"sourceId", sourceId.toStdString()},
                {"quantity", valueOf(values, QStringLiteral("quantity"))},
                {"reason", values.at(QStringLiteral("reason")).trimmed().toStdString()}};
}

// --- paying a bill ----------------------------------------------------------------------------

std::vector<Record> billsToPay(const Records &records, const std::optional<QString> &supplierId)
{
    std::vector<Record> out;
    // No supplier means the bills of all suppliers, whereas an empty id is a real filter that
    // matches invoices without one. The order of `unpaid` is kept, earliest due date first.
    for (const Record &inv : records.unpaid())
        if (!supplierId || text(inv, "supplierId") == *supplierId)
            out.push_back(inv);
    return out;
}

std::vector<Choice> billChoices(
        const std::vector<Record> &bills, qint64 nowMs, const QString &currency)
{
    std::vector<Choice> out;
    for (const Record &inv : bills)
        out.push_back({text(inv, "id"),
                text(inv, "supplierName") + QStringLiteral(" · ບິນ ") + text(inv, "number")
                        + QStringLiteral(" · ຄ້າງ ") + moneyText(balance(inv), currency)
                        + QStringLiteral(" · ") + dueText(inv, nowMs)});
    return out;
}

// --- suppliers --------------------------------------------------------------------------------

FormFields supplierForm(const std::optional<Record> &supplier)
{
    FormFields f;
    f.title = supplier ? QStringLiteral("ແກ້ໄຂຜູ້ສະໜອງ") : QStringLiteral("ເພີ່ມຜູ້ສະໜອງ");
    addTextField(f, QStringLiteral("name"), QStringLiteral("ຊື່"));
    addTextField(f, QStringLiteral("phone"), QStringLiteral("ເບີໂທ"));
    addTextField(f, QStringLiteral("address"), QStringLiteral("ທີ່ຢູ່"));
    addTextField(f, QStringLiteral("creditDays"), QStringLiteral("ຈ່າຍພາຍໃນ (ມື້) — ຈ່າຍທັນທີໃສ່ 0"));
    f.spec.optional = {QStringLiteral("phone"), QStringLiteral("address")};
    f.spec.numbers.insert(QStringLiteral("creditDays"));
    f.spec.initial[QStringLiteral("creditDays")] = QStringLiteral("0");
    // When editing, stored values replace the defaults, including the "0" set above for
    // `creditDays`; a supplier without that field still shows 0.
    if (supplier) {
        for (const char *key : {"name", "phone", "address"})
            f.spec.initial[QString::fromLatin1(key)] = text(*supplier, key);
        f.spec.initial[QStringLiteral("creditDays")] = QString::number(whole(*supplier, "creditDays"));
    }
    return f;
}

Json supplierBody(const Values &values, const std::optional<Record> &supplier)
{
    // Tolerates missing keys, so optional fields may be absent from `values`. They are still sent
    // as "", which means a cleared phone number reaches the body as an empty text.
    const auto get = [&](const char *key) {
        const auto it = values.find(QString::fromLatin1(key));
        return it == values.end() ? std::string() : it->second.trimmed().toStdString();
    };
    Json body{{"name", get("name")},
              {"phone", get("phone")},
              {"address", get("address")},
              {"creditDays", valueOf(values, QStringLiteral("creditDays"))}};
    // `id` and `revision` are present just when an existing supplier is edited; a body without
    // them describes a new one.
    if (supplier) {
        body["id"] = text(*supplier, "id").toStdString();
        body["revision"] = asLoaded(*supplier, "revision");
    }
    return body;
}

} // namespace core::purchasing
