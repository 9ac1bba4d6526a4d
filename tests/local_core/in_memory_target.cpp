/*
 * Plays the shop server for sync tests: pushes change orders, documents and stock movements held
 * in memory, and fetches page through them by cursor. Each push goes through one coroutine that
 * waits while held, picks a fault, applies the change and counts it. The back-office style writes
 * call the same apply steps or append movements directly, past faults and counting. One tick
 * counter stamps all writes and one serial counter numbers all records, so the order indexes and
 * the movement list stay sorted by update time and a fetch can start right after its cursor.
 */
#include "in_memory_target.h"

#include "local_core/sync/sync_cursor.h"

#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace storetest {

namespace {

using base::Json;
using local_core::SyncFailure;
using local_core::SyncFailureKind;

// A missing key gives an empty string; a value that isn't a string gives its JSON text, so the
// number 7 becomes "7".
QString text(const Json &map, const char *key)
{
    const Json *v = base::jFind(map, key);
    if (!v)
        return {};
    return v->is_string() ? QString::fromStdString(v->get<std::string>())
                          : QString::fromStdString(v->dump());
}

// Puts, deletes and increments aimed at such a collection change nothing, yet still succeed as
// pushes.
bool isRoot(const Json &p)
{
    return text(p, "col").startsWith(QLatin1String("root:"));
}

QString docUid(const Json &p)
{
    return text(p, "shopId") + QLatin1Char('/') + text(p, "col") + QLatin1Char('/') + text(p, "id");
}

// Without a cursor both parts are empty strings, which sort before every stamp, so the fetch
// starts at the first record.
std::pair<QString, QString> afterKey(const std::optional<QString> &cursor)
{
    const auto c = local_core::SyncCursor::parse(cursor);
    if (!c)
        return {};
    return {c->updated, c->id};
}

} // namespace

void InMemoryTarget::failNextPushes(Fault fault, int times)
{
    for (int i = 0; i < times; ++i)
        _scripted.push_back(fault);
}

void InMemoryTarget::setFaultChooser(std::function<Fault(const QString &, const Json &)> chooser)
{
    _chooser = std::move(chooser);
}

// Queues a pass as nullopt, so okFirst 2 and times 1 append pass, pass, fail. The entries go
// behind those already queued.
void InMemoryTarget::failNextFetches(SyncFailureKind kind, int times, int okFirst)
{
    for (int i = 0; i < okFirst; ++i)
        _fetchFaults.push_back(std::nullopt);
    for (int i = 0; i < times; ++i)
        _fetchFaults.push_back(kind);
}

void InMemoryTarget::release()
{
    // Cleared before the signal, so a push started by a resumed caller doesn't wait on a gate that
    // has just opened.
    _held = false;
    Q_EMIT _gate.opened();
}

double InMemoryTarget::stockOf(const QString &shop, const QString &product) const
{
    const auto all = stockByProduct(shop);
    const auto it = all.find(product);
    return it == all.end() ? 0.0 : it->second;
}

double InMemoryTarget::variantStockOf(
        const QString &shop, const QString &product, const QString &variant) const
{
    double sum = 0;
    for (const Move &m : _moves) {
        // The variant test must come first: -1 cast to size_t would index far outside _strings.
        if (m.variant >= 0 && _strings[size_t(m.shop)] == shop
                && _strings[size_t(m.product)] == product && _strings[size_t(m.variant)] == variant)
            sum += m.delta;
    }
    return sum;
}

// Movements of a variant count towards their product's total as well.
std::map<QString, double> InMemoryTarget::stockByProduct(const QString &shop) const
{
    std::map<QString, double> out;
    for (const Move &m : _moves) {
        if (_strings[size_t(m.shop)] == shop)
            out[_strings[size_t(m.product)]] += m.delta;
    }
    return out;
}

int InMemoryTarget::applied(const QString &op) const
{
    const auto it = _applied.find(op);
    return it == _applied.end() ? 0 : it->second;
}

