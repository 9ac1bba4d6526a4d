// Orders of the store: saving sales, updates and deletes, the order queries and reports.

#include "base/clock.h"
#include "base/sqlite.h"
#include "local_core/local_db.h"
#include "local_core/savepoint.h"
#include "local_core/sql_values.h"
#include "local_core/store_state_error.h"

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

Json optText(const std::optional<QString> &v)
{
    return v ? Json(v->toStdString()) : Json();
}

Json optInt(const std::optional<qint64> &v)
{
    return v ? Json(*v) : Json();
}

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

// The cashier key of an order row, read from its raw JSON; an undecodable raw_json reads as
// an empty map (the order then counts under the empty name) instead of failing the report.
#define VX_RAW(path)                                                                               \
  "(CASE WHEN json_valid(o.raw_json) THEN json_extract(o.raw_json, '" path "') END)"
#define VX_CASHIER_KEY                                                                             \
  "(CASE WHEN COALESCE(" VX_RAW("$.cashierId") ", '') != '' THEN 'id:' || " VX_RAW(                \
          "$.cashierId") " ELSE 'name:' || COALESCE(" VX_RAW("$.cashierName") ", '') END)"

std::vector<Json> allRows(base::Statement &st)
{
    std::vector<Json> rows;
    ResetOnExit reset(st);
    while (st.step())
        rows.push_back(rowJson(st));
    return rows;
}

} // namespace

Json LocalDb::stripOrderImages(const Json &order)
{
    if (!order.is_object())
        return order;
    const auto items = order.find("items");
    if (items == order.end() || !items->is_array() || !hasDataImage(*items))
        return order;
    Json copy = order;
    copy["items"] = stripped(*items);
    return copy;
}

std::optional<qint64> LocalDb::saveSale(const LocalOrder &order)
{
    const qint64 now = _clock.nowMs();
    const Json raw = stripOrderImages(order.raw.is_object() ? order.raw : Json::object());
    Json stored = raw;
    if (order.queueNo)
        stored["queueNo"] = *order.queueNo; // an existing key keeps its place

    Json items = Json::array();
    for (const LocalOrderItem &item : order.items) {
        items.push_back({{"productId", optText(item.productId)}, {"name", item.name.toStdString()},
                {"qty", base::jReal(item.qty)}, {"price", base::jReal(item.price)},
                {"cost", base::jReal(item.cost)}});
    }
    const Json payload = {{"shopId", order.shopId.toStdString()},
            {"orderId", order.id.toStdString()}, {"queueNo", optInt(order.queueNo)},
            {"dateMs", order.dateMs}, {"finalAmount", base::jReal(order.finalAmount)},
            {"cost", base::jReal(order.cost)}, {"paymentMethod", optText(order.paymentMethod)},
            {"status", order.status.toStdString()}, {"orderType", optText(order.orderType)},
            {"shiftId", optText(order.shiftId)}, {"items", items}, {"raw", raw}};

    Savepoint tx(*_db); // invariant 1
    _db->cached("INSERT INTO orders (id, shop_id, queue_no, date_ms, final_amount, cost,"
                " payment_method, status, order_type, shift_id, raw_json, synced, created_ms)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)")
            .bindAll(order.id, order.shopId, order.queueNo, order.dateMs, order.finalAmount,
                    order.cost, order.paymentMethod, order.status, order.orderType, order.shiftId,
                    dumpText(stored), now)
            .run();
    auto &line = _db->cached("INSERT INTO order_items (order_id, line_no, product_id, name, qty,"
                             " price, cost) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < order.items.size(); ++i) {
        const LocalOrderItem &item = order.items[i];
        line.bindAll(
                    order.id, qint64(i), item.productId, item.name, item.qty, item.price, item.cost)
                .run();
    }
    enqueue(QString::fromLatin1(kOrderCreate), order.id, payload);
    tx.release();

    fire(QStringLiteral("orders"));
    return order.queueNo;
}

void LocalDb::updateOrderFields(const QString &shopId, const QString &orderId, const Json &fields)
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

    Json merged = decodeObject(*rawText).value_or(Json::object());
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

bool LocalDb::orderBelongsToOtherShop(const QString &orderId, const QString &shopId)
{
    auto &st = _db->cached("SELECT 1 FROM orders WHERE id = ? AND shop_id <> ?");
    st.bindAll(orderId, shopId);
    const bool other = st.step();
    st.reset();
    return other;
}

void LocalDb::removeOrderRows(const QString &shopId, const QString &orderId)
{
    // Order ids are unique per shop only: the lines of another shop's order of the same id
    // stay where they are.
    if (orderBelongsToOtherShop(orderId, shopId))
        return;
    _db->cached("DELETE FROM order_items WHERE order_id = ?").bindAll(orderId).run();
    _db->cached("DELETE FROM orders WHERE shop_id = ? AND id = ?").bindAll(shopId, orderId).run();
}

