/*
 * Keeps a shop's purchasing papers and lot stock, and carries out the commands that change them. A
 * book loads all purchasing records of one batch into memory, and run first settles the devices'
 * new stock moves into the lot balances, then calls the handler found in the command table.
 * Handlers check the request, then write through add and change, which keep store and memory in
 * step. Stock takes one of two paths: a product not yet opened moves by stockMove, an opened one
 * by setBalance or addToLot with ledgerMove beside it. Invoices derive their status from four
 * running figures.
 */
#include "server/purchasing_book.h"

#include "base/json_parse.h"
#include "server/api_error.h"
#include "server/collections.h"
#include "server/random_text.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace server {

namespace {

using base::Json;

// One collection holds all the kinds of purchasing record; the `kind` field tells them apart,
// which is why lookups by id also check the kind.
const CollectionSpec kPurchasing = {"purchasing", "pbc_purchasing1", "shop", nullptr, false, false, nullptr};
// Where the book keeps how far it has read the devices' stock deltas.
const CollectionSpec kPurchasingState = {"purchasing_state", "pbc_purchstate1", "shop", nullptr, false, false, nullptr};

// Keys the record store adds to every record; the purchasing records leave them out.
const char *const kStoreKeys[] = {"collectionId", "collectionName", "created", "updated", "shop"};


ApiError refusal(const std::string &message)
{
    return ApiError(400, message);
}

// Used where a field is missing or malformed. The message ends with the field's key, so the client
// can tell which one was refused.
ApiError fieldRefusal(const std::string &key)
{
    return ApiError(400, "ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: " + key);
}

// An absent key and an explicit null both give nullptr. The pointer leads into `body`, so it must
// not outlive it.
const Json *fieldOf(const Json &body, const char *key)
{
    const auto it = body.find(key);
    return it == body.end() || it->is_null() ? nullptr : &*it;
}

// A text field; `required` texts may not be blank.
std::string textField(const Json &body, const char *key, bool required = true)
{
    // Optional means that the field may be left out or blank, not that it may have another type: a
    // number here is refused even when `required` is false.
    const Json *v = fieldOf(body, key);
    if (!v) {
        if (required)
            throw fieldRefusal(key);
        return {};
    }
    if (!v->is_string())
        throw fieldRefusal(key);
    std::string s = v->get<std::string>();
    const auto first = s.find_first_not_of(" \t\r\n");
    // Trims both ends: in "  AB \n" the first kept position is 2 and the last is 3, so two
    // characters from position 2 remain. Text made of blanks alone has no first position and
    // becomes empty.
    s = first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
    if (required && s.empty())
        throw fieldRefusal(key);
    return s;
}

// Takes whole JSON numbers from -2^52 to 2^52. A number written as 3.0 is a floating value to the
// parser and is refused, as are missing and null fields.
qint64 integerField(const Json &body, const char *key)
{
    const Json *v = fieldOf(body, key);
    if (!v || !(v->is_number_integer() || v->is_number_unsigned()))
        throw fieldRefusal(key);
    // The unsigned case is checked before the conversion below, because a value above 2^63 would
    // turn negative as a qint64 and could slip past the range check.
    if (v->is_number_unsigned() && v->get<quint64>() > quint64(1LL << 52))
        throw fieldRefusal(key);
    const qint64 n = v->get<qint64>();
    if (n < -(1LL << 52) || n > (1LL << 52))
        throw fieldRefusal(key);
    return n;
}

// Invariant of every figure the book stores: a quantity is at most kMaxQuantity and an amount
// (a cost, a total, a payment) at most kMaxAmount, so no sum or product of them the book
// forms can leave 64 bits, and a command that would go past them is refused, never wrapped.
constexpr qint64 kMaxQuantity = 1000000000LL;      // 10^9 units of one line
constexpr qint64 kMaxAmount = 1000000000000000LL;  // 10^15 in the shop's currency

ApiError amountTooLarge()
{
    return refusal("ຍອດເງິນເກີນກຳນົດ");
}

// Accepts 1 to kMaxQuantity, so later code can add or subtract a quantity without asking whether
// it would turn the direction round.
qint64 quantityField(const Json &body, const char *key = "quantity")
{
    const qint64 n = integerField(body, key);
    if (n <= 0)
        throw refusal("ຈຳນວນຕ້ອງຫຼາຍກວ່າ 0");
    if (n > kMaxQuantity)
        throw refusal("ຈຳນວນເກີນກຳນົດ");
    return n;
}

// Accepts 0 to kMaxAmount. Zero is a valid amount but leaving the field out is not, so a purchase
// with nothing paid still has to send its 0. The due times of invoices pass through here too.
qint64 amountField(const Json &body, const char *key)
{
    const qint64 n = integerField(body, key);
    if (n < 0)
        throw refusal("ຈຳນວນເງິນຫ້າມຕິດລົບ");
    if (n > kMaxAmount)
        throw amountTooLarge();
    return n;
}

// An amount of money that must be above 0.
qint64 positiveAmountField(const Json &body, const char *key)
{
    const qint64 n = amountField(body, key);
    if (n <= 0)
        throw refusal("ຈຳນວນຕ້ອງຫຼາຍກວ່າ 0");
    return n;
}

// quantity × unit cost, refused past kMaxAmount.
qint64 lineAmount(qint64 quantity, qint64 unitCost)
{
    // The largest allowed operands would give 10^9 × 10^15 = 10^24, far past 64 bits, so the
    // multiplication itself has to report the overflow before the result can be compared with the
    // limit.
    qint64 out = 0;
    if (__builtin_mul_overflow(quantity, unitCost, &out) || out > kMaxAmount || out < -kMaxAmount)
        throw amountTooLarge();
    return out;
}

// Checks only the outer shape, an array of objects; the fields of a line are left to the handler.
// The result is a copy, so handlers can loop over it directly without touching the request.
Json linesField(const Json &body, bool mayBeEmpty = false)
{
    const Json *v = fieldOf(body, "lines");
    if (!v || !v->is_array())
        throw fieldRefusal("lines");
    if (v->empty() && !mayBeEmpty)
        throw refusal("ເພີ່ມລາຍການກ່ອນ");
    for (const Json &line : *v)
        if (!line.is_object())
            throw fieldRefusal("lines");
    return *v;
}

// A stored figure, held within ±2^53 (what every figure the book writes lies within), so
// sums of a few of them never leave 64 bits.
qint64 numberAt(const Json &record, const char *key)
{
    // Unlike the request readers above, this one never throws: a missing or non-numeric figure
    // counts as 0, so a counter that a record lacks starts from nothing.
    constexpr qint64 kLimit = 1LL << 53;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number())
        return 0;
    // Unsigned values are capped while still unsigned; converted first, a huge one would become
    // negative and be clamped to the wrong end.
    if (it->is_number_unsigned())
        return qint64(std::min<quint64>(it->get<quint64>(), quint64(kLimit)));
    if (it->is_number_integer())
        return std::clamp<qint64>(it->get<qint64>(), -kLimit, kLimit);
    // A stored fraction is rounded to the nearest whole number. NaN and infinities must be turned
    // away first, since rounding them to an integer has no defined result.
    const double d = it->get<double>();
    if (!std::isfinite(d))
        return 0;
    return qint64(std::llround(std::clamp(d, -double(kLimit), double(kLimit))));
}