// Zero padding makes text order equal number order: "000000000009" sorts before "000000000010",
// while "9" would sort after "10". This holds as long as the number fits the width.
QString InMemoryTarget::padded(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Builds the same form of key that orders and documents store as text: tick 7 and serial 3 give
// "000000000007" and "m0000000003".
InMemoryTarget::Key InMemoryTarget::keyOf(const Move &m)
{
    return {padded(m.tick, 12), QLatin1Char('m') + padded(m.serial, 10)};
}

QString InMemoryTarget::stamp()
{
    return padded(++_tick, 12);
}

QString InMemoryTarget::nextId(QChar prefix)
{
    return prefix + padded(++_serial, 10);
}

// Gives equal strings the same index. Strings are only appended, so an index kept in a movement
// stays valid.
int InMemoryTarget::intern(const QString &s)
{
    const auto it = _stringIds.find(s);
    if (it != _stringIds.end())
        return it->second;
    _strings.push_back(s);
    _stringIds.emplace(s, int(_strings.size()) - 1);
    return int(_strings.size()) - 1;
}

// Moves the order to the end of the update sequence. The old index entry has to go before the
// stamp changes, since it is found by the old stamp; left behind, it would make a fetch return the
// order twice. A new order has no stamp and nothing to erase.
void InMemoryTarget::touchOrder(Order &o)
{
    if (!o.updated.isEmpty())
        _orderIndex.erase({o.updated, o.id});
    o.updated = stamp();
    _orderIndex.emplace(Key{o.updated, o.id}, o.uid);
}

// Needs uid and id already set, because both go into the index entry.
void InMemoryTarget::touchDoc(Doc &d)
{
    if (!d.updated.isEmpty())
        _docIndex.erase({d.updated, d.id});
    d.updated = stamp();
    _docIndex.emplace(Key{d.updated, d.id}, d.uid);
}

void InMemoryTarget::applyCreateOrder(const Json &p)
{
    const QString uid = text(p, "orderId");
    // A deleted order is still in the map, so creating it again succeeds without reviving it.
    if (_orders.count(uid))
        return; // already there: success without a write
    Order o;
    o.uid = uid;
    o.shop = text(p, "shopId");
    o.id = nextId(QLatin1Char('o'));
    if (const Json *q = base::jFind(p, "queueNo"))
        o.queueNo = q->get<qint64>();
    o.dateMs = base::jInt(p, "dateMs");
    o.payload = p;
    touchOrder(_orders.emplace(uid, std::move(o)).first->second);
}

// Overwrites the payload key by key at the top level: keys not sent stay, and a nested object is
// replaced whole. The deleted flag stays as it was.
void InMemoryTarget::applyUpdateOrder(const Json &p)
{
    const auto it = _orders.find(text(p, "orderId"));
    if (it == _orders.end())
        throw SyncFailure(SyncFailureKind::retryable, QStringLiteral("ບິນຍັງບໍ່ຂຶ້ນຄລາວ — ລໍຄິວສົ່ງກ່ອນ"));
    for (auto e = p.begin(); e != p.end(); ++e)
        it->second.payload[e.key()] = e.value();
    touchOrder(it->second);
}

void InMemoryTarget::applyDeleteOrder(const Json &p)
{
    const auto it = _orders.find(text(p, "orderId"));
    if (it == _orders.end())
        return;
    // The record is kept and stamped anew, so a client whose cursor had passed it still learns of
    // the deletion.
    it->second.deleted = true;
    touchOrder(it->second);
}

void InMemoryTarget::applyPutDoc(const Json &p)
{
    if (isRoot(p))
        return;
    const Json data = p.contains("data") && p["data"].is_object() ? p["data"] : Json::object();
    const QString uid = docUid(p);
    auto it = _docs.find(uid);
    Json payload = data;
    // Only the listed keys change, and a listed key absent from data is removed. With {a:1, b:2,
    // c:4} stored, data {b:3} and mergeKeys [b, c], the result is {a:1, b:3}. A document not
    // stored yet takes data whole.
    if (p.contains("mergeKeys") && p["mergeKeys"].is_array() && it != _docs.end()) {
        payload = it->second.payload;
        for (const Json &k : p["mergeKeys"]) {
            const std::string key = k.is_string() ? k.get<std::string>() : k.dump();
            if (data.contains(key))
                payload[key] = data[key];
            else
                payload.erase(key);
        }
    }
    // The record id is given once, on the first write; later puts keep it and only renew the
    // stamp.
    if (it == _docs.end()) {
        Doc d;
        d.uid = uid;
        d.shop = text(p, "shopId");
        d.col = text(p, "col");
        d.docId = text(p, "id");
        d.id = nextId(QLatin1Char('d'));
        it = _docs.emplace(uid, std::move(d)).first;
    }
    it->second.payload = payload;
    // A put brings a deleted document back.
    it->second.deleted = false;
    touchDoc(it->second);
}

void InMemoryTarget::applyDeleteDoc(const Json &p)
{
    if (isRoot(p))
        return;
    const auto it = _docs.find(docUid(p));
    if (it == _docs.end())
        return;
    it->second.deleted = true;
    touchDoc(it->second);
}

void InMemoryTarget::applyIncDoc(const Json &p)
{
    if (isRoot(p))
        return;
    const QString uid = docUid(p);
    auto it = _docs.find(uid);
    // A missing document counts as an empty object and a missing or null field as 0, so the first
    // increment stores the delta itself.
    Json payload = it == _docs.end() ? Json::object() : it->second.payload;
    const std::string field = text(p, "field").toStdString();
    const Json stored =
            payload.contains(field) && !payload[field].is_null() ? payload[field] : Json(0);
    const Json delta = p.value("delta", Json(0));
    // Checked before anything is written, so a refused increment neither changes nor creates a
    // document.
    if (!stored.is_number() || !delta.is_number())
        throw std::runtime_error("stored value is not a number");
    // Two integers stay an integer, 5 + 2 = 7; if either is fractional the sum is a double, 5 +
    // 0.5 = 5.5.
    payload[field] = stored.is_number_integer() && delta.is_number_integer()
            ? Json(stored.get<qint64>() + delta.get<qint64>())
            : Json(stored.get<double>() + delta.get<double>());
    if (it == _docs.end()) {
        Doc d;
        d.uid = uid;
        d.shop = text(p, "shopId");
        d.col = text(p, "col");
        d.docId = text(p, "id");
        d.id = nextId(QLatin1Char('d'));
        it = _docs.emplace(uid, std::move(d)).first;
    }
    it->second.payload = payload; // the deleted flag stays as it was
    touchDoc(it->second);
}

void InMemoryTarget::applyStock(const Json &p, const QString &refId)
{
    const QString device = text(p, "device");
    const QString key = stockMoveKey(device, refId);
    // Inserting the key is both the test and the record of it, so a repeated push adds its delta
    // once. Document increments have no such key and add up each time.
    if (!_moveKeys.insert(key).second)
        return; // this movement is already held
    Move m;
    m.key = intern(key);
    m.shop = intern(text(p, "shopId"));
    m.product = intern(text(p, "productId"));
    m.device = intern(device);
    m.delta = base::jDouble(p, "delta");
    if (const QString variant = text(p, "variant"); !variant.isEmpty())
        m.variant = intern(variant);
    // Raising the tick with each append keeps _moves sorted, which the binary search in
    // fetchStockMovesSince relies on.
    m.tick = ++_tick;
    m.serial = ++_serial;
    _moves.push_back(m);
}

void InMemoryTarget::serverCreateOrder(const Json &payload)
{
    applyCreateOrder(payload);
}

void InMemoryTarget::serverUpdateOrder(const Json &payload)
{
    applyUpdateOrder(payload);
}

void InMemoryTarget::serverDeleteOrder(const QString &orderId)
{
    applyDeleteOrder(Json{{"orderId", orderId.toStdString()}});
}

void InMemoryTarget::serverPutDoc(
        const QString &shop, const QString &col, const QString &id, const Json &data)
{
    applyPutDoc(Json{{"shopId", shop.toStdString()}, {"col", col.toStdString()},
            {"id", id.toStdString()}, {"data", data}});
}

void InMemoryTarget::serverDeleteDoc(const QString &shop, const QString &col, const QString &id)
{
    applyDeleteDoc(Json{
            {"shopId", shop.toStdString()}, {"col", col.toStdString()}, {"id", id.toStdString()}});
}

// These movements carry no key (-1) and skip the duplicate check, so equal ones all count: a delta
// of -1 with count 3 lowers the stock by 3.
void InMemoryTarget::serverAddMoves(const QString &shop, const QString &product, double delta,
        const QString &device, int count, const QString &variant)
{
    const int s = intern(shop), p = intern(product), d = intern(device);
    const int v = variant.isEmpty() ? -1 : intern(variant);
    _moves.reserve(_moves.size() + size_t(count));
    for (int i = 0; i < count; ++i)
        _moves.push_back(Move{s, p, d, delta, ++_tick, ++_serial, -1, v});
}

// Takes its arguments by value because a held push outlives the call that made it. The fault is
// chosen after the wait, so one queued during the hold still affects the waiting push.
QCoro::Task<> InMemoryTarget::run(QString op, Json payload, std::function<void()> apply)
{
    if (_held) {
        ++_waiting;
        co_await qCoro(&_gate, &PushGate::opened);
        --_waiting;
    }
    Fault fault = Fault::None;
    // A scripted fault goes first, and the chooser isn't asked about that push.
    if (!_scripted.empty()) {
        fault = _scripted.front();
        _scripted.pop_front();
    } else if (_chooser) {
        fault = _chooser(op, payload);
    }
    // These three throw before apply(), so the server state and the counts stay as they were.
    switch (fault) {
    case Fault::Retryable:
        throw SyncFailure(SyncFailureKind::retryable, QStringLiteral("ຕິດຕໍ່ເຊີເວີບໍ່ໄດ້: offline"));
    case Fault::Permanent:
        throw SyncFailure(SyncFailureKind::permanent, QStringLiteral("400: refused"));
    case Fault::Unexpected:
        throw std::runtime_error("reply is not JSON");
    default:
        break;
    }
    // Counted only after it returns: an apply that throws, such as an update of an unknown order,
    // isn't counted.
    apply();
    ++_applied[op];
    if (fault == Fault::Twice) {
        apply();
        ++_applied[op];
    }
    // The change is already made and counted, so the caller's retry meets its own earlier write.
    if (fault == Fault::TimeoutAfterApply)
        throw SyncFailure(SyncFailureKind::retryable, QStringLiteral("ຕິດຕໍ່ເຊີເວີບໍ່ໄດ້: timed out"));
}

QCoro::Task<> InMemoryTarget::createOrder(Json payload, QString)
{
    // Not a coroutine: a capturing lambda inside a co_await expression is destroyed twice
    // by GCC 12 (its bug 100611).
    return run(
            QStringLiteral("createOrder"), payload, [this, payload] { applyCreateOrder(payload); });
}

QCoro::Task<> InMemoryTarget::applyStockDelta(Json payload, QString refId)
{
    // The refId is part of the movement's key, so it travels with the payload. The lambda also
    // holds this, so the target must outlive pushes still waiting.
    return run(QStringLiteral("applyStockDelta"), payload,
            [this, payload, refId] { applyStock(payload, refId); });
}

QCoro::Task<> InMemoryTarget::updateOrder(Json payload, QString)
{
    return run(
            QStringLiteral("updateOrder"), payload, [this, payload] { applyUpdateOrder(payload); });
}

QCoro::Task<> InMemoryTarget::deleteOrder(Json payload, QString)
{
    return run(
            QStringLiteral("deleteOrder"), payload, [this, payload] { applyDeleteOrder(payload); });
}

QCoro::Task<> InMemoryTarget::putDoc(Json payload, QString)
{
    return run(QStringLiteral("putDoc"), payload, [this, payload] { applyPutDoc(payload); });
}

QCoro::Task<> InMemoryTarget::deleteDoc(Json payload, QString)
{
    return run(QStringLiteral("deleteDoc"), payload, [this, payload] { applyDeleteDoc(payload); });
}

QCoro::Task<> InMemoryTarget::incDocField(Json payload, QString)
{
    return run(QStringLiteral("incDocField"), payload, [this, payload] { applyIncDoc(payload); });
}

// Uses up one queued entry per fetch, whichever of the three kinds it is, and lets the fetch
// through when the queue is empty.
void InMemoryTarget::checkFetch()
{
    if (_fetchFaults.empty())
        return;
    const std::optional<SyncFailureKind> fault = _fetchFaults.front();
    _fetchFaults.pop_front();
    if (!fault)
        return;
    const SyncFailureKind kind = *fault;
    throw SyncFailure(kind,
            kind == SyncFailureKind::retryable ? QStringLiteral("ດຶງ records ລົ້ມ 503")
                                               : QStringLiteral("400: bad filter"));
}

QCoro::Task<std::vector<local_core::RemoteOrder>> InMemoryTarget::fetchOrdersSince(
        std::optional<QString> cursor, int pageSize, QString shopId)
{
    checkFetch();
    std::vector<local_core::RemoteOrder> page;
    // upper_bound starts strictly after the cursor, so the last record of the previous page isn't
    // sent again. Records of other shops are skipped without counting towards the page size.
    for (auto it = _orderIndex.upper_bound(afterKey(cursor));
            it != _orderIndex.end() && int(page.size()) < pageSize; ++it) {
        const Order &o = _orders.at(it->second);
        if (o.shop != shopId)
            continue;
        // Each record carries its own cursor, such as "000000000005|o0000000002", and deleted
        // orders are sent with their flag.
        page.push_back({o.uid, o.shop, o.dateMs, o.queueNo, o.payload,
                o.updated + QLatin1Char('|') + o.id, o.deleted});
    }
    co_return page;
}

QCoro::Task<std::vector<local_core::RemoteDoc>> InMemoryTarget::fetchDocsSince(
        std::optional<QString> cursor, int pageSize, QString shopId)
{
    checkFetch();
    std::vector<local_core::RemoteDoc> page;
    // With a cut set, a page can be shorter than asked while more documents remain: asked for 100
    // and cut at 30, it holds 30.
    const int limit = _docPageCut > 0 ? std::min(pageSize, _docPageCut) : pageSize;
    for (auto it = _docIndex.upper_bound(afterKey(cursor));
            it != _docIndex.end() && int(page.size()) < limit; ++it) {
        const Doc &d = _docs.at(it->second);
        if (d.shop != shopId)
            continue;
        page.push_back({d.col, d.docId, d.payload, d.deleted, d.updated + QLatin1Char('|') + d.id});
    }
    co_return page;
}

QCoro::Task<std::vector<local_core::RemoteStockMove>> InMemoryTarget::fetchStockMovesSince(
        std::optional<QString> cursor, int pageSize, QString shopId)
{
    checkFetch();
    const Key after = afterKey(cursor);
    // Builds text keys only for the movements the search compares, about 20 among half a million.
    auto it = std::upper_bound(_moves.begin(), _moves.end(), after,
            [](const Key &k, const Move &m) { return k < keyOf(m); });
    std::vector<local_core::RemoteStockMove> page;
    // Looked up without interning, so a fetch adds no strings; a shop never interned has no
    // movements. The loop can then compare numbers instead of strings.
    const auto shop = _stringIds.find(shopId);
    if (shop == _stringIds.end())
        co_return page;
    for (; it != _moves.end() && int(page.size()) < pageSize; ++it) {
        if (it->shop != shop->second)
            continue;
        const Key key = keyOf(*it);
        // A movement without a key or variant reports an empty string there, as -1 is no index.
        page.push_back({_strings[size_t(it->product)], it->delta, _strings[size_t(it->device)],
                key.first + QLatin1Char('|') + key.second,
                it->key < 0 ? QString() : _strings[size_t(it->key)],
                it->variant < 0 ? QString() : _strings[size_t(it->variant)]});
    }
    co_return page;
}

} // namespace storetest

#include "moc_in_memory_target.cpp"
