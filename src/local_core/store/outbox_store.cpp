#include "local_core/store/outbox_store.h"

#include "base/clock.h"
#include "base/sqlite.h"
#include "local_core/local_product.h"
#include "local_core/savepoint.h"
#include "local_core/sql_values.h"

#include <algorithm>

namespace local_core {

namespace {

using base::Json;

#define VX_OUTBOX_COLUMNS "seq, op, ref_id, payload, tries, last_error"

// A row whose payload does not decode is skipped by the readers; it cannot be written by
// this store, and pushing a guessed payload would be worse than leaving it.
std::optional<OutboxEntry> readEntry(const base::Statement &st)
{
    OutboxEntry e;
    e.seq = st.int64(0);
    e.op = st.text(1);
    e.refId = st.text(2);
    const std::string text = st.textStd(3);
    std::optional<Json> payload = decodeObject(text);
    if (!payload)
        return std::nullopt;
    e.payload = std::move(*payload);
    e.payloadText = QString::fromStdString(text);
    e.tries = st.int64(4);
    if (!st.isNull(5))
        e.lastError = st.text(5);
    return e;
}


std::vector<OutboxEntry> readEntries(base::Statement &st)
{
    ResetOnExit reset(st);
    std::vector<OutboxEntry> out;
    while (st.step()) {
        if (auto e = readEntry(st))
            out.push_back(std::move(*e));
    }
    return out;
}

} // namespace

QString OutboxStore::docRef(const QString &shopId, const QString &col, const QString &id)
{
    return shopId + QLatin1Char('/') + col + QLatin1Char('/') + id;
}

void OutboxStore::enqueue(const QString &op, const QString &refId, const Json &payload)
{
    // A job already waiting under (op, ref_id) keeps its payload, tries and place.
    _db->cached(
               "INSERT OR IGNORE INTO outbox (op, ref_id, payload, created_ms) VALUES (?, ?, ?, ?)")
            .bindAll(op, refId, dumpText(payload), _clock.nowMs())
            .run();
}

void OutboxStore::upsertJob(const QString &op, const QString &refId, const Json &payload)
{
    // A waiting job of the same key takes the new payload and starts over (a parked one
    // becomes waiting again) but keeps its seq: its place in the queue.
    _db->cached("INSERT INTO outbox (op, ref_id, payload, created_ms) VALUES (?, ?, ?, ?)"
                " ON CONFLICT(op, ref_id) DO UPDATE SET payload = excluded.payload, tries = 0,"
                " last_error = NULL")
            .bindAll(op, refId, dumpText(payload), _clock.nowMs())
            .run();
}

void OutboxStore::rewriteOrderUpdateLines(const QString &orderId, double cost, const Json &items)
{
    _db->cached("UPDATE outbox SET payload = json_set(payload, '$.cost', ?, '$.items', json(?))"
                " WHERE op = 'order_update' AND ref_id = ?")
            .bindAll(cost, std::string(base::dumpJson(items).constData()), orderId)
            .run();
}

bool OutboxStore::hasJob(const QString &op, const QString &refId)
{
    auto &st = _db->cached("SELECT 1 FROM outbox WHERE op = ? AND ref_id = ?");
    ResetOnExit reset(st);
    st.bindAll(op, refId);
    return st.step();
}

void OutboxStore::enqueueStockDelta(const QString &shopId, const QString &productId, double delta,
        const QString &variantLabel, const QString &sale, const QString &once)
{
    Savepoint tx(*_db);
    // Every change is its own job, never folded, so each one reaches the server as one
    // movement; the local sequence number keeps two changes of one millisecond apart. A
    // variant's change names the variant by its label.
    const QString ref = !once.isEmpty()
            ? onceStockRef(shopId, productId, variantLabel, once)
            : shopId + QLatin1Char('/') + productId
                    + (variantLabel.isEmpty() ? QString() : QLatin1Char('|') + variantLabel)
                    + QLatin1Char('#') + QString::number(nextLocalSeq());
    if (!once.isEmpty())
        setMeta(onceStockMetaPrefix(shopId) + ref, ref);
    Json payload{{"shopId", shopId.toStdString()}, {"productId", productId.toStdString()},
            {"delta", base::jReal(delta)}, {"device", deviceId().toStdString()}};
    if (!variantLabel.isEmpty())
        payload["variant"] = variantLabel.toStdString();
    if (!sale.isEmpty())
        payload["sale"] = sale.toStdString();
    enqueue(QStringLiteral("stock_delta"), ref, payload);
    tx.release();
}

void OutboxStore::enqueueDocPut(const QString &shopId, const QString &col, const QString &id,
        const Json &data, const std::optional<QStringList> &mergeKeys, const std::optional<Json> &before)
{
    enqueueDocPutOfText(shopId, col, id, dumpText(data), mergeKeys, before ? &*before : nullptr);
}

void OutboxStore::enqueueDocPutOfText(const QString &shopId, const QString &col, const QString &id,
        const std::string &dataText, const std::optional<QStringList> &mergeKeys,
        const Json *before)
{
    const QString ref = docRef(shopId, col, id);
    Savepoint tx(*_db);
    // The base of the change: the document as this device held it before its first change
    // still waiting. A waiting put already knows that older base; a waiting delete, or a put
    // that knew none, leaves the folded put a plain replacement. Each kind is looked up by
    // its own key (a list of kinds costs a temporary table at every run), and a document
    // with neither waiting (a new one, mostly) costs no delete.
    std::optional<Json> putWaiting;
    {
        auto &st = _db->cached("SELECT payload FROM outbox WHERE op = 'doc_put' AND ref_id = ?");
        ResetOnExit reset(st);
        st.bind(1, ref);
        if (st.step())
            putWaiting = decodeObject(st.textStd(0)).value_or(Json::object());
    }
    const bool deleteWaiting = hasJob(QStringLiteral("doc_delete"), ref);
    // Pointed at, never copied: a merge's job carries no base at all.
    const Json *keptBase = before;
    if (deleteWaiting) {
        keptBase = nullptr;
    } else if (putWaiting) {
        const auto waitingBase = putWaiting->find("base");
        keptBase = waitingBase != putWaiting->end() && waitingBase->is_object() ? &*waitingBase
                                                                                : nullptr;
    }
    std::optional<QStringList> keys = mergeKeys;
    if (keys && putWaiting) {
        const auto waitingKeys = putWaiting->find("mergeKeys");
        if (waitingKeys == putWaiting->end() || !waitingKeys->is_array()) {
            // The waiting job writes the whole document; so must the folded one.
            keys.reset();
        } else {
            for (const Json &k : *waitingKeys)
                keys->append(textOf(k));
        }
    }
    if (putWaiting) {
        _db->cached("DELETE FROM outbox WHERE op = 'doc_put' AND ref_id = ?").bindAll(ref).run();
    }
    if (deleteWaiting) {
        _db->cached("DELETE FROM outbox WHERE op = 'doc_delete' AND ref_id = ?")
                .bindAll(ref)
                .run();
    }
    // The text dumpText writes for {shopId, col, id, data, then mergeKeys or base}, made
    // from the body's own text.
    std::string payload = dumpText(Json{{"shopId", shopId.toStdString()},
            {"col", col.toStdString()}, {"id", id.toStdString()}});
    payload = textWithLastEntry(std::move(payload), "data", dataText);
    if (keys) {
        keys->sort();
        keys->removeDuplicates();
        Json list = Json::array();
        for (const QString &k : *keys)
            list.push_back(k.toStdString());
        payload = textWithLastEntry(std::move(payload), "mergeKeys", dumpText(list));
    } else if (keptBase) {
        payload = textWithLastEntry(std::move(payload), "base", dumpText(*keptBase));
    }
    // A new seq: the folded document moves to the end of the queue. OutboxStore::enqueue's
    // insert, of the text made above.
    _db->cached(
               "INSERT OR IGNORE INTO outbox (op, ref_id, payload, created_ms) VALUES (?, ?, ?, ?)")
            .bindAll(QStringLiteral("doc_put"), ref, payload, _clock.nowMs())
            .run();
    tx.release();
}

void OutboxStore::enqueueDocDelete(const QString &shopId, const QString &col, const QString &id)
{
    const QString ref = docRef(shopId, col, id);
    Savepoint tx(*_db);
    // Waiting doc_inc jobs stay: they precede the delete in the queue.
    _db->cached("DELETE FROM outbox WHERE op IN ('doc_put', 'doc_delete') AND ref_id = ?")
            .bindAll(ref)
            .run();
    enqueue(QStringLiteral("doc_delete"), ref,
            Json{{"shopId", shopId.toStdString()}, {"col", col.toStdString()},
                    {"id", id.toStdString()}});
    tx.release();
}

std::vector<OutboxEntry> OutboxStore::outboxTake(int n)
{
    auto &st = _db->cached("SELECT " VX_OUTBOX_COLUMNS " FROM outbox ORDER BY seq LIMIT ?");
    st.bind(1, n);
    return readEntries(st);
}

std::vector<OutboxEntry> OutboxStore::outboxTakeWaiting(int n, int maxTries)
{
    auto &st = _db->cached("SELECT " VX_OUTBOX_COLUMNS " FROM outbox WHERE tries < ?"
                           " ORDER BY seq LIMIT ?");
    st.bindAll(maxTries, n);
    return readEntries(st);
}

std::optional<OutboxEntry> OutboxStore::outboxJob(qint64 seq)
{
    auto &st = _db->cached("SELECT " VX_OUTBOX_COLUMNS " FROM outbox WHERE seq = ?");
    ResetOnExit reset(st);
    st.bind(1, seq);
    if (!st.step())
        return std::nullopt;
    return readEntry(st);
}

qint64 OutboxStore::outboxCount()
{
    auto &st = _db->cached("SELECT COUNT(*) FROM outbox");
    ResetOnExit reset(st);
    st.step();
    return st.int64(0);
}

std::vector<OutboxEntry> OutboxStore::outboxParked(
        int maxTries, int window, const std::optional<std::set<QString>> &shops)
{
    auto &st = _db->cached("SELECT " VX_OUTBOX_COLUMNS " FROM (SELECT " VX_OUTBOX_COLUMNS
                           " FROM outbox ORDER BY seq LIMIT ?) WHERE tries >= ? ORDER BY seq");
    st.bindAll(window, maxTries);
    std::vector<OutboxEntry> parked = readEntries(st);
    if (shops) {
        std::erase_if(parked, [&](const OutboxEntry &job) {
            const auto shop = job.payload.find("shopId");
            return shop == job.payload.end() || !shop->is_string()
                    || !shops->count(QString::fromStdString(shop->get<std::string>()));
        });
    }
    return parked;
}

qint64 OutboxStore::outboxParkedCount(
        int maxTries, int window, const std::optional<std::set<QString>> &shops)
{
    if (shops)
        return qint64(outboxParked(maxTries, window, shops).size());
    auto &st = _db->cached("SELECT COUNT(*) FROM (SELECT tries FROM outbox ORDER BY seq LIMIT ?)"
                           " WHERE tries >= ?");
    ResetOnExit reset(st);
    st.bindAll(window, maxTries);
    st.step();
    return st.int64(0);
}

bool OutboxStore::outboxIsParked(const QString &op, const QString &refId, int maxTries)
{
    auto &st = _db->cached("SELECT 1 FROM outbox WHERE op = ? AND ref_id = ? AND tries >= ?");
    ResetOnExit reset(st);
    st.bindAll(op, refId, maxTries);
    return st.step();
}

void OutboxStore::outboxDone(const OutboxEntry &sent)
{
    Savepoint tx(*_db);
    QString op, ref;
    bool unchanged = false;
    {
        auto &st = _db->cached("SELECT op, ref_id, payload FROM outbox WHERE seq = ?");
        ResetOnExit reset(st);
        st.bind(1, sent.seq);
        if (!st.step())
            return; // deleted or folded away while it was pushed
        op = st.text(0);
        ref = st.text(1);
        unchanged = st.text(2) == sent.payloadText;
    }
    // Invariant 4: an upsert replaced the payload during the push; the server holds the
    // older one, so the job stays for the next pass.
    if (!unchanged)
        return;
    if (op == QLatin1String("order_create"))
        _db->cached("UPDATE orders SET synced = 1 WHERE id = ?").bindAll(ref).run();
    _db->cached("DELETE FROM outbox WHERE seq = ?").bindAll(sent.seq).run();
    tx.release();
}

void OutboxStore::outboxFail(qint64 seq, const QString &error, TryCount count)
{
    _db->cached("UPDATE outbox SET tries = tries + ?, last_error = ? WHERE seq = ?")
            .bindAll(count == TryCount::Add ? 1 : 0, error, seq)
            .run();
}

void OutboxStore::outboxPark(qint64 seq, const QString &error, int maxTries)
{
    _db->cached("UPDATE outbox SET tries = MAX(tries + 1, ?), last_error = ? WHERE seq = ?")
            .bindAll(maxTries, error, seq)
            .run();
}

void OutboxStore::outboxPushStarted(qint64 seq)
{
    _inFlight.insert(seq);
}

void OutboxStore::outboxPushEnded(qint64 seq)
{
    _inFlight.erase(seq);
}

bool OutboxStore::hasPendingOrderJob(const QString &orderId)
{
    auto &st = _db->cached("SELECT 1 FROM outbox WHERE op IN ('order_create', 'order_update',"
                           " 'order_delete') AND ref_id = ? LIMIT 1");
    ResetOnExit reset(st);
    st.bind(1, orderId);
    return st.step();
}

bool OutboxStore::hasPendingDocJob(const QString &shopId, const QString &col, const QString &id)
{
    // The document's own jobs, and its doc_inc jobs (ref + "#" + sequence). A byte range
    // over the key finds the latter exactly: a LIKE pattern would fold case and treat "%"
    // or "_" in an id as wildcards, matching other documents' jobs. The two halves are
    // asked apart: joined by OR, SQLite reads every job of each op instead of seeking.
    const QString ref = docRef(shopId, col, id);
    auto &st = _db->cached("SELECT 1 FROM outbox WHERE op IN ('doc_put', 'doc_delete', 'doc_inc')"
                           " AND ref_id = ?1"
                           " UNION ALL SELECT 1 FROM outbox"
                           " WHERE op IN ('doc_put', 'doc_delete', 'doc_inc')"
                           " AND ref_id >= ?2 AND ref_id < ?3 LIMIT 1");
    ResetOnExit reset(st);
    st.bindAll(ref, ref + QLatin1Char('#'), ref + QLatin1Char('$'));
    return st.step();
}

bool OutboxStore::hasPendingDocJobs(const QString &shopId)
{
    // Every document job's ref starts with "<shop>/"; '0' follows '/'.
    auto &st = _db->cached("SELECT 1 FROM outbox WHERE op IN ('doc_put', 'doc_delete', 'doc_inc')"
                           " AND ref_id >= ? AND ref_id < ? LIMIT 1");
    ResetOnExit reset(st);
    st.bindAll(shopId + QLatin1Char('/'), shopId + QLatin1Char('0'));
    return st.step();
}

} // namespace local_core
