#include "local_core/store/orders_store.h"

#include "base/clock.h"
#include "base/sqlite.h"
#include "local_core/json_text.h"
#include "local_core/savepoint.h"
#include "local_core/sql_values.h"

#include "local_core/store_state_error.h"

#include <algorithm>
#include <limits>

namespace local_core {

namespace {

using base::Json;

const char kOrderCreate[] = "order_create";
const char kOrderUpdate[] = "order_update";
const char kOrderDelete[] = "order_delete";

// Column of orders behind each key that updateOrderFields writes through.
struct ColumnOf
{
    const char *key;
    const char *column;
};
const ColumnOf kUpdateColumns[] = {
        {"status", "status"},
        {"paymentMethod", "payment_method"},
        {"orderType", "order_type"},
        {"finalAmount", "final_amount"},
        {"queueNumber", "queue_no"},
        {"queueNo", "queue_no"},
        {"shiftId", "shift_id"},
        {"dateMs", "date_ms"},
};

// Keys of the merged order copied into an order_update payload, in this order.
const char *const kUpdatePayloadKeys[] = {
        "status", "paymentMethod", "orderType", "finalAmount", "shiftId", "kitchenStatus"};

bool isDataImage(const std::string &key, const Json &v)
{
    return (key == "image" || key == "img") && v.is_string()
            && v.get_ref<const std::string &>().rfind("data:", 0) == 0;
}

bool hasDataImage(const Json &v)
{
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (isDataImage(it.key(), it.value()) || hasDataImage(it.value()))
                return true;
        }
    } else if (v.is_array()) {
        for (const Json &e : v) {
            if (hasDataImage(e))
                return true;
        }
    }
    return false;
}

Json stripped(const Json &v)
{
    if (v.is_object()) {
        Json out = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it)
            out[it.key()] = isDataImage(it.key(), it.value()) ? Json("") : stripped(it.value());
        return out;
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json &e : v)
            out.push_back(stripped(e));
        return out;
    }
    return v;
}

// Whether stripOrderImages changes the order: a line of it carries a picture's data.
bool orderHoldsDataImages(const Json &order)
{
    if (!order.is_object())
        return false;
    const auto items = order.find("items");
    return items != order.end() && items->is_array() && hasDataImage(*items);
}

// The text of an order_create job's payload: what dumpText writes for the map of the order's
// columns and lines in this order, with the sale's map (whose text is `rawText`) last as "raw",
// written straight from the order without building that map.
std::string orderCreateText(const LocalOrder &order, const std::string &rawText)
{
    std::string out;
    out.reserve(rawText.size() + 320 + 128 * order.items.size());
    const auto text = [&](const char *key, const QString &v) {
        out += key;
        appendJsonString(out, QStringView(v));
    };
    const auto optionalText = [&](const char *key, const std::optional<QString> &v) {
        out += key;
        if (v)
            appendJsonString(out, QStringView(*v));
        else
            out += "null";
    };
    const auto real = [&](const char *key, double v) {
        out += key;
        appendJsonReal(out, v);
    };
    text("{\"shopId\":", order.shopId);
    text(",\"orderId\":", order.id);
    out += ",\"queueNo\":";
    if (order.queueNo)
        appendJsonInteger(out, *order.queueNo);
    else
        out += "null";
    out += ",\"dateMs\":";
    appendJsonInteger(out, order.dateMs);
    real(",\"finalAmount\":", order.finalAmount);
    real(",\"cost\":", order.cost);
    optionalText(",\"paymentMethod\":", order.paymentMethod);
    text(",\"status\":", order.status);
    optionalText(",\"orderType\":", order.orderType);
    optionalText(",\"shiftId\":", order.shiftId);
    out += ",\"items\":[";
    for (size_t i = 0; i < order.items.size(); ++i) {
        const LocalOrderItem &item = order.items[i];
        optionalText(i == 0 ? "{\"productId\":" : ",{\"productId\":", item.productId);
        text(",\"name\":", item.name);
        real(",\"qty\":", item.qty);
        real(",\"price\":", item.price);
        real(",\"cost\":", item.cost);
        out += '}';
    }
    out += "],\"raw\":";
    out += rawText;
    out += '}';
    return out;
}

} // namespace

bool OrdersStore::holdsOrderImages(const Json &order)
{
    if (!order.is_object())
        return false;
    const auto items = order.find("items");
    return items != order.end() && items->is_array() && hasDataImage(*items);
}