std::string textAt(const Json &record, const char *key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a stored boolean true counts, so a record without the flag behaves as if it were false.
bool flagAt(const Json &record, const char *key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// What the shop still owes on an invoice. With a total of 100, 100 paid and 30 credited the
// balance is -30, which means the supplier owes 30; a refund of 30 brings it back to 0.
qint64 balanceOf(const Json &invoice)
{
    return numberAt(invoice, "total") + numberAt(invoice, "refunded") - numberAt(invoice, "credited")
            - numberAt(invoice, "paid");
}

// A zero balance reads as paid even if no money ever moved, so an invoice with a total of 0 is
// paid from the start.
const char *invoiceStatus(qint64 balance)
{
    return balance > 0 ? "unpaid" : balance < 0 ? "credit_balance" : "paid";
}

// Adds quantity × unit cost: 3 at 5000 and 2 at 1000 give 17000. The limit is tested after each
// line, so the running sum stays below twice kMaxAmount and cannot overflow however many lines
// there are.
Json linesTotal(const Json &lines)
{
    qint64 total = 0;
    for (const Json &l : lines) {
        total += lineAmount(numberAt(l, "quantity"), numberAt(l, "unitCost"));
        if (total > kMaxAmount)
            throw amountTooLarge();
    }
    return total;
}

// For a command that the document's present state rules out, such as approving an order that is no
// longer a draft.
ApiError stateRefusal()
{
    return refusal("ສະຖານະຂອງເອກະສານບໍ່ອະນຸຍາດຄຳສັ່ງນີ້");
}

// For a quantity or an amount above what is still open or free at that moment.
ApiError tooMuch()
{
    return refusal("ຈຳນວນເກີນທີ່ຍັງຄ້າງ ຫຼື ທີ່ວ່າງ");
}

} // namespace

const CollectionSpec &purchasingCollection()
{
    return kPurchasing;
}

// Works on its own copy and drops the store's bookkeeping keys. `id` is not among them, because
// the book finds its records by it.
Json purchasingRecord(Json stored)
{
    for (const char *k : kStoreKeys)
        stored.erase(k);
    return stored;
}

// Reads everything once, so the handlers' lookups need no further queries on this collection.
// `_order` keeps the sequence in which the batch returned the records, and settle relies on it
// when it picks the first lot.
PurchasingBook::PurchasingBook(RecordStore::Batch &batch, qint64 nowMs) : _batch(batch), _now(nowMs)
{
    for (Json &r : _batch.all(kPurchasing)) {
        Json rec = purchasingRecord(std::move(r));
        const std::string id = textAt(rec, "id");
        _order.push_back(id);
        _byId.emplace(id, std::move(rec));
    }
}

// The one list of actions, used both by knows and by run. A new command needs an entry here and a
// handler that takes the request body and returns the reply.
const std::vector<PurchasingBook::Command> &PurchasingBook::commands()
{
    static const std::vector<Command> table = {
            {"purchase.quick", &PurchasingBook::quickPurchase},
            {"po.create", &PurchasingBook::poCreate},
            {"po.update", &PurchasingBook::poUpdate},
            {"po.approve", &PurchasingBook::poApprove},
            {"po.close", &PurchasingBook::poClose},
            {"receipt.create", &PurchasingBook::receiptCreate},
            {"invoice.create", &PurchasingBook::invoiceCreate},
            {"payment.create", &PurchasingBook::paymentCreate},
            {"payment.reverse", &PurchasingBook::paymentReverse},
            {"return.create", &PurchasingBook::returnCreate},
            {"return.reverse", &PurchasingBook::returnReverse},
            {"credit.create", &PurchasingBook::creditCreate},
            {"credit.reverse", &PurchasingBook::creditReverse},
            {"refund.create", &PurchasingBook::refundCreate},
            {"refund.reverse", &PurchasingBook::refundReverse},
            {"supplier.create", &PurchasingBook::supplierCreate},
            {"supplier.update", &PurchasingBook::supplierUpdate},
            {"supplier.archive", &PurchasingBook::supplierArchive},
            {"warehouse.create", &PurchasingBook::warehouseCreate},
            {"transfer.create", &PurchasingBook::transferCreate},
            {"transfer.dispatch", &PurchasingBook::transferDispatch},
            {"transfer.cancel", &PurchasingBook::transferCancel},
            {"transfer.receive", &PurchasingBook::transferReceive},
            {"transfer.return", &PurchasingBook::transferReturn},
            {"transfer.loss", &PurchasingBook::transferLoss},
            {"inventory.open", &PurchasingBook::inventoryOpen},
            {"inventory.device", &PurchasingBook::inventoryDevice},
            {"inventory.reconcile", &PurchasingBook::inventoryReconcile},
    };
    return table;
}

bool PurchasingBook::knows(std::string_view action)
{
    for (const Command &c : commands())
        if (action == c.action)
            return true;
    return false;
}

// A handler may already have written something when it finds a later line wrong and throws, so the
// caller has to drop the whole batch if this call throws.
Json PurchasingBook::run(const std::string &action, const Json &body)
{
    for (const Command &c : commands())
        if (action == c.action) {
            // Settled before the handler looks at any stock. It also moves the cursor past older
            // moves before inventory.open or inventory.device can make them count. A balance
            // changed here gets a new revision, so a client that read it earlier is answered with
            // 409.
            settleSales();
            return (this->*c.handler)(body);
        }
    throw refusal("ບໍ່ຮູ້ຈັກຄຳສັ່ງ: " + action);
}

// --- records --------------------------------------------------------------------------------

Json &PurchasingBook::record(const std::string &id, const char *kind)
{
    // An id of another kind is treated as missing, so the id of an invoice cannot be passed off as
    // that of an order. The returned reference is the book's own record; changes to it belong in
    // change, which also writes them to the store.
    const auto it = _byId.find(id);
    if (it == _byId.end() || textAt(it->second, "kind") != kind)
        throw ApiError(404, "ບໍ່ພົບເອກະສານ");
    return it->second;
}

// For commands that act on a document the client has seen. The body must carry the revision it
// read: if the client sends 3 and the record has since become 4, the command is refused instead of
// overwriting the newer state.
Json &PurchasingBook::referenced(const Json &body, const char *key, const char *kind)
{
    const std::string id = textField(body, key);
    const qint64 revision = integerField(body, "revision");
    Json &r = record(id, kind);
    if (numberAt(r, "revision") != revision)
        throw ApiError(409, "ເອກະສານຖືກແກ້ໄຂແລ້ວ — ໂຫຼດຂໍ້ມູນໃໝ່ກ່ອນ");
    return r;
}

// Returns ids rather than records, in the book's order. Its size also serves to number new orders
// and bills.
std::vector<std::string> PurchasingBook::idsOf(const char *kind) const
{
    std::vector<std::string> out;
    for (const std::string &id : _order)
        if (textAt(_byId.at(id), "kind") == kind)
            out.push_back(id);
    return out;
}

// Creates a record at revision 1, stamped with the book's time. The id comes from the store's
// reply, so the record can enter `_byId` only after the store has created it.
Json &PurchasingBook::add(const char *kind, Json fields)
{
    Json rec = Json::object();
    rec["kind"] = kind;
    rec["revision"] = 1;
    rec["createdMs"] = _now;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        rec[it.key()] = it.value();
    Json stored = purchasingRecord(_batch.create(kPurchasing, rec));
    const std::string id = textAt(stored, "id");
    _order.push_back(id);
    // Handlers go on using references they obtained before an add, so `_byId` has to be a
    // container whose references survive an insertion.
    return _byId[id] = std::move(stored);
}

// Merges `changes` into the record and leaves its other fields alone. The revision goes up by one
// per call, so fields that belong together should go in one call. The store is written first: if
// that throws, the copy in memory is still the old one.
Json &PurchasingBook::change(const std::string &id, Json changes)
{
    Json &r = _byId.at(id);
    changes["revision"] = numberAt(r, "revision") + 1;
    _batch.update(kPurchasing, id, changes);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

// For new orders and quick purchases. An archived supplier is refused here, while papers that
// already name it can still be received, paid or returned.
Json &PurchasingBook::activeSupplier(const Json &body)
{
    Json &s = record(textField(body, "supplierId"), "supplier");
    if (!flagAt(s, "active"))
        throw refusal("ຜູ້ສະໜອງນີ້ປິດໃຊ້ງານແລ້ວ");
    return s;
}

// A name given in the line wins; otherwise it is read from the shop's product document. If that is
// missing or its payload does not parse, the name is empty and the command goes on.
std::string PurchasingBook::productName(const std::string &productId, const Json &line)
{
    if (const Json *n = fieldOf(line, "name"); n && n->is_string() && !n->get_ref<const std::string &>().empty())
        return n->get<std::string>();
    const CollectionSpec *docs = findCollection("docs");
    if (auto doc = _batch.findUnique(*docs, _batch.shop() + "/products/" + productId)) {
        const std::string text = textAt(*doc, "payload");
        if (auto payload = base::tryParseBoundedJson(text); payload && payload->is_object())
            return textAt(*payload, "name");
    }
    return {};
}

// Tells which of the two stock paths a product takes. An "inventory" record is added once per
// product by inventoryOpen and no command here removes it, so the switch to lots is one way.
bool PurchasingBook::opened(const std::string &productId) const
{
    for (const std::string &id : _order) {
        const Json &r = _byId.at(id);
        if (textAt(r, "kind") == "inventory" && textAt(r, "productId") == productId)
            return true;
    }
    return false;
}

// The lines of an order as stored: numbered, with the product's name.
Json PurchasingBook::orderLines(const Json &body)
{
    Json out = Json::array();
    int n = 0;
    for (const Json &line : linesField(body)) {
        const std::string productId = textField(line, "productId");
        Json l = Json::object();
        // Lines are numbered from "1" by their position, whatever the client sent as an id.
        // Receipts refer to them by this number, and `received` counts up from 0 as goods arrive.
        l["lineId"] = std::to_string(++n);
        l["productId"] = productId;
        const std::string name = productName(productId, line);
        // An unknown name is stored as null rather than as an empty text.
        l["name"] = name.empty() ? Json() : Json(name);
        l["quantity"] = quantityField(line);
        l["unitCost"] = amountField(line, "unitCost");
        l["received"] = 0;
        out.push_back(std::move(l));
    }
    return out;
}

// --- stock ----------------------------------------------------------------------------------

void PurchasingBook::stockMove(const std::string &productId, double delta, const std::string &key,
                               const std::string &reason)
{
    // For products not yet kept in lots. The change is recorded twice: as a stock move under this
    // book's own device name, by which settle recognises and skips it, and as a movement in the
    // ledger.
    Json move = Json::object();
    move["product"] = productId;
    move["delta"] = delta;
    move["device"] = kDevice;
    move["movementKey"] = std::string(kDevice) + "/" + key;
    _batch.create(*findCollection("stock_moves"), std::move(move));
    ledgerMove(productId, delta, key, reason, {});
}

// The movement the devices' stock ledgers read, dated as the devices date theirs: local time
// as text without a zone, so text order is time order. A lot's stock reaches the devices
// through its balance (setBalance), not as a stock change: a lot path writes this alone,
// naming the warehouse.
void PurchasingBook::ledgerMove(const std::string &productId, double delta, const std::string &key,
                                const std::string &reason, const std::string &warehouseId)
{
    Json movement = Json::object();
    movement["productId"] = productId;
    // An empty line is passed so that the name comes from the product document.
    movement["productName"] = productName(productId, Json::object());
    movement["quantityChange"] = delta;
    movement["reason"] = reason;
    movement["date"] = QDateTime::fromMSecsSinceEpoch(_now).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    movement["userId"] = "ຈັດຊື້";
    if (!warehouseId.empty())
        movement["warehouseId"] = warehouseId;
    std::string id = std::string(kDevice) + "-" + key;
    // The keys of callers contain slashes, and a document's uid is itself joined with slashes, so
    // they become dashes: "a/b/1" ends as "a-b-1".
    std::replace(id.begin(), id.end(), '/', '-');
    putDoc("stock_movements", id, movement);
}

// Callers often use this for its check alone: an id that names no warehouse ends the command with
// 404 before any stock is written.
Json &PurchasingBook::warehouse(const std::string &id)
{
    return record(id, "warehouse");
}

// A balance is identified by warehouse and lot together. After a transfer the same lot can
// therefore have one balance in each of two warehouses.
std::optional<std::string> PurchasingBook::balanceAt(const std::string &warehouseId, const std::string &lotId) const
{
    for (const std::string &id : _order) {
        const Json &r = _byId.at(id);
        if (textAt(r, "kind") == "balance" && textAt(r, "warehouseId") == warehouseId && textAt(r, "lotId") == lotId)
            return id;
    }
    return std::nullopt;
}

void PurchasingBook::putDoc(const std::string &col, const std::string &docId, const Json &payload)
{
    const CollectionSpec &docs = *findCollection("docs");
    const std::string uid = _batch.shop() + "/" + col + "/" + docId;
    Json fields = Json::object();
    fields["payload"] = payload.dump();
    fields["deleted"] = false;
    // The uid decides between update and create, so writing the same document twice leaves one
    // document with the later payload. The update also sets `deleted` to false and so brings back
    // a deleted document.
    if (auto doc = _batch.findUnique(docs, uid)) {
        _batch.update(docs, textAt(*doc, "id"), fields);
        return;
    }
    fields["doc_uid"] = uid;
    fields["col"] = col;
    fields["doc_id"] = docId;
    _batch.create(docs, std::move(fields));
}

// The way to change a lot's figures: it writes the balance record and then its copy in the shop's
// documents, so the two agree. Calling change alone on a balance would leave that copy stale.
void PurchasingBook::setBalance(const std::string &id, qint64 quantity, qint64 reserved)
{
    const Json &b = change(id, Json{{"quantity", quantity}, {"reserved", reserved}});
    Json doc = Json::object();
    // Fields that the balance lacks are sent as null, so the document has the same keys each time.
    for (const char *k : {"id", "productId", "warehouseId", "lotId", "lotCode", "quantity", "reserved", "expiry"})
        doc[k] = b.contains(k) ? b[k] : Json();
    putDoc("inventory_balances", id, doc);
}

// `lot`: lotId, lotCode, productId, name, expiry.
void PurchasingBook::addToLot(const std::string &warehouseId, const Json &lot, qint64 quantity)
{
    // A lot already in this warehouse just grows and keeps its reservation: 5 with 2 reserved plus
    // 4 becomes 9 with 2 reserved. The other details in `lot` are ignored then, so they matter
    // only for a first arrival.
    if (const std::optional<std::string> id = balanceAt(warehouseId, textAt(lot, "lotId"))) {
        const Json &b = _byId.at(*id);
        setBalance(*id, numberAt(b, "quantity") + quantity, numberAt(b, "reserved"));
        return;
    }
    Json fields = Json::object();
    fields["lotId"] = textAt(lot, "lotId");
    fields["lotCode"] = textAt(lot, "lotCode");
    fields["name"] = textAt(lot, "name");
    fields["productId"] = textAt(lot, "productId");
    fields["warehouseId"] = warehouseId;
    fields["quantity"] = 0;
    fields["reserved"] = 0;
    fields["expiry"] = textAt(lot, "expiry");
    // The new balance starts at 0 and gets its quantity through setBalance, because add alone
    // would not write the document.
    const std::string id = textAt(add("balance", std::move(fields)), "id");
    setBalance(id, quantity, 0);
}

// Gives nothing for a device that has not chosen a warehouse; settle passes over such a device's
// moves.
std::optional<std::string> PurchasingBook::deviceWarehouse(const std::string &deviceId) const
{
    for (const std::string &id : _order) {
        const Json &r = _byId.at(id);
        if (textAt(r, "kind") == "inventory_device" && textAt(r, "deviceId") == deviceId)
            return textAt(r, "warehouseId");
    }
    return std::nullopt;
}

// The place reached in the stock moves is a pair, the `updated` text and the id of the last move
// read. Before the first settlement no state record exists and both are passed as empty texts.
PurchasingBook::SettleCursor PurchasingBook::unsettled(RecordStore::Batch &batch)
{
    SettleCursor out;
    std::vector<Json> states = batch.all(kPurchasingState);
    if (!states.empty())
        out.state = std::move(states.front());
    const Json state = out.state.value_or(Json::object());
    out.moves = batch.after(*findCollection("stock_moves"), textAt(state, "stockUpdated"), textAt(state, "stockId"));
    return out;
}

void PurchasingBook::settleSales(RecordStore::Batch &batch, qint64 nowMs)
{
    // The moves are read first because building a book loads all purchasing records; with nothing
    // new to settle that work is skipped.
    const SettleCursor cursor = unsettled(batch);
    if (!cursor.moves.empty())
        PurchasingBook(batch, nowMs).settle(cursor);
}

void PurchasingBook::settleSales()
{
    // Settles within this very book, so the handler that runs next sees the new balances in
    // memory.
    const SettleCursor cursor = unsettled(_batch);
    if (!cursor.moves.empty())
        settle(cursor);
}

// Applies the devices' moves to lot balances one by one, in the order they were read.
// `cursor.moves` must not be empty, since the last one gives the new position.
void PurchasingBook::settle(const SettleCursor &cursor)
{
    const std::vector<Json> &moves = cursor.moves;
    for (const Json &m : moves) {
        const std::string product = textAt(m, "product");
        const std::string device = textAt(m, "device");
        const qint64 delta = numberAt(m, "delta");
        // Moves of this book are left out because its own commands have already set the balances;
        // counting them again would double them. A product that is not opened has no lots to
        // adjust.
        if (device == kDevice || delta == 0 || !opened(product))
            continue;
        const std::optional<std::string> wh = deviceWarehouse(device);
        // A move skipped here is not kept for later: the cursor passes it, so choosing a warehouse
        // afterwards affects only moves read from then on.
        if (!wh)
            continue;
        std::vector<std::string> lots;
        for (const std::string &id : _order) {
            const Json &r = _byId.at(id);
            if (textAt(r, "kind") == "balance" && textAt(r, "warehouseId") == *wh && textAt(r, "productId") == product)
                lots.push_back(id);
        }
        if (lots.empty()) {
            // The warehouse holds no lot of this product, so a lot without a code takes the whole
            // change. A sale of 2 makes it start at -2, and inventory.reconcile can later fill it
            // from a real lot.
            addToLot(*wh, Json{{"lotId", randomText(15)}, {"lotCode", ""}, {"productId", product},
                               {"name", productName(product, Json::object())}},
                     delta);
            continue;
        }
        // Goods coming back name no lot, so they go to the first one in the book's order.
        if (delta > 0) {
            const Json &b = _byId.at(lots.front());
            setBalance(lots.front(), numberAt(b, "quantity") + delta, numberAt(b, "reserved"));
            continue;
        }
        qint64 need = -delta;
        for (size_t i = 0; i < lots.size() && need > 0; ++i) {
            const Json &b = _byId.at(lots[i]);
            const qint64 have = numberAt(b, "quantity");
            // Lots are emptied in order and the last one takes whatever is left, even below zero.
            // With lots of 3 and 5 and a sale of 10, the first gives 3 and the second 7, ending at
            // 0 and -2. An earlier lot that is already negative gives nothing. Reservations are
            // not considered.
            const qint64 take = i + 1 == lots.size() ? need : std::min(need, std::max<qint64>(0, have));
            if (take == 0)
                continue;
            need -= take;
            setBalance(lots[i], have - take, numberAt(b, "reserved"));
        }
    }
    // The position moves to the last move read, including those that were skipped, so none is
    // looked at twice. The state record is created the first time and updated afterwards.
    Json next{{"stockUpdated", textAt(moves.back(), "updated")}, {"stockId", textAt(moves.back(), "id")}};
    if (!cursor.state)
        _batch.create(kPurchasingState, std::move(next));
    else
        _batch.update(kPurchasingState, textAt(*cursor.state, "id"), next);
}

// --- suppliers ------------------------------------------------------------------------------

namespace {

// Shared by create and update, so both apply the same checks. An update replaces all four fields:
// leaving out the phone or address clears it. `active` is not among them, so editing an archived
// supplier does not reactivate it.
Json supplierFields(const Json &b)
{
    const qint64 days = integerField(b, "creditDays");
    if (days < 0)
        throw fieldRefusal("creditDays");
    return Json{{"name", textField(b, "name")},
                {"phone", textField(b, "phone", false)},
                {"address", textField(b, "address", false)},
                {"creditDays", days}};
}

// The usual reply of a command. It carries no revision, so a client has to read the document again
// before its next change.
Json idReply(const Json &record)
{
    return Json{{"ok", true}, {"id", record.value("id", std::string())}};
}

} // namespace

Json PurchasingBook::supplierCreate(const Json &b)
{
    Json fields = supplierFields(b);
    fields["active"] = true;
    return idReply(add("supplier", std::move(fields)));
}

Json PurchasingBook::supplierUpdate(const Json &b)
{
    Json &s = referenced(b, "id", "supplier");
    return idReply(change(textAt(s, "id"), supplierFields(b)));
}

// Archiving only clears `active`; the record stays, because older papers refer to it. Archiving a
// second time is refused.
Json PurchasingBook::supplierArchive(const Json &b)
{
    Json &s = referenced(b, "id", "supplier");
    if (!flagAt(s, "active"))
        throw stateRefusal();
    return idReply(change(textAt(s, "id"), Json{{"active", false}}));
}

// --- purchase orders ------------------------------------------------------------------------

Json PurchasingBook::poCreate(const Json &b)
{
    const Json &s = activeSupplier(b);
    Json lines = orderLines(b);
    Json fields = Json::object();
    fields["supplierId"] = textAt(s, "id");
    // The name is copied into the order, so a later rename of the supplier leaves this order as it
    // was.
    fields["supplierName"] = textAt(s, "name");
    fields["status"] = "draft";
    // Counts the orders that exist, closed ones included: after two orders the next is PO-3.
    fields["number"] = "PO-" + std::to_string(idsOf("po").size() + 1);
    // The total has to be computed before the next line moves `lines` away.
    fields["total"] = linesTotal(lines);
    fields["lines"] = std::move(lines);
    fields["note"] = textField(b, "note", false);
    return idReply(add("po", std::move(fields)));
}

// Only a draft can be rewritten. Its lines are replaced as a whole and start again at `received`
// 0, which loses nothing because goods can be received only after approval.
Json PurchasingBook::poUpdate(const Json &b)
{
    Json &po = referenced(b, "id", "po");
    if (textAt(po, "status") != "draft")
        throw stateRefusal();
    const Json &s = activeSupplier(b);
    Json lines = orderLines(b);
    Json changes = Json::object();
    changes["supplierId"] = textAt(s, "id");
    changes["supplierName"] = textAt(s, "name");
    changes["total"] = linesTotal(lines);
    changes["lines"] = std::move(lines);
    changes["note"] = textField(b, "note", false);
    return idReply(change(textAt(po, "id"), std::move(changes)));
}

// Approval is what opens an order to receipts; from then on poUpdate refuses it.
Json PurchasingBook::poApprove(const Json &b)
{
    Json &po = referenced(b, "id", "po");
    if (textAt(po, "status") != "draft")
        throw stateRefusal();
    return idReply(change(textAt(po, "id"), Json{{"status", "approved"}}));
}

// Ends an order without waiting for the rest of its goods. What was already received stays in
// stock, and receiptCreate refuses a closed order. An order received in full, or closed before,
// cannot be closed.
Json PurchasingBook::poClose(const Json &b)
{
    Json &po = referenced(b, "id", "po");
    const std::string status = textAt(po, "status");
    if (status != "draft" && status != "approved" && status != "partial")
        throw stateRefusal();
    return idReply(change(textAt(po, "id"), Json{{"status", "closed"}, {"reason", textField(b, "reason", false)}}));
}

// --- goods receipts -------------------------------------------------------------------------

Json PurchasingBook::receiptCreate(const Json &b)
{
    // Here the revision in the body is that of the order. Two clerks receiving from the same view
    // cannot both succeed, since the first receipt raises it.
    Json &po = referenced(b, "poId", "po");
    const std::string status = textAt(po, "status");
    if (status != "approved" && status != "partial")
        throw stateRefusal();
    // A working copy: `received` is raised in it line by line, and the order itself changes only
    // near the end, once all lines have passed.
    Json poLines = po["lines"];
    const Json wanted = linesField(b);
    std::string warehouseId;
    bool lotted = false;
    // Looks ahead for a line whose product is kept in lots. Only then must the request name a
    // warehouse; a shop that works without lots never has to send one.
    for (const Json &w : wanted)
        for (const Json &l : poLines)
            if (textAt(l, "lineId") == textAt(w, "lineId") && opened(textAt(l, "productId")))
                lotted = true;
    if (lotted) {
        warehouseId = textField(b, "warehouseId");
        warehouse(warehouseId);
    }
    const std::string receiptKey = randomText(15);
    Json lines = Json::array();
    std::vector<std::pair<Json, qint64>> lots; // lot, quantity
    for (const Json &w : wanted) {
        const std::string lineId = textField(w, "lineId");
        const qint64 q = quantityField(w);
        auto it = std::find_if(poLines.begin(), poLines.end(),
                               [&](const Json &l) { return textAt(l, "lineId") == lineId; });
        if (it == poLines.end())
            throw refusal("ບໍ່ພົບລາຍການ: " + lineId);
        const qint64 received = numberAt(*it, "received");
        // Compares with what is still to come: of 10 ordered with 4 received, up to 6 are
        // accepted. Because the raised count stays in the copy, a line named twice is measured
        // against the remainder.
        if (q > numberAt(*it, "quantity") - received)
            throw tooMuch();
        (*it)["received"] = received + q;
        const std::string productId = textAt(*it, "productId");
        Json line{{"lineId", lineId},         {"productId", productId}, {"name", (*it)["name"]},
                  {"quantity", q},            {"unitCost", numberAt(*it, "unitCost")},
                  {"returned", 0}};
        if (opened(productId)) {
            // Each received line becomes a lot of its own with a fresh id, even if its code
            // matches an older lot. The code is required and the expiry is optional.
            Json lot{{"lotId", randomText(15)},
                     {"lotCode", textField(w, "lotCode")},
                     {"productId", productId},
                     {"name", textAt(*it, "name")},
                     {"expiry", textField(w, "expiry", false)}};
            line["lotId"] = lot["lotId"];
            lots.emplace_back(std::move(lot), q);
            ledgerMove(productId, double(q), receiptKey + "/" + lineId, "ຮັບເຂົ້າ (ໃບສັ່ງຊື້)", warehouseId);
        } else {
            stockMove(productId, double(q), receiptKey + "/" + lineId, "ຮັບເຂົ້າ (ໃບສັ່ງຊື້)");
        }
        lines.push_back(std::move(line));
    }
    // The lots were collected during the loop and are stocked here, after the last line has been
    // checked.
    for (const auto &[lot, q] : lots)
        addToLot(warehouseId, lot, q);
    // Looks at all lines of the order, not just those in this receipt, so an order stays partial
    // until its last line is full.
    bool complete = true;
    for (const Json &l : poLines)
        if (numberAt(l, "received") < numberAt(l, "quantity"))
            complete = false;
    Json fields = Json::object();
    // The receipt's total covers only the goods that came now, at the order's unit costs, and
    // becomes the invoice's total later. `invoiced` starts false so that one bill can be recorded
    // for it.
    fields["poId"] = textAt(po, "id");
    fields["supplierId"] = textAt(po, "supplierId");
    fields["supplierName"] = textAt(po, "supplierName");
    fields["total"] = linesTotal(lines);
    fields["lines"] = std::move(lines);
    fields["invoiced"] = false;
    if (lotted)
        fields["warehouseId"] = warehouseId;
    change(textAt(po, "id"), Json{{"lines", poLines}, {"status", complete ? "received" : "partial"}});
    return idReply(add("receipt", std::move(fields)));
}

// Buys without an order: one request makes the receipt, its invoice and, if something was paid,
// the payment. All checks come before the first write, so stock moves only when figures, warehouse
// and texts have passed.
Json PurchasingBook::quickPurchase(const Json &b)
{
    const Json &s = activeSupplier(b);
    const Json wanted = linesField(b);
    const std::string receiptKey = randomText(15);
    Json lines = Json::array();
    int lottedLines = 0;
    for (const Json &w : wanted) {
        const std::string productId = textField(w, "productId");
        // The number comes from the lines already collected, so the first line, added to an empty
        // list, gets "1".
        Json line{{"lineId", std::to_string(lines.size() + 1)},
                  {"productId", productId},
                  {"name", productName(productId, w)},
                  {"quantity", quantityField(w)},
                  {"unitCost", amountField(w, "unitCost")},
                  {"returned", 0}};
        if (opened(productId))
            ++lottedLines;
        lines.push_back(std::move(line));
    }
    // A receipt is either wholly in lots or wholly outside them, so a mixed bill is refused. With
    // 3 lines of which 1 is opened, 1 is above 0 and below 3.
    if (lottedLines > 0 && lottedLines < int(lines.size()))
        throw refusal("ສິນຄ້າທີ່ເຂົ້າຄັງສາຂາແລ້ວ ແລະຍັງບໍ່ເຂົ້າ ປົນກັນ — ແຍກເປັນ 2 ບິນ");
    const bool lotted = lottedLines > 0;
    std::string warehouseId;
    if (lotted) {
        warehouseId = textField(b, "warehouseId");
        warehouse(warehouseId);
    }
    const qint64 total = linesTotal(lines).get<qint64>();
    // Part payment is allowed but overpaying is not: on a bill of 17000, 5000 leaves 12000 unpaid
    // and 17001 is refused.
    const qint64 pay = amountField(b, "payAmount");
    if (pay > total)
        throw refusal("ຍອດຈ່າຍເກີນຍອດບິນ");
    const qint64 dueMs = amountField(b, "dueMs");
    // A bill without a number gets one from the count of invoices. It is settled before the stock
    // is written because the lots below take it as their code.
    std::string number = textField(b, "number", false);
    if (number.empty())
        number = "PB-" + std::to_string(idsOf("invoice").size() + 1);
    const std::string reference = textField(b, "reference", false);
    for (Json &line : lines) {
        const std::string productId = textAt(line, "productId");
        const qint64 q = numberAt(line, "quantity");
        if (lotted) {
            Json lot{{"lotId", randomText(15)},
                     {"lotCode", number},
                     {"productId", productId},
                     {"name", textAt(line, "name")},
                     {"expiry", ""}};
            line["lotId"] = lot["lotId"];
            addToLot(warehouseId, lot, q);
            ledgerMove(productId, double(q), receiptKey + "/" + textAt(line, "lineId"), "ຮັບເຂົ້າ (ຊື້ດ່ວນ)",
                       warehouseId);
        } else {
            stockMove(productId, double(q), receiptKey + "/" + textAt(line, "lineId"), "ຮັບເຂົ້າ (ຊື້ດ່ວນ)");
        }
    }
    Json receipt = Json::object();
    receipt["supplierId"] = textAt(s, "id");
    receipt["supplierName"] = textAt(s, "name");
    receipt["total"] = total;
    receipt["lines"] = std::move(lines);
    // Marked as invoiced at once, so invoiceCreate cannot record a second bill for these goods.
    receipt["invoiced"] = true;
    if (lotted)
        receipt["warehouseId"] = warehouseId;
    const std::string receiptId = textAt(add("receipt", std::move(receipt)), "id");
    Json invoice = Json::object();
    invoice["receiptId"] = receiptId;
    invoice["supplierId"] = textAt(s, "id");
    invoice["supplierName"] = textAt(s, "name");
    invoice["number"] = number;
    invoice["total"] = total;
    invoice["paid"] = pay;
    invoice["credited"] = 0;
    invoice["refunded"] = 0;
    invoice["dueMs"] = dueMs;
    invoice["status"] = invoiceStatus(total - pay);
    const std::string invoiceId = textAt(add("invoice", std::move(invoice)), "id");
    // `paid` on the invoice already includes this money. The separate payment record is what
    // payment.reverse needs in order to undo it, and a purchase on credit has none.
    if (pay > 0)
        add("payment", Json{{"invoiceId", invoiceId},
                            {"supplierId", textAt(s, "id")},
                            {"supplierName", textAt(s, "name")},
                            {"amount", pay},
                            {"reference", reference},
                            {"reversed", false}});
    return Json{{"ok", true}, {"id", receiptId}, {"receiptId", receiptId}, {"invoiceId", invoiceId}};
}

// --- invoices and money ---------------------------------------------------------------------

void PurchasingBook::refreshInvoice(const std::string &invoiceId, Json changes)
{
    Json next = _byId.at(invoiceId);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        next[it.key()] = it.value();
    changes["status"] = invoiceStatus(balanceOf(next));
    change(invoiceId, std::move(changes));
}

// Turns a receipt into a debt. The amount is taken from the receipt and not from the request, and
// the `invoiced` flag keeps a receipt from being billed twice.
Json PurchasingBook::invoiceCreate(const Json &b)
{
    Json &receipt = referenced(b, "receiptId", "receipt");
    if (flagAt(receipt, "invoiced"))
        throw refusal("ໃບຮັບນີ້ບັນທຶກບິນແລ້ວ");
    const std::string number = textField(b, "number");
    const qint64 dueMs = amountField(b, "dueMs");
    const qint64 total = numberAt(receipt, "total");
    Json fields = Json::object();
    fields["receiptId"] = textAt(receipt, "id");
    fields["supplierId"] = textAt(receipt, "supplierId");
    fields["supplierName"] = textAt(receipt, "supplierName");
    fields["number"] = number;
    fields["total"] = total;
    fields["paid"] = 0;
    fields["credited"] = 0;
    fields["refunded"] = 0;
    fields["dueMs"] = dueMs;
    // Nothing has been paid or credited yet, so the total is the balance.
    fields["status"] = invoiceStatus(total);
    change(textAt(receipt, "id"), Json{{"invoiced", true}});
    return idReply(add("invoice", std::move(fields)));
}

// A payment adds to `paid` and may take the balance to 0; a refund adds to `refunded` and may
// take a balance the supplier owes back up to 0.
Json PurchasingBook::moneyCreate(const Json &b, const char *kind)
{
    // Wrapped in a string_view so that the text is compared, not the two pointers.
    const bool payment = std::string_view(kind) == "payment";
    Json &invoice = referenced(b, "invoiceId", "invoice");
    const qint64 amount = positiveAmountField(b, "amount");
    const std::string reference = textField(b, "reference", false);
    // Payments are limited by what the shop owes and refunds by what the supplier owes. At a
    // balance of -30 a refund may reach 30, while any payment is refused because the limit is
    // below zero.
    if (amount > (payment ? balanceOf(invoice) : -balanceOf(invoice)))
        throw tooMuch();
    const char *field = payment ? "paid" : "refunded";
    const std::string id = textAt(invoice, "id");
    // The invoice is brought up to date first; the record added below then documents that step.
    refreshInvoice(id, Json{{field, numberAt(invoice, field) + amount}});
    const Json &inv = _byId.at(id);
    return idReply(add(kind, Json{{"invoiceId", id},
                                  {"supplierId", textAt(inv, "supplierId")},
                                  {"supplierName", textAt(inv, "supplierName")},
                                  {"amount", amount},
                                  {"reference", reference},
                                  {"reversed", false}}));
}

// Undoes a payment or refund without deleting it: the invoice figure goes down by the amount, the
// original is flagged, and a record with the reason is added. With 100 of 100 paid, reversing 40
// leaves 60 paid and the invoice unpaid again.
Json PurchasingBook::moneyReverse(const Json &b, const char *kind)
{
    const bool payment = std::string_view(kind) == "payment";
    Json &money = referenced(b, "id", kind);
    // The flag stops the same amount from being taken off the invoice twice.
    if (flagAt(money, "reversed"))
        throw stateRefusal();
    const std::string reason = textField(b, "reason");
    const std::string invoiceId = textAt(money, "invoiceId");
    const Json &invoice = record(invoiceId, "invoice");
    const qint64 amount = numberAt(money, "amount");
    const char *field = payment ? "paid" : "refunded";
    refreshInvoice(invoiceId, Json{{field, numberAt(invoice, field) - amount}});
    change(textAt(money, "id"), Json{{"reversed", true}});
    return idReply(add(payment ? "reversal" : "refund_reversal",
                       Json{{payment ? "paymentId" : "refundId", textAt(money, "id")},
                            {"invoiceId", invoiceId},
                            {"supplierId", textAt(money, "supplierId")},
                            {"supplierName", textAt(money, "supplierName")},
                            {"amount", amount},
                            {"reason", reason}}));
}

Json PurchasingBook::paymentCreate(const Json &b)
{
    return moneyCreate(b, "payment");
}

Json PurchasingBook::paymentReverse(const Json &b)
{
    return moneyReverse(b, "payment");
}

Json PurchasingBook::refundCreate(const Json &b)
{
    return moneyCreate(b, "refund");
}

Json PurchasingBook::refundReverse(const Json &b)
{
    return moneyReverse(b, "refund");
}

// --- returns and credits --------------------------------------------------------------------

Json PurchasingBook::returnCreate(const Json &b)
{
    Json &receipt = referenced(b, "receiptId", "receipt");
    const std::string reason = textField(b, "reason");
    Json receiptLines = receipt["lines"];
    const std::string returnKey = randomText(15);
    Json lines = Json::array();
    for (const Json &w : linesField(b)) {
        const std::string lineId = textField(w, "lineId");
        const qint64 q = quantityField(w);
        auto it = std::find_if(receiptLines.begin(), receiptLines.end(),
                               [&](const Json &l) { return textAt(l, "lineId") == lineId; });
        if (it == receiptLines.end())
            throw refusal("ບໍ່ພົບລາຍການ: " + lineId);
        const qint64 returned = numberAt(*it, "returned");
        // The receipt line limits the return: with 10 received and 3 sent back, 7 remain. The
        // raised count stays in the working copy for the lines that follow.
        if (q > numberAt(*it, "quantity") - returned)
            throw tooMuch();
        (*it)["returned"] = returned + q;
        const std::string productId = textAt(*it, "productId");
        Json line{{"lineId", lineId},
                  {"productId", productId},
                  {"name", (*it)["name"]},
                  {"quantity", q},
                  {"unitCost", numberAt(*it, "unitCost")}};
        // Asks how the product is stocked now, not how it was when received. Goods received before
        // the product was opened must therefore name a lot to leave from.
        if (opened(productId)) {
            const std::string lotId = textField(w, "lotId");
            const std::string warehouseId = textField(w, "warehouseId");
            const std::optional<std::string> balance = balanceAt(warehouseId, lotId);
            // The lot need not be the one created by the receipt, but it must lie in the named
            // warehouse and hold the same product.
            if (!balance || textAt(_byId.at(*balance), "productId") != productId)
                throw ApiError(404, "ບໍ່ພົບລັອດ");
            const Json &bal = _byId.at(*balance);
            // Units reserved for a transfer are not free: 10 in the lot with 4 reserved lets 6 go
            // back.
            if (q > numberAt(bal, "quantity") - numberAt(bal, "reserved"))
                throw tooMuch();
            setBalance(*balance, numberAt(bal, "quantity") - q, numberAt(bal, "reserved"));
            ledgerMove(productId, -double(q), returnKey + "/" + lineId, "ສົ່ງກັບຜູ້ສະໜອງ", warehouseId);
            line["lotId"] = lotId;
            line["warehouseId"] = warehouseId;
        } else {
            stockMove(productId, -double(q), returnKey + "/" + lineId, "ສົ່ງກັບຜູ້ສະໜອງ");
        }
        lines.push_back(std::move(line));
    }
    Json fields = Json::object();
    fields["receiptId"] = textAt(receipt, "id");
    fields["supplierId"] = textAt(receipt, "supplierId");
    fields["supplierName"] = textAt(receipt, "supplierName");
    fields["reason"] = reason;
    // Priced at the receipt's unit costs, before `lines` is moved away. This total becomes the
    // amount of the credit.
    fields["total"] = linesTotal(lines);
    fields["lines"] = std::move(lines);
    fields["credited"] = false;
    fields["reversed"] = false;
    change(textAt(receipt, "id"), Json{{"lines", receiptLines}});
    return idReply(add("return", std::move(fields)));
}

Json PurchasingBook::returnReverse(const Json &b)
{
    Json &ret = referenced(b, "id", "return");
    // A credited return has already lowered an invoice, so its credit has to be reversed first;
    // creditReverse clears the flag.
    if (flagAt(ret, "credited") || flagAt(ret, "reversed"))
        throw stateRefusal();
    const std::string reason = textField(b, "reason");
    const std::string receiptId = textAt(ret, "receiptId");
    Json receiptLines = record(receiptId, "receipt")["lines"];
    const std::string key = randomText(15);
    for (const Json &line : ret["lines"]) {
        const qint64 q = numberAt(line, "quantity");
        for (Json &l : receiptLines)
            if (textAt(l, "lineId") == textAt(line, "lineId"))
                l["returned"] = std::max<qint64>(0, numberAt(l, "returned") - q);
        // A lot stored on the line shows that the return took the goods from that lot, so they go
        // back to the same lot and warehouse. That balance still exists, as no command here
        // deletes one, so the code and expiry missing here are not needed.
        if (line.contains("lotId")) {
            addToLot(textAt(line, "warehouseId"),
                     Json{{"lotId", textAt(line, "lotId")}, {"productId", textAt(line, "productId")},
                          {"name", textAt(line, "name")}},
                     q);
            ledgerMove(textAt(line, "productId"), double(q), key + "/" + textAt(line, "lineId"),
                       "ຍົກເລີກການສົ່ງກັບຜູ້ສະໜອງ", textAt(line, "warehouseId"));
        } else {
            stockMove(textAt(line, "productId"), double(q), key + "/" + textAt(line, "lineId"), "ຍົກເລີກການສົ່ງກັບຜູ້ສະໜອງ");
        }
    }
    change(receiptId, Json{{"lines", receiptLines}});
    change(textAt(ret, "id"), Json{{"reversed", true}});
    return idReply(add("return_reversal", Json{{"returnId", textAt(ret, "id")},
                                               {"receiptId", receiptId},
                                               {"supplierId", textAt(ret, "supplierId")},
                                               {"supplierName", textAt(ret, "supplierName")},
                                               {"amount", numberAt(ret, "total")},
                                               {"reason", reason}}));
}

// Takes the value of a return off the invoice. The amount is the return's own total, not a figure
// from the request, and a return can be credited once at a time.
Json PurchasingBook::creditCreate(const Json &b)
{
    Json &ret = referenced(b, "returnId", "return");
    if (flagAt(ret, "credited") || flagAt(ret, "reversed"))
        throw stateRefusal();
    const std::string invoiceId = textField(b, "invoiceId");
    const std::string number = textField(b, "number");
    const Json &invoice = record(invoiceId, "invoice");
    // The credit must go to the bill for the same goods, so both papers have to come from one
    // receipt.
    if (textAt(invoice, "receiptId") != textAt(ret, "receiptId"))
        throw refusal("ບິນນີ້ບໍ່ແມ່ນຂອງໃບຮັບເຄື່ອງທີ່ຄືນ");
    const qint64 amount = numberAt(ret, "total");
    // There is no upper limit: on an invoice already paid in full the balance goes below zero, and
    // refundCreate can then record the money coming back.
    refreshInvoice(invoiceId, Json{{"credited", numberAt(invoice, "credited") + amount}});
    change(textAt(ret, "id"), Json{{"credited", true}, {"invoiceId", invoiceId}});
    return idReply(add("credit", Json{{"returnId", textAt(ret, "id")},
                                      {"invoiceId", invoiceId},
                                      {"supplierId", textAt(ret, "supplierId")},
                                      {"supplierName", textAt(ret, "supplierName")},
                                      {"number", number},
                                      {"amount", amount},
                                      {"reversed", false}}));
}

Json PurchasingBook::creditReverse(const Json &b)
{
    Json &credit = referenced(b, "id", "credit");
    if (flagAt(credit, "reversed"))
        throw stateRefusal();
    const std::string reason = textField(b, "reason");
    const std::string invoiceId = textAt(credit, "invoiceId");
    const Json &invoice = record(invoiceId, "invoice");
    const qint64 amount = numberAt(credit, "amount");
    refreshInvoice(invoiceId, Json{{"credited", numberAt(invoice, "credited") - amount}});
    // Clears the mark on the return, so it can be credited again or reversed itself. The lookup
    // comes first because change throws for an id the book does not hold.
    if (_byId.count(textAt(credit, "returnId")))
        change(textAt(credit, "returnId"), Json{{"credited", false}});
    change(textAt(credit, "id"), Json{{"reversed", true}});
    return idReply(add("credit_reversal", Json{{"creditId", textAt(credit, "id")},
                                               {"invoiceId", invoiceId},
                                               {"supplierId", textAt(credit, "supplierId")},
                                               {"supplierName", textAt(credit, "supplierName")},
                                               {"amount", amount},
                                               {"reason", reason}}));
}

// --- warehouses and transfers ---------------------------------------------------------------

Json PurchasingBook::warehouseCreate(const Json &b)
{
    const std::string name = textField(b, "name");
    const std::string branchId = textField(b, "branchId");
    // A branch has at most one warehouse, so a second one for the same branch is refused whatever
    // its name.
    for (const std::string &id : idsOf("warehouse"))
        if (textAt(_byId.at(id), "branchId") == branchId)
            throw refusal("ສາຂານີ້ມີຄັງແລ້ວ");
    return idReply(add("warehouse", Json{{"name", name}, {"branchId", branchId}}));
}

// Sets goods aside for another warehouse. The lots keep their quantity and only `reserved` grows,
// so the goods still count at the origin but cannot be promised or returned a second time.
Json PurchasingBook::transferCreate(const Json &b)
{
    const std::string fromId = textField(b, "fromId");
    const std::string toId = textField(b, "toId");
    warehouse(fromId);
    warehouse(toId);
    if (fromId == toId)
        throw refusal("ຄັງຕົ້ນທາງ ແລະປາຍທາງຕ້ອງຕ່າງກັນ");
    std::map<std::string, qint64> reserving; // balance id -> quantity
    Json lines = Json::array();
    for (const Json &w : linesField(b)) {
        const std::string lotId = textField(w, "lotId");
        const qint64 q = quantityField(w);
        const std::optional<std::string> balance = balanceAt(fromId, lotId);
        if (!balance)
            throw ApiError(404, "ບໍ່ພົບລັອດ");
        const Json &bal = _byId.at(*balance);
        // Adds up what the lines ask of one lot together. With 10 in stock and 2 reserved, two
        // lines of 5 fail at the second: 5 is within 8, but 10 is not.
        reserving[*balance] += q;
        if (reserving[*balance] > numberAt(bal, "quantity") - numberAt(bal, "reserved"))
            throw tooMuch();
        // The lot's details are copied into the line because the destination may not know the lot
        // yet; addToLot builds its balance there from them.
        lines.push_back(Json{{"lotId", lotId},
                             {"productId", textAt(bal, "productId")},
                             {"name", textAt(bal, "name")},
                             {"lotCode", textAt(bal, "lotCode")},
                             {"expiry", textAt(bal, "expiry")},
                             {"quantity", q},
                             {"received", 0},
                             {"returned", 0},
                             {"lost", 0}});
    }
    // Reservations are written only after all lines have passed.
    for (const auto &[id, q] : reserving) {
        const Json &bal = _byId.at(id);
        setBalance(id, numberAt(bal, "quantity"), numberAt(bal, "reserved") + q);
    }
    return idReply(add("transfer", Json{{"fromId", fromId}, {"toId", toId}, {"status", "reserved"}, {"lines", lines}}));
}

// The goods leave the origin and are in no warehouse until they arrive. Quantity and reservation
// fall together, so the free amount stays the same: 10 with 4 reserved becomes 6 with none.
Json PurchasingBook::transferDispatch(const Json &b)
{
    Json &t = referenced(b, "id", "transfer");
    if (textAt(t, "status") != "reserved")
        throw stateRefusal();
    for (const Json &line : t["lines"]) {
        const std::optional<std::string> balance = balanceAt(textAt(t, "fromId"), textAt(line, "lotId"));
        if (!balance)
            continue;
        const Json &bal = _byId.at(*balance);
        const qint64 q = numberAt(line, "quantity");
        setBalance(*balance, numberAt(bal, "quantity") - q, std::max<qint64>(0, numberAt(bal, "reserved") - q));
        ledgerMove(textAt(line, "productId"), -double(q), textAt(t, "id") + "/out/" + textAt(line, "lotId"),
                   "ໂອນອອກ", textAt(t, "fromId"));
    }
    return idReply(change(textAt(t, "id"), Json{{"status", "transit"}}));
}

// Possible only before dispatch: it releases the reservation and writes no movement, since nothing
// has left. Goods already under way come back through transfer.return.
Json PurchasingBook::transferCancel(const Json &b)
{
    Json &t = referenced(b, "id", "transfer");
    if (textAt(t, "status") != "reserved")
        throw stateRefusal();
    for (const Json &line : t["lines"]) {
        const std::optional<std::string> balance = balanceAt(textAt(t, "fromId"), textAt(line, "lotId"));
        if (!balance)
            continue;
        const Json &bal = _byId.at(*balance);
        setBalance(*balance, numberAt(bal, "quantity"),
                   std::max<qint64>(0, numberAt(bal, "reserved") - numberAt(line, "quantity")));
    }
    return idReply(change(textAt(t, "id"), Json{{"status", "cancelled"}}));
}

Json PurchasingBook::transferReceive(const Json &b)
{
    return transferArrive(b, "received");
}

Json PurchasingBook::transferReturn(const Json &b)
{
    return transferArrive(b, "returned");
}

Json PurchasingBook::transferLoss(const Json &b)
{
    return transferArrive(b, "lost");
}

// `mode` is the line counter the quantities go to: "received", "returned" or "lost".
Json PurchasingBook::transferArrive(const Json &b, const std::string &mode)
{
    Json &t = referenced(b, "id", "transfer");
    const std::string status = textAt(t, "status");
    if (status != "transit" && status != "partial")
        throw stateRefusal();
    const std::string reason = mode == "lost" ? textField(b, "reason") : std::string();
    const std::string arrivalKey = textAt(t, "id") + "/" + randomText(15);
    Json lines = t["lines"];
    Json moved = Json::array();
    for (const Json &w : linesField(b)) {
        const std::string lotId = textField(w, "lotId");
        const qint64 q = quantityField(w);
        auto it = std::find_if(lines.begin(), lines.end(), [&](const Json &l) { return textAt(l, "lotId") == lotId; });
        if (it == lines.end())
            throw refusal("ບໍ່ພົບລາຍການ: " + lotId);
        // What is still under way: of 10 sent with 6 received and 1 lost, 3 are open. The three
        // counters together can therefore not exceed the quantity sent.
        const qint64 open = numberAt(*it, "quantity") - numberAt(*it, "received") - numberAt(*it, "returned")
                - numberAt(*it, "lost");
        if (q > open)
            throw tooMuch();
        (*it)[mode] = numberAt(*it, mode.c_str()) + q;
        // What is lost left with the dispatch's movement and comes back to no warehouse.
        if (mode != "lost") {
            // Received goods go to the destination and returned ones to the origin. Both keep
            // their lot id, so a returned lot joins the balance it came from.
            const std::string into = textAt(t, mode == "received" ? "toId" : "fromId");
            addToLot(into, *it, q);
            ledgerMove(textAt(*it, "productId"), double(q), arrivalKey + "/" + lotId,
                       mode == "received" ? "ໂອນເຂົ້າ" : "ໂອນຄືນ", into);
        }
        moved.push_back(Json{{"lotId", lotId}, {"name", (*it)["name"]}, {"lotCode", (*it)["lotCode"]}, {"quantity", q}});
    }
    // The transfer is completed when no line has open units, even if some or all of them were
    // lost.
    bool done = true;
    for (const Json &l : lines)
        if (numberAt(l, "quantity") > numberAt(l, "received") + numberAt(l, "returned") + numberAt(l, "lost"))
            done = false;
    change(textAt(t, "id"), Json{{"lines", lines}, {"status", done ? "completed" : "partial"}});
    // Losses also get a record of their own with the reason, which the counters on the line cannot
    // hold.
    if (mode == "lost")
        add("transfer_loss", Json{{"transferId", textAt(t, "id")},
                                  {"fromId", textAt(t, "fromId")},
                                  {"toId", textAt(t, "toId")},
                                  {"reason", reason},
                                  {"lines", moved}});
    return idReply(t);
}

// --- lots -----------------------------------------------------------------------------------

Json PurchasingBook::inventoryOpen(const Json &b)
{
    const std::string productId = textField(b, "productId");
    const std::string warehouseId = textField(b, "warehouseId");
    warehouse(warehouseId);
    if (opened(productId))
        throw refusal("ສິນຄ້ານີ້ນຳເຂົ້າຄັງແລ້ວ");
    const Json lines = linesField(b, true);
    const std::string name = productName(productId, Json::object());
    std::vector<std::pair<Json, qint64>> lots;
    for (const Json &w : lines) {
        // A line may leave its warehouse out, but if it names one, it must be the one being
        // opened.
        const std::string lineWarehouse = textField(w, "warehouseId", false);
        if (!lineWarehouse.empty() && lineWarehouse != warehouseId)
            throw fieldRefusal("warehouseId");
        lots.emplace_back(Json{{"lotId", randomText(15)},
                               {"lotCode", textField(w, "code")},
                               {"productId", productId},
                               {"name", name},
                               {"expiry", textField(w, "expiry", false)}},
                          quantityField(w));
    }
    // From this record on, opened answers true for the product. It is written after all lines have
    // been checked.
    const Json &marker = add("inventory", Json{{"productId", productId}, {"name", name}, {"warehouseId", warehouseId}});
    putDoc("inventory_products", productId, Json{{"productId", productId}});
    for (const auto &[lot, q] : lots)
        addToLot(warehouseId, lot, q);
    return idReply(marker);
}

// Ties a device to the warehouse its sales draw from, as settle needs. The choice is made once: a
// second request for the same device is refused, even with the same warehouse.
Json PurchasingBook::inventoryDevice(const Json &b)
{
    const std::string deviceId = textField(b, "deviceId");
    const std::string warehouseId = textField(b, "warehouseId");
    warehouse(warehouseId);
    if (deviceWarehouse(deviceId))
        throw refusal("ເຄື່ອງນີ້ເລືອກຄັງແລ້ວ");
    const Json &binding = add("inventory_device", Json{{"deviceId", deviceId}, {"warehouseId", warehouseId}});
    putDoc("inventory_devices", deviceId, Json{{"deviceId", deviceId}, {"warehouseId", warehouseId}});
    return idReply(binding);
}

// Covers a lot that sales have driven below zero with units of another lot. The stock of the
// product in the warehouse stays the same, so no movement is written: lots of -3 and 10 with 3
// moved become 0 and 7.
Json PurchasingBook::inventoryReconcile(const Json &b)
{
    Json &negative = referenced(b, "id", "balance");
    const std::string negativeId = textAt(negative, "id");
    if (numberAt(negative, "quantity") >= 0)
        throw stateRefusal();
    const std::string sourceId = textField(b, "sourceId");
    const qint64 q = quantityField(b);
    const std::string reason = textField(b, "reason");
    const Json &source = record(sourceId, "balance");
    if (sourceId == negativeId || textAt(source, "productId") != textAt(negative, "productId")
        || textAt(source, "warehouseId") != textAt(negative, "warehouseId"))
        throw refusal("ລັອດຕ້ອງເປັນສິນຄ້າດຽວກັນ ໃນຄັງດຽວກັນ");
    // Limited twice: by the free units of the source, and by the shortage, so the negative lot can
    // reach 0 but not rise above it.
    if (q > numberAt(source, "quantity") - numberAt(source, "reserved") || q > -numberAt(negative, "quantity"))
        throw tooMuch();
    setBalance(negativeId, numberAt(negative, "quantity") + q, numberAt(negative, "reserved"));
    setBalance(sourceId, numberAt(source, "quantity") - q, numberAt(source, "reserved"));
    const Json &neg = _byId.at(negativeId);
    return idReply(add("inventory_reconciliation", Json{{"balanceId", negativeId},
                                                        {"sourceId", sourceId},
                                                        {"productId", textAt(neg, "productId")},
                                                        {"warehouseId", textAt(neg, "warehouseId")},
                                                        {"name", textAt(neg, "name")},
                                                        {"quantity", q},
                                                        {"reason", reason}}));
}

} // namespace server