void LocalDb::deleteOrder(const QString &shopId, const QString &orderId)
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

std::optional<Json> LocalDb::orderById(const QString &id)
{
    auto &st = _db->cached("SELECT * FROM orders WHERE id = ?");
    ResetOnExit reset(st);
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    return rowJson(st);
}

bool LocalDb::orderExists(const QString &shopId, const QString &id)
{
    auto &st = _db->cached("SELECT 1 FROM orders WHERE shop_id = ? AND id = ?");
    ResetOnExit reset(st);
    st.bindAll(shopId, id);
    return st.step();
}

qint64 LocalDb::unsyncedOrders()
{
    auto &st = _db->cached("SELECT COUNT(*) FROM orders WHERE synced = 0");
    ResetOnExit reset(st);
    st.step();
    return st.int64(0);
}

qint64 LocalDb::nextDailyQueueNo(const QString &shopId, qint64 startMs)
{
    auto &st = _db->cached("SELECT MAX(queue_no) FROM orders"
                           " WHERE shop_id = ? AND date_ms >= ? AND queue_no IS NOT NULL");
    ResetOnExit reset(st);
    st.bindAll(shopId, startMs);
    if (!st.step() || st.isNull(0))
        return 1;
    return st.int64(0) + 1;
}

std::vector<Json> LocalDb::pendingOrders(const QString &shopId)
{
    auto &st = _db->cached("SELECT id, queue_no, date_ms, final_amount, status, synced FROM orders"
                           " WHERE shop_id = ? AND status = 'pending' ORDER BY date_ms ASC, id ASC"
                           " LIMIT 300");
    st.bind(1, shopId);
    return allRows(st);
}