Json OrdersStore::stripOrderImages(const Json &order)
{
    if (!orderHoldsDataImages(order))
        return order;
    Json copy = order;
    copy["items"] = stripped(copy["items"]);
    return copy;
}

std::optional<qint64> OrdersStore::saveSale(const LocalOrder &order)
{
    const qint64 now = _clock.nowMs();
    // The sale's map is copied only to take pictures' data out of its lines, and written
    // once as text: the stored map is that text with the queue number.
    std::optional<Json> noMap;
    if (!order.raw.is_object())
        noMap.emplace(Json::object());
    const Json &given = noMap ? *noMap : order.raw;
    std::optional<Json> withoutImages;
    if (orderHoldsDataImages(given))
        withoutImages = stripOrderImages(given);
    const Json &raw = withoutImages ? *withoutImages : given;
    std::string rawText = dumpText(raw);
    const std::string payloadText = orderCreateText(order, rawText);
    std::string storedText;
    if (!order.queueNo) {
        storedText = std::move(rawText);
    } else if (raw.contains("queueNo")) {
        Json stored = raw;
        stored["queueNo"] = *order.queueNo; // an existing key keeps its place
        storedText = dumpText(stored);
    } else {
        std::string number;
        appendJsonInteger(number, *order.queueNo);
        storedText = textWithLastEntry(std::move(rawText), "queueNo", number);
    }

    Savepoint tx(*_db); // invariant 1
    _db->cached("INSERT INTO orders (id, shop_id, queue_no, date_ms, final_amount, cost,"
                " payment_method, status, order_type, shift_id, raw_json, synced, created_ms)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)")
            .bindAll(order.id, order.shopId, order.queueNo, order.dateMs, order.finalAmount,
                    order.cost, order.paymentMethod, order.status, order.orderType, order.shiftId,
                    storedText, now)
            .run();
    auto &line = _db->cached("INSERT INTO order_items (order_id, line_no, product_id, name, qty,"
                             " price, cost) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < order.items.size(); ++i) {
        const LocalOrderItem &item = order.items[i];
        line.bindAll(
                    order.id, qint64(i), item.productId, item.name, item.qty, item.price, item.cost)
                .run();
    }
    // OutboxStore::enqueue's insert, of the text made above.
    _db->cached("INSERT OR IGNORE INTO outbox (op, ref_id, payload, created_ms) VALUES (?, ?, ?, ?)")
            .bindAll(kOrderCreate, order.id, payloadText, _clock.nowMs())
            .run();
    tx.release();

    fire(QStringLiteral("orders"));
    return order.queueNo;
}

void OrdersStore::replaceOrderLines(const QString &shopId, const QString &orderId,
        const std::vector<LocalOrderItem> &items, double cost)
{
    _db->cached("DELETE FROM order_items WHERE order_id = ?").bindAll(orderId).run();
    auto &insert = _db->cached("INSERT INTO order_items (order_id, line_no, product_id, name, qty,"
                               " price, cost) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < items.size(); ++i) {
        const LocalOrderItem &item = items[i];
        insert.bindAll(orderId, qint64(i), item.productId, item.name, item.qty, item.price,
                      item.cost)
                .run();
    }
    _db->cached("UPDATE orders SET cost = ? WHERE shop_id = ? AND id = ?")
            .bindAll(cost, shopId, orderId)
            .run();
}

void OrdersStore::updateOrderFields(const QString &shopId, const QString &orderId, const Json &fields)
{
    std::optional<std::string> rawText;
    {
        auto &st = _db->cached("SELECT raw_json FROM orders WHERE shop_id = ? AND id = ?");
        ResetOnExit reset(st);
        st.bindAll(shopId, orderId);
        if (st.step())
            rawText = st.isNull(0) ? std::string("{}") : st.textStd(0);
    }
    if (!rawText)
        throw StoreStateError(QStringLiteral("ບໍ່ພົບບິນ ") + orderId);

    const Json before = stripOrderImages(decodeObject(*rawText).value_or(Json::object()));
    Json merged = before;
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            merged[it.key()] = it.value();
    }
    merged = stripOrderImages(merged);

    // Column names come only from kUpdateColumns; every value is bound.
    std::string sql = "UPDATE orders SET raw_json = ?";
    std::vector<const Json *> values;
    std::vector<std::string> columns;
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            for (const ColumnOf &c : kUpdateColumns) {
                if (it.key() != c.key)
                    continue;
                if (std::find(columns.begin(), columns.end(), c.column) == columns.end()) {
                    columns.emplace_back(c.column);
                    values.push_back(&it.value());
                    sql += std::string(", ") + c.column + " = ?";
                }
                break;
            }
        }
    }
    sql += " WHERE shop_id = ? AND id = ?";

    Json payload = {{"shopId", shopId.toStdString()}, {"orderId", orderId.toStdString()}};
    for (const char *key : kUpdatePayloadKeys) {
        const auto found = merged.find(key);
        if (found != merged.end())
            payload[key] = *found;
    }
    // A queue number given after the sale (the kitchen display numbers orders that came
    // without one) travels beside the map, as the sale's own number does, so the server's
    // record and every device that pulls it keep it.
    // The number the update sets (the first of the two keys, as for the column), else the
    // order's own: a later update replaces this waiting job's payload and must not drop it.
    const Json *const sources[] = {&fields, &merged};
    for (const Json *from : sources) {
        if (payload.contains("queueNo") || !from->is_object())
            continue;
        for (const char *key : {"queueNumber", "queueNo"}) {
            const auto found = from->find(key);
            if (found != from->end() && !found->is_null()) {
                payload["queueNo"] = *found;
                break;
            }
        }
    }
    payload["raw"] = merged;

    Savepoint tx(*_db);
    // The base of the change: the order as this device held it before its first update still
    // waiting, so the push lays only what this device changed over the server's newer copy.
    // A waiting update that knew no base (queued before bases were kept) leaves none.
    std::optional<Json> base = before;
    {
        auto &st = _db->cached("SELECT payload FROM outbox WHERE op = 'order_update' AND ref_id = ?");
        ResetOnExit reset(st);
        st.bind(1, orderId);
        if (st.step()) {
            const Json waiting = decodeObject(st.textStd(0)).value_or(Json::object());
            const auto waitingBase = waiting.find("base");
            if (waitingBase != waiting.end() && waitingBase->is_object())
                base = *waitingBase;
            else
                base.reset();
        }
    }
    if (base)
        payload["base"] = *base;
    base::Statement update(_db->handle(), sql.c_str());
    int i = 0;
    update.bind(++i, dumpText(merged));
    for (const Json *v : values)
        bindJson(update, ++i, *v);
    update.bind(i + 1, shopId);
    update.bind(i + 2, orderId);
    update.run();
    upsertJob(QString::fromLatin1(kOrderUpdate), orderId, payload);
    tx.release();

    fire(QStringLiteral("orders"));
}

bool OrdersStore::orderBelongsToOtherShop(const QString &orderId, const QString &shopId)
{
    auto &st = _db->cached("SELECT 1 FROM orders WHERE id = ? AND shop_id <> ?");
    st.bindAll(orderId, shopId);
    const bool other = st.step();
    st.reset();
    return other;
}

void OrdersStore::removeOrderRows(const QString &shopId, const QString &orderId)
{
    // Order ids are unique per shop only: the lines of another shop's order of the same id
    // stay where they are.
    if (orderBelongsToOtherShop(orderId, shopId))
        return;
    _db->cached("DELETE FROM order_items WHERE order_id = ?").bindAll(orderId).run();
    _db->cached("DELETE FROM orders WHERE shop_id = ? AND id = ?").bindAll(shopId, orderId).run();
}

void OrdersStore::deleteOrder(const QString &shopId, const QString &orderId)
{
    Savepoint tx(*_db);
    std::optional<qint64> createSeq;
    bool createTried = false;
    {
        auto &st = _db->cached("SELECT seq, last_error IS NOT NULL FROM outbox"
                               " WHERE op = 'order_create' AND ref_id = ?");
        ResetOnExit reset(st);
        st.bind(1, orderId);
        if (st.step()) {
            createSeq = st.int64(0);
            createTried = st.int64(1) != 0;
        }
    }
    removeOrderRows(shopId, orderId);
    _db->cached("DELETE FROM outbox WHERE op = 'order_update' AND ref_id = ?")
            .bindAll(orderId)
            .run();

    bool queueDelete = true;
    if (createSeq) {
        _db->cached("DELETE FROM outbox WHERE seq = ?").bindAll(*createSeq).run();
        // Invariant 5: a create that is being pushed now, or was tried and may have been
        // applied before its reply was lost, can leave the order on the server; only a
        // create that never left the device is dropped without a trace.
        queueDelete = createTried || _inFlight.count(*createSeq) > 0;
    }
    if (queueDelete) {
        upsertJob(QString::fromLatin1(kOrderDelete), orderId,
                Json{{"shopId", shopId.toStdString()}, {"orderId", orderId.toStdString()}});
    }
    tx.release();

    fire(QStringLiteral("orders"));
}