std::vector<Json> LocalDb::ordersRaw(const QString &shopId, const OrderFilter &f)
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
    if (f.fromMs)
        add("date_ms >= ?", *f.fromMs);
    if (f.toMs)
        add("date_ms <= ?", *f.toMs);
    for (const auto &[op, ms] : f.dateOps) {
        const char *cond = op == QLatin1String("<") ? "date_ms < ?"
                : op == QLatin1String("<=")         ? "date_ms <= ?"
                : op == QLatin1String(">")          ? "date_ms > ?"
                : op == QLatin1String(">=")         ? "date_ms >= ?"
                : op == QLatin1String("==")         ? "date_ms = ?"
                                                    : nullptr;
        if (cond)
            add(cond, ms);
    }
    if (f.after) {
        const char *cond = f.ascending
                ? (f.after->inclusive ? "(date_ms > ? OR (date_ms = ? AND id >= ?))"
                                      : "(date_ms > ? OR (date_ms = ? AND id > ?))")
                : (f.after->inclusive ? "(date_ms < ? OR (date_ms = ? AND id <= ?))"
                                      : "(date_ms < ? OR (date_ms = ? AND id < ?))");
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

Json LocalDb::summary(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    auto &st = _db->cached("SELECT COUNT(*) FILTER (WHERE status != 'voided'),"
                           " COALESCE(SUM(final_amount) FILTER (WHERE status != 'voided'), 0),"
                           " COALESCE(SUM(cost) FILTER (WHERE status != 'voided'), 0),"
                           " COUNT(*) FILTER (WHERE status = 'voided'),"
                           " COUNT(*) FILTER (WHERE synced = 0)"
                           " FROM orders WHERE shop_id = ? AND date_ms >= ? AND date_ms <= ?");
    ResetOnExit reset(st);
    st.bindAll(shopId, fromMs, toMs);
    st.step();
    const qint64 bills = st.int64(0);
    const double sales = st.real(1);
    const double cost = st.real(2);
    return Json{{"bills", bills}, {"sales", base::jReal(sales)}, {"cost", base::jReal(cost)},
            {"voided", st.int64(3)}, {"unsynced", st.int64(4)},
            {"profit", base::jReal(sales - cost)},
            {"avgBill", base::jReal(bills > 0 ? sales / double(bills) : 0.0)}};
}

std::vector<Json> LocalDb::salesByCashier(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    auto &st =
            _db->cached("SELECT cashier,"
                        " COUNT(*) FILTER (WHERE status != 'voided'),"
                        " COALESCE(SUM(final_amount) FILTER (WHERE status != 'voided'), 0),"
                        " COALESCE(SUM(CAST(COALESCE(discount, 0) AS REAL)) FILTER (WHERE status "
                        "!= 'voided'), 0),"
                        " COUNT(*) FILTER (WHERE status = 'voided'),"
                        " COALESCE(SUM(final_amount) FILTER (WHERE status = 'voided'), 0)"
                        " FROM (SELECT " VX_CASHIER_KEY " AS cashier, o.status AS status,"
                        "       o.final_amount AS final_amount, " VX_RAW(
                                "$.discount") " AS discount"
                                              "       FROM orders o WHERE o.shop_id = ? AND "
                                              "o.date_ms >= ? AND o.date_ms <= ?"
                                              "       AND o.status NOT IN ('pending', 'awaiting'))"
                                              " GROUP BY cashier ORDER BY 3 DESC, 2 DESC");
    struct Group
    {
        QString cashier;
        qint64 bills;
        double sales, discount;
        qint64 voided;
        double voidedAmount;
    };
    std::vector<Group> groups;
    {
        ResetOnExit reset(st);
        st.bindAll(shopId, fromMs, toMs);
        while (st.step())
            groups.push_back(
                    {st.text(0), st.int64(1), st.real(2), st.real(3), st.int64(4), st.real(5)});
    }

    // The name shown is the one of the cashier's newest order in the whole shop, so a renamed
    // cashier shows the current name over old periods too. One walk down the shop's orders,
    // newest first, finds the names of all groups and stops as soon as it has them.
    std::map<QString, QString> names;
    for (const Group &g : groups)
        names.emplace(g.cashier, QString());
    size_t missing = names.size();
    if (missing > 0) {
        auto &walk = _db->cached("SELECT " VX_CASHIER_KEY ", COALESCE(" VX_RAW(
                "$.cashierName") ", '')"
                                 " FROM orders o WHERE o.shop_id = ? ORDER BY o.date_ms DESC");
        ResetOnExit reset(walk);
        walk.bind(1, shopId);
        std::set<QString> found;
        while (missing > 0 && walk.step()) {
            const QString key = walk.text(0);
            const auto it = names.find(key);
            if (it == names.end() || !found.insert(key).second)
                continue;
            it->second = textOf(columnJson(walk, 1));
            --missing;
        }
    }

    std::vector<Json> out;
    for (const Group &g : groups) {
        out.push_back({{"cashier", g.cashier.toStdString()},
                {"name", names[g.cashier].toStdString()}, {"bills", g.bills},
                {"sales", base::jReal(g.sales)}, {"discount", base::jReal(g.discount)},
                {"voided", g.voided}, {"voidedAmount", base::jReal(g.voidedAmount)},
                {"avgBill", base::jReal(g.bills > 0 ? g.sales / double(g.bills) : 0.0)}});
    }
    return out;
}

std::vector<Json> LocalDb::itemsByCashier(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    // The cashier key is read from each order's JSON once, not once per line.
    auto &st = _db->cached(
            "WITH sold AS MATERIALIZED (SELECT o.id AS id, " VX_CASHIER_KEY " AS cashier"
            "  FROM orders o WHERE o.shop_id = ? AND o.date_ms >= ? AND o.date_ms <= ?"
            "  AND o.status NOT IN ('voided', 'pending', 'awaiting'))"
            " SELECT sold.cashier, i.name, SUM(i.qty), SUM(i.qty * i.price)"
            " FROM sold JOIN order_items i ON i.order_id = sold.id"
            " GROUP BY sold.cashier, i.name ORDER BY sold.cashier ASC, 3 DESC, 4 DESC, i.name ASC");
    ResetOnExit reset(st);
    st.bindAll(shopId, fromMs, toMs);
    std::vector<Json> out;
    while (st.step()) {
        out.push_back({{"cashier", st.textStd(0)}, {"name", st.textStd(1)},
                {"qty", base::jReal(st.real(2))}, {"revenue", base::jReal(st.real(3))}});
    }
    return out;
}

std::vector<Json> LocalDb::orderProductValues(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    // The lines of one order arrive together, so they are summed per product here instead
    // of in a GROUP BY, which would sort every line of the period in a temporary tree.
    auto &st =
            _db->cached("SELECT o.id, o.final_amount, COALESCE(i.product_id, ''), i.qty * i.price"
                        " FROM orders o LEFT JOIN order_items i ON i.order_id = o.id"
                        " WHERE o.shop_id = ? AND o.date_ms >= ? AND o.date_ms <= ?"
                        " AND o.status NOT IN ('voided', 'pending', 'awaiting')");
    ResetOnExit reset(st);
    st.bindAll(shopId, fromMs, toMs);
    std::vector<Json> out;
    std::string current;
    size_t first = 0; // index in `out` of the current order's first row
    while (st.step()) {
        std::string id = st.textStd(0);
        if (id != current || out.empty()) {
            current = std::move(id);
            first = out.size();
        }
        const std::string product = st.textStd(2);
        const double value = st.isNull(3) ? 0.0 : st.real(3);
        auto row = std::find_if(out.begin() + qsizetype(first), out.end(),
                [&](const Json &r) { return r["product_id"] == product; });
        if (row == out.end()) {
            out.push_back({{"order_id", current}, {"final_amount", base::jReal(st.real(1))},
                    {"product_id", product}, {"value", base::jReal(value)}});
        } else {
            (*row)["value"] = base::jReal((*row)["value"].get<double>() + value);
        }
    }
    return out;
}

} // namespace local_core