std::optional<Json> OrdersStore::orderById(const QString &id)
{
    auto &st = _db->cached("SELECT * FROM orders WHERE id = ?");
    ResetOnExit reset(st);
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    return rowJson(st);
}

bool OrdersStore::orderExists(const QString &shopId, const QString &id)
{
    auto &st = _db->cached("SELECT 1 FROM orders WHERE shop_id = ? AND id = ?");
    ResetOnExit reset(st);
    st.bindAll(shopId, id);
    return st.step();
}

qint64 OrdersStore::unsyncedOrders()
{
    // Kept by the orders' triggers (migration 8): one row read, whatever the backlog.
    auto &st = _db->cached("SELECT n FROM store_counts WHERE k = 'unsynced_orders'");
    ResetOnExit reset(st);
    return st.step() ? st.int64(0) : 0;
}

qint64 OrdersStore::nextDailyQueueNo(const QString &shopId, qint64 startMs)
{
    // The highest number of the orders from startMs on, of three parts that cover them: the
    // whole hours from the first that starts at startMs or later (kept by the orders'
    // triggers, migration 10), the orders before that hour, and the orders whose time the
    // hours do not keep. Each part reads an index of its own, so a sale's cost does not grow
    // with the day's sales. The bound end of the orders before the first hour is read as
    // `+?4`: compared bare with the unhourly index's own `date_ms < 0`, it would make SQLite
    // plan the statement again at every run.
    constexpr qint64 hourMs = 3600000;
    const qint64 firstHour = startMs <= 0 ? 0 : startMs / hourMs + (startMs % hourMs != 0);
    auto &st = _db->cached(
            "SELECT MAX(top) FROM ("
            "SELECT MAX(top) AS top FROM order_queue_hours WHERE shop_id = ?1 AND hour >= ?3"
            " UNION ALL SELECT MAX(queue_no) FROM orders"
            " WHERE shop_id = ?1 AND date_ms >= ?2 AND date_ms < +?4 AND queue_no IS NOT NULL"
            " UNION ALL SELECT MAX(queue_no) FROM orders INDEXED BY ix_orders_queue_unhourly"
            " WHERE shop_id = ?1 AND date_ms >= ?2 AND queue_no IS NOT NULL"
            " AND (typeof(date_ms) <> 'integer' OR date_ms < 0))");
    ResetOnExit reset(st);
    st.bindAll(shopId, startMs, firstHour);
    // Past the last hour a 64-bit time holds, the orders before it are all of them.
    if (firstHour > std::numeric_limits<qint64>::max() / hourMs)
        st.bind(4, std::numeric_limits<double>::infinity());
    else
        st.bind(4, firstHour * hourMs);
    if (!st.step() || st.isNull(0))
        return 1;
    return st.int64(0) + 1;
}

std::vector<Json> OrdersStore::pendingOrders(const QString &shopId)
{
    auto &st = _db->cached("SELECT id, queue_no, date_ms, final_amount, status, synced FROM orders"
                           " WHERE shop_id = ? AND status = 'pending' ORDER BY date_ms ASC, id ASC"
                           " LIMIT 300");
    st.bind(1, shopId);
    return allRows(st);
}

namespace {

// True when the row's date_ms is `ms`, as the store compares numbers.
bool rowOfMs(const Json &row, qint64 ms)
{
    const auto d = row.find("date_ms");
    if (d == row.end())
        return false;
    if (d->is_number_integer())
        return d->get<qint64>() == ms;
    return d->is_number_float() && d->get<double>() == double(ms);
}

std::optional<qint64> wholeDateMsOf(const Json &row)
{
    const auto d = row.find("date_ms");
    if (d == row.end() || !d->is_number_integer())
        return std::nullopt;
    return d->get<qint64>();
}

} // namespace

std::vector<Json> OrdersStore::ordersRaw(const QString &shopId, const OrderFilter &filter)
{
    if (!filter.wholeMilliseconds)
        return ordersCut(shopId, filter);
    OrderFilter f = filter;
    f.wholeMilliseconds = false;
    const std::optional<qint64> cursorMs = f.after ? std::optional(f.after->dateMs) : std::nullopt;
    if (f.after) {
        f.dateOps.emplace_back(f.ascending ? QStringLiteral(">=") : QStringLiteral("<="), *cursorMs);
        f.after.reset();
    }
    if (f.limit < 0)
        return ordersCut(shopId, f);
    // `limit` rows past the cursor's millisecond and two more, so that the last millisecond
    // read, which may be cut, can be left out and `limit` whole ones still remain; the
    // cursor's own millisecond, read first, counts as past the cursor only in part.
    const int limit = f.limit;
    f.limit = limit + 2;
    std::vector<Json> rows = ordersCut(shopId, f);
    if (rows.size() < size_t(f.limit))
        return rows; // everything to the end
    const std::optional<qint64> lastMs = wholeDateMsOf(rows.back());
    if (!lastMs)
        return rows; // a date that is no whole number ends no cut inside a millisecond
    const auto atCursor = [&](const Json &row) { return cursorMs && rowOfMs(row, *cursorMs); };
    if (std::count_if(rows.begin(), rows.end(), atCursor) > 1) {
        // Several orders share the cursor's millisecond: that millisecond whole, then
        // `limit` rows past it with their last millisecond whole.
        OrderFilter at = f;
        at.dateOps.emplace_back(QStringLiteral("=="), *cursorMs);
        at.limit = -1;
        rows = ordersCut(shopId, at);
        OrderFilter past = f;
        past.dateOps.emplace_back(f.ascending ? QStringLiteral(">") : QStringLiteral("<"), *cursorMs);
        past.limit = limit;
        std::vector<Json> more = ordersCut(shopId, past);
        const std::optional<qint64> moreMs
                = more.size() == size_t(limit) && limit > 0 ? wholeDateMsOf(more.back()) : std::nullopt;
        if (moreMs) {
            while (!more.empty() && rowOfMs(more.back(), *moreMs))
                more.pop_back();
            OrderFilter whole = f;
            whole.dateOps.emplace_back(QStringLiteral("=="), *moreMs);
            whole.limit = -1;
            for (Json &row : ordersCut(shopId, whole))
                more.push_back(std::move(row));
        }
        for (Json &row : more)
            rows.push_back(std::move(row));
        return rows;
    }
    while (!rows.empty() && rowOfMs(rows.back(), *lastMs))
        rows.pop_back();
    const auto past = std::count_if(rows.begin(), rows.end(), [&](const Json &row) { return !atCursor(row); });
    if (past < limit) {
        // Too few whole milliseconds left: the last one read, whole.
        OrderFilter whole = f;
        whole.dateOps.emplace_back(QStringLiteral("=="), *lastMs);
        whole.limit = -1;
        for (Json &row : ordersCut(shopId, whole))
            rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Json> OrdersStore::ordersCut(const QString &shopId, const OrderFilter &f)
{
    // Operators come only from these fixed texts; every value is bound.
    // With a status and no date bound, the status index finds the few matching orders (the
    // unpaid bills among years of paid ones); left to itself the planner walks the date index
    // for the ORDER BY and reads every order of the shop.
    const bool byStatus = f.status && !f.fromMs && !f.toMs && f.dateOps.empty() && !f.after;
    std::string sql = byStatus ? "SELECT * FROM orders INDEXED BY ix_orders_status WHERE shop_id = ?"
                               : "SELECT * FROM orders WHERE shop_id = ?";
    std::vector<Json> args{Json(shopId.toStdString())};
    auto add = [&](const char *cond, Json v) {
        sql += " AND ";
        sql += cond;
        args.push_back(std::move(v));
    };
    if (f.status)
        add("status = ?", f.status->toStdString());
    if (f.paymentMethod)
        add("payment_method = ?", f.paymentMethod->toStdString());
    if (f.id)
        add("id = ?", f.id->toStdString());
    if (f.shiftId)
        add("shift_id = ?", f.shiftId->toStdString());
    // The date index is bounded by the tightest of the date bounds alone; the bounds
    // themselves are then checked on "+date_ms", which the planner does not take for the
    // index. Left to choose among several bounds it may take a looser one (a page's "after
    // the mark" rather than "after the last page"), and each page then walks every row from
    // there.
    std::optional<qint64> lowest;
    std::optional<qint64> highest;
    auto atLeast = [&](qint64 v) { lowest = lowest ? std::max(*lowest, v) : v; };
    auto atMost = [&](qint64 v) { highest = highest ? std::min(*highest, v) : v; };
    if (f.fromMs)
        atLeast(*f.fromMs);
    if (f.toMs)
        atMost(*f.toMs);
    for (const auto &[op, ms] : f.dateOps) {
        if (op == QLatin1String(">") || op == QLatin1String(">=") || op == QLatin1String("=="))
            atLeast(ms);
        if (op == QLatin1String("<") || op == QLatin1String("<=") || op == QLatin1String("=="))
            atMost(ms);
    }
    if (f.after)
        f.ascending ? atLeast(f.after->dateMs) : atMost(f.after->dateMs);
    if (lowest)
        add("date_ms >= ?", *lowest);
    if (highest)
        add("date_ms <= ?", *highest);
    if (f.fromMs)
        add("+date_ms >= ?", *f.fromMs);
    if (f.toMs)
        add("+date_ms <= ?", *f.toMs);
    for (const auto &[op, ms] : f.dateOps) {
        const char *cond = op == QLatin1String("<") ? "+date_ms < ?"
                : op == QLatin1String("<=")         ? "+date_ms <= ?"
                : op == QLatin1String(">")          ? "+date_ms > ?"
                : op == QLatin1String(">=")         ? "+date_ms >= ?"
                : op == QLatin1String("==")         ? "+date_ms = ?"
                                                    : nullptr;
        if (cond)
            add(cond, ms);
    }
    if (f.after) {
        const char *cond = f.ascending
                ? (f.after->inclusive ? "(+date_ms > ? OR (+date_ms = ? AND id >= ?))"
                                      : "(+date_ms > ? OR (+date_ms = ? AND id > ?))")
                : (f.after->inclusive ? "(+date_ms < ? OR (+date_ms = ? AND id <= ?))"
                                      : "(+date_ms < ? OR (+date_ms = ? AND id < ?))");
        sql += " AND ";
        sql += cond;
        args.emplace_back(f.after->dateMs);
        args.emplace_back(f.after->dateMs);
        args.emplace_back(f.after->id.toStdString());
    }
    sql += f.ascending ? " ORDER BY date_ms ASC, id ASC" : " ORDER BY date_ms DESC, id DESC";
    sql += " LIMIT ?";
    args.emplace_back(qint64(f.limit < 0 ? -1 : f.limit));

    base::Statement st(_db->handle(), sql.c_str());
    for (size_t i = 0; i < args.size(); ++i)
        bindJson(st, int(i) + 1, args[i]);
    return allRows(st);
}

void OrdersStore::forEachOrderInRange(const QString &shopId, qint64 fromMs, qint64 toMs,
        const std::function<void(OrderRangeRow &row)> &visit, const QStringList &skipStatuses)
{
    Json skipped = Json::array();
    for (const QString &s : skipStatuses)
        skipped.push_back(s.toStdString());
    auto &st = _db->cached(
            "SELECT id, date_ms, queue_no, final_amount, status, shift_id, order_type,"
            " payment_method, raw_json FROM orders INDEXED BY ix_orders_shop_date"
            " WHERE shop_id = ? AND date_ms >= ? AND date_ms <= ?"
            " AND status NOT IN (SELECT value FROM json_each(?))"
            " ORDER BY date_ms ASC");
    ResetOnExit reset(st);
    st.bindAll(shopId, fromMs, toMs, QString::fromStdString(skipped.dump()));
    while (st.step()) {
        OrderRangeRow row{columnJson(st, 0), columnJson(st, 1), columnJson(st, 2),
                columnJson(st, 3), columnJson(st, 4), columnJson(st, 5), columnJson(st, 6),
                columnJson(st, 7), std::nullopt};
        const auto kind = st.columnKind(8);
        if (kind == base::Statement::ColumnKind::Text || kind == base::Statement::ColumnKind::Blob)
            row.rawJson = st.textStd(8);
        visit(row);
    }
}

} // namespace local_core
