#include "local_core/store/pulls_store.h"

#include "base/clock.h"
#include "base/json_reader.h"
#include "base/sqlite.h"
#include "local_core/local_product.h"
#include "local_core/savepoint.h"
#include "local_core/sql_values.h"

#include <cmath>
#include <set>

#include <sqlite3.h>

namespace local_core {

namespace {

using base::Json;

std::optional<QString> optTextOf(const Json &map, const char *key)
{
    const Json *v = base::jFind(map, key);
    if (!v)
        return std::nullopt;
    return textOf(*v);
}

QString textOr(const Json &map, const char *key, const QString &def = {})
{
    return optTextOf(map, key).value_or(def);
}

// A number of a server record, or `def` when missing or of another kind: server records are
// read leniently, as the product columns only mirror the payload kept in raw_json.
double numberOr(const Json &map, const char *key, double def = 0)
{
    const Json *v = base::jFind(map, key);
    return v && v->is_number() ? v->get<double>() : def;
}

// The raw JSON of a products row; none when it has none or it does not parse.
std::optional<Json> rawOfRow(const Json &row)
{
    const Json *text = base::jFind(row, "raw_json");
    return text && text->is_string() ? decodeObject(text->get<std::string>()) : std::nullopt;
}

// Whether the product's JSON holds a variant of this label.
bool variantStockIn(const Json &raw, const QString &label)
{
    const Json *list = base::jFind(raw, "variants");
    if (!list || !list->is_array())
        return false;
    for (const Json &v : *list) {
        if (v.is_object()
                && variantLabelOf(base::jAnyText(v, "size"), base::jAnyText(v, "color")) == label)
            return true;
    }
    return false;
}

bool isTrue(const Json &map, const char *key)
{
    const Json *v = base::jFind(map, key);
    return v && v->is_boolean() && v->get<bool>();
}

bool isFalse(const Json &map, const char *key)
{
    const Json *v = base::jFind(map, key);
    return v && v->is_boolean() && !v->get<bool>();
}

// The stock of each variant of a stored product map, by label.
std::map<QString, Json> variantStocksOf(const Json &raw)
{
    std::map<QString, Json> out;
    const auto variants = raw.find("variants");
    if (variants == raw.end() || !variants->is_array())
        return out;
    for (const Json &v : *variants) {
        if (!v.is_object())
            continue;
        const auto stock = v.find("stock");
        out.emplace(variantLabelOf(base::jAnyText(v, "size"), base::jAnyText(v, "color")),
                stock != v.end() && stock->is_number() ? *stock : Json(0));
    }
    return out;
}

} // namespace

Json PullsStore::remoteRaw(const Json &payload)
{
    Json out = Json::object();
    if (!payload.is_object())
        return out;
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        const std::string &k = it.key();
        if (k == "shopId" || k == "orderId" || k == "items" || k == "raw" || k == "cost")
            continue;
        out[k] = it.value();
    }
    const auto raw = payload.find("raw");
    if (raw != payload.end() && raw->is_object()) {
        for (auto it = raw->begin(); it != raw->end(); ++it)
            out[it.key()] = it.value();
    }
    return out;
}

bool PullsStore::applyRemoteOrder(const QString &orderId, const QString &shopId,
        std::optional<qint64> queueNo, qint64 dateMs, const Json &payload)
{
    // Local wins while its change waits. A waiting order_create alone holds nothing the
    // server lacks: the server can only have this order because that create reached it
    // (its reply was lost, or it is completing now), and it will then count as done without
    // writing. Passing the record over would keep another device's change to the order away
    // from this one for good.
    if (hasJob(QStringLiteral("order_update"), orderId)
            || hasJob(QStringLiteral("order_delete"), orderId))
        return false;
    // A pulled order never replaces another shop's order that happens to share its id.
    if (orderBelongsToOtherShop(orderId, shopId))
        return false;

    const Json items = base::jArray(payload, "items");
    for (const Json &line : items) {
        if (!line.is_object())
            throw base::DecodeError(QStringLiteral("ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: items"),
                    QStringLiteral("order %1: a line is not a map").arg(orderId));
    }
    const Json raw = stripOrderImages(remoteRaw(payload));

    Savepoint tx(*_db);
    _db->cached("INSERT INTO orders (id, shop_id, queue_no, date_ms, final_amount, cost,"
                " payment_method, status, order_type, shift_id, raw_json, synced, created_ms)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?) ON CONFLICT(id) DO UPDATE SET"
                " queue_no = excluded.queue_no, date_ms = excluded.date_ms,"
                " final_amount = excluded.final_amount, cost = excluded.cost,"
                " payment_method = excluded.payment_method, status = excluded.status,"
                " order_type = excluded.order_type, shift_id = excluded.shift_id,"
                " raw_json = excluded.raw_json, synced = 1")
            .bindAll(orderId, shopId, queueNo, dateMs, base::jNumber(payload, "finalAmount"),
                    base::jNumber(payload, "cost"), optTextOf(payload, "paymentMethod"),
                    textOr(payload, "status", QStringLiteral("pending")),
                    optTextOf(payload, "orderType"), optTextOf(payload, "shiftId"), dumpText(raw),
                    _clock.nowMs())
            .run();
    _db->cached("DELETE FROM order_items WHERE order_id = ?").bindAll(orderId).run();
    auto &ins = _db->cached("INSERT INTO order_items (order_id, line_no, product_id, name, qty,"
                            " price, cost) VALUES (?, ?, ?, ?, ?, ?, ?)");
    qint64 i = 0;
    for (const Json &line : items) {
        ins.bindAll(orderId, i++, optTextOf(line, "productId"), textOr(line, "name"),
                   base::jNumber(line, "qty"), base::jNumber(line, "price"),
                   base::jNumber(line, "cost"))
                .run();
    }
    tx.release();

    fire(QStringLiteral("orders"));
    return true;
}

bool PullsStore::applyRemoteOrderDelete(const QString &shopId, const QString &orderId)
{
    // As in applyRemoteOrder, a waiting order_create alone does not hold the order back.
    if (hasJob(QStringLiteral("order_update"), orderId)
            || hasJob(QStringLiteral("order_delete"), orderId))
        return false;
    if (orderBelongsToOtherShop(orderId, shopId))
        return false;
    Savepoint tx(*_db);
    removeOrderRows(shopId, orderId);
    tx.release();
    fire(QStringLiteral("orders"));
    return true;
}

void PullsStore::applyRemoteDoc(
        const QString &shopId, const QString &col, const QString &id, const Json &payload)
{
    // Written as it came unless it names an id of its own (a pulled page is not copied).
    std::string text;
    if (!payload.is_object()) {
        text = dumpText(Json::object());
    } else if (payload.contains("id")) {
        Json body = payload;
        body.erase("id");
        text = dumpText(body);
    } else {
        text = dumpText(payload);
    }
    _db->cached("INSERT INTO docs (shop_id, col, id, json, updated_ms, deleted)"
                " VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT(shop_id, col, id) DO UPDATE SET"
                " json = excluded.json, updated_ms = excluded.updated_ms, deleted = 0")
            .bindAll(shopId, col, id, text, _clock.nowMs())
            .run();
    fire(col, {id});
}

void PullsStore::applyRemoteDocDelete(const QString &shopId, const QString &col, const QString &id)
{
    _db->cached("UPDATE docs SET deleted = 1, updated_ms = ? WHERE shop_id = ? AND col = ? AND id "
                "= ?")
            .bindAll(_clock.nowMs(), shopId, col, id)
            .run();
    fire(col, {id});
}

double PullsStore::takeOrphanStock(const QString &shopId, const QString &productId)
{
    std::optional<double> delta;
    {
        auto &st =
                _db->cached("SELECT delta FROM orphan_stock WHERE shop_id = ? AND product_id = ?");
        ResetOnExit reset(st);
        st.bindAll(shopId, productId);
        if (st.step())
            delta = st.real(0);
    }
    if (!delta)
        return 0;
    _db->cached("DELETE FROM orphan_stock WHERE shop_id = ? AND product_id = ?")
            .bindAll(shopId, productId)
            .run();
    return *delta;
}

bool PullsStore::applyRemoteProduct(
        const QString &shopId, const QString &id, const Json &payload, bool mayWait)
{
    if (mayWait && hasPendingDocJob(shopId, QStringLiteral("products"), id))
        return false;
    const std::optional<Json> local = productRow(shopId, id);

    LocalProduct p;
    p.shopId = shopId;
    p.id = id;
    p.name = textOr(payload, "name");
    p.category = textOr(payload, "category");
    p.priceM = numberOr(payload, "priceM");
    p.cost = numberOr(payload, "cost");
    p.lowStock = qint64(numberOr(payload, "lowStockThreshold"));
    p.trackStock = isTrue(payload, "trackStock");
    p.isAvailable = !isFalse(payload, "isAvailable");
    p.isIngredient = isTrue(payload, "isIngredient");
    p.barcode = textOr(payload, "barcode");
    Json raw = payload.is_object() ? payload : Json::object();
    raw.erase("stock");

    Savepoint tx(*_db);
    // The server never overrides the local stock or display order of a product the device
    // has; a product new here starts from the movements that arrived before it. Variants
    // alike: one this device holds keeps its stock, one new here starts from the changes of
    // it that arrived before it (the figure in the document is its writer's, and the
    // writer's changes reach this device as movements of their own).
    std::map<QString, Json> heldVariants;
    if (local) {
        p.stock = numberOr(*local, "stock");
        p.sortOrder = qint64(numberOr(*local, "sort_order"));
        const auto localRaw = local->find("raw_json");
        if (localRaw != local->end() && localRaw->is_string())
            heldVariants = variantStocksOf(
                    decodeObject(localRaw->get<std::string>()).value_or(Json::object()));
    } else {
        p.stock = takeOrphanStock(shopId, id);
        p.sortOrder = qint64(numberOr(payload, "sortOrder"));
    }
    if (const auto variants = raw.find("variants"); variants != raw.end() && variants->is_array()) {
        for (Json &v : *variants) {
            if (!v.is_object())
                continue;
            const QString label =
                    variantLabelOf(base::jAnyText(v, "size"), base::jAnyText(v, "color"));
            const auto held = heldVariants.find(label);
            v["stock"] = held != heldVariants.end()
                    ? held->second
                    : base::jQuantity(takeOrphanStock(shopId, variantStockKey(id, label)));
        }
    }
    p.raw = raw;
    try {
        writeProductRow(p);
    } catch (const base::SqlError &e) {
        // Two devices gave one barcode to two products while offline. Refusing the record
        // would stop every later document, stock movement and order of the pull for good;
        // the product is kept without its barcode column instead (raw_json still holds it),
        // and the barcode keeps finding the product this device already had.
        if (e.code() != SQLITE_CONSTRAINT_UNIQUE || p.barcode.isEmpty())
            throw;
        p.barcode.clear();
        writeProductRow(p);
    }
    tx.release();

    fire(QStringLiteral("products"), {id});
    return true;
}

bool PullsStore::applyRemoteProductDelete(const QString &shopId, const QString &id, bool mayWait)
{
    if (mayWait && hasPendingDocJob(shopId, QStringLiteral("products"), id))
        return false;
    deleteProduct(shopId, id);
    return true;
}

LocalDb::StockPageResult PullsStore::applyRemoteStockPage(
        const QString &shopId, const std::vector<RemoteStockMove> &moves, const QString &cursor)
{
    const QString device = deviceId();
    StockPageResult result;
    QStringList touched;
    Savepoint tx(*_db);
    for (const RemoteStockMove &m : moves) {
        if (!m.onceRef.isEmpty()) {
            // The server holds the once-change under its key: whichever device's it is, this
            // device's was refused or is the one, and nothing more of it can come.
            _db->cached("DELETE FROM meta WHERE k = ?").bind(1, onceStockMetaPrefix(shopId) + m.onceRef).run();
            if (m.device != device) {
                ++result.skipped; // made here too: already in the local stock
                continue;
            }
        }
        if (m.device == device) {
            ++result.skipped; // already in the local stock
            continue;
        }
        if (applyRemoteMove(shopId, m))
            touched << m.product;
        ++result.applied;
    }
    // The position moves in the same transaction as the stock: a page cut off by a crash is
    // read again from the start, never added twice.
    setPullCursorFor(shopId, QStringLiteral("stock"), cursor);
    tx.release();
    if (!touched.isEmpty())
        fire(QStringLiteral("products"), touched);
    return result;
}

QStringList PullsStore::onceStockRefs(const QString &shopId)
{
    // The keys under the prefix, which ends in '/': from it up to the prefix ending in '0'.
    const QString from = onceStockMetaPrefix(shopId);
    const QString to = from.chopped(1) + QLatin1Char('0');
    auto &st = _db->cached("SELECT v FROM meta WHERE k >= ? AND k < ? ORDER BY k");
    ResetOnExit reset(st);
    st.bindAll(from, to);
    QStringList out;
    while (st.step())
        out << st.text(0);
    return out;
}

bool PullsStore::applyRemoteMove(const QString &shopId, const RemoteStockMove &m)
{
    bool applied = false;
    if (m.opening && !m.variant.isEmpty()) {
        // The stock a variant held before its changes travelled as movements: a device that
        // holds the variant holds that stock already; one that does not starts from it.
        const std::optional<Json> row = productRow(shopId, m.product);
        const std::optional<Json> raw = row ? rawOfRow(*row) : std::nullopt;
        if (raw && variantStockIn(*raw, m.variant))
            return false;
    } else if (m.variant.isEmpty()) {
        _db->cached("UPDATE products SET stock = stock + ? WHERE shop_id = ? AND id = ?")
                .bindAll(m.delta, shopId, m.product)
                .run();
        applied = _db->changes() > 0;
    } else {
        applied = addVariantStock(shopId, m.product, m.variant, m.delta);
    }
    if (!applied) {
        // Kept for the product or variant until it arrives.
        _db->cached("INSERT INTO orphan_stock (shop_id, product_id, delta) VALUES (?, ?, ?)"
                    " ON CONFLICT(shop_id, product_id) DO UPDATE SET"
                    " delta = delta + excluded.delta")
                .bindAll(shopId,
                        m.variant.isEmpty() ? m.product : variantStockKey(m.product, m.variant),
                        m.delta)
                .run();
    }
    return applied;
}

std::map<QString, double> PullsStore::pendingStockDeltas(const QString &shopId, const HeldMove &held)
{
    return pendingDeltas(shopId, held, false);
}

std::map<QString, double> PullsStore::pendingVariantDeltas(
        const QString &shopId, const HeldMove &held)
{
    return pendingDeltas(shopId, held, true);
}

std::map<QString, double> PullsStore::pendingDeltas(const QString &shopId,
        const HeldMove &held, bool ofVariants, std::map<QString, double> *openings)
{
    std::map<QString, double> out;
    auto &st = _db->cached(
            "SELECT payload, ref_id FROM outbox WHERE op = 'stock_delta' ORDER BY seq");
    ResetOnExit reset(st);
    const std::string shop = shopId.toStdString();
    while (st.step()) {
        const std::optional<Json> p = decodeObject(st.textStd(0));
        if (!p)
            continue;
        const auto s = p->find("shopId");
        if (s == p->end() || !s->is_string() || s->get_ref<const std::string &>() != shop)
            continue;
        if (held && held(textOr(*p, "device"), st.text(1)))
            continue;
        const QString variant = textOr(*p, "variant");
        if (variant.isEmpty() == ofVariants)
            continue;
        const QString product = textOr(*p, "productId");
        const QString ref = st.text(1);
        std::map<QString, double> &into =
                openings && isVariantOpeningRef(ref) ? *openings : out;
        into[ofVariants ? variantStockKey(product, variant) : product] += numberOr(*p, "delta");
    }
    return out;
}

std::vector<Json> PullsStore::applyStockReconcile(const QString &shopId,
        const std::map<QString, double> &totals, const std::optional<QString> &cursor,
        const HeldMove &held, const std::optional<LocalDb::VariantCount> &variants)
{
    const std::map<QString, double> pending = pendingStockDeltas(shopId, held);
    // A variant's opening still queued counts only while the server holds none: once another
    // device's is there, the server refuses this one as its duplicate.
    std::map<QString, double> pendingOpenings;
    const std::map<QString, double> pendingVariants = variants
            ? pendingDeltas(shopId, held, true, &pendingOpenings)
            : std::map<QString, double>();
    auto valueIn = [](const std::map<QString, double> &m, const QString &k) {
        const auto it = m.find(k);
        return it == m.end() ? 0.0 : it->second;
    };

    struct Row
    {
        QString id, name;
        Json stock;
        std::optional<Json> raw;
    };
    std::vector<Row> rows;
    {
        // Only a product with variants is decoded (for them, below), and JSON SQLite cannot
        // read, which the decoder judges: a large catalogue decoded whole would hold the
        // event loop for a long while.
        auto &st = _db->cached("SELECT id, name, stock,"
                               " CASE WHEN ?2 AND instr(raw_json, '\"variants\"') > 0"
                               " AND (NOT json_valid(raw_json)"
                               " OR json_array_length(raw_json, '$.variants') > 0)"
                               " THEN raw_json END FROM products WHERE shop_id = ?1");
        ResetOnExit reset(st);
        st.bindAll(shopId, variants.has_value());
        while (st.step()) {
            rows.push_back({st.text(0), st.text(1), columnJson(st, 2),
                    st.isNull(3) ? std::nullopt : decodeObject(st.textStd(3))});
        }
    }

    std::vector<Json> changes;
    Json backupItems = Json::array();
    std::set<QString> known;
    Savepoint tx(*_db);
    for (const Row &r : rows) {
        known.insert(r.id);
        // Exact, fraction included: rounding would take a recipe's 0.25 off for good.
        const double target = valueIn(totals, r.id) + valueIn(pending, r.id);
        const double before = r.stock.is_number() ? r.stock.get<double>() : 0.0;
        if (std::abs(before - target) < 1e-9)
            continue;
        _db->cached("UPDATE products SET stock = ? WHERE shop_id = ? AND id = ?")
                .bindAll(target, shopId, r.id)
                .run();
        const Json beforeJson = r.stock.is_number() ? r.stock : Json(0);
        changes.push_back({{"id", r.id.toStdString()}, {"name", r.name.toStdString()},
                {"before", beforeJson}, {"after", base::jQuantity(target)}});
        backupItems.push_back(
                {{"id", r.id.toStdString()}, {"before", beforeJson}, {"after", base::jQuantity(target)}});
    }
    // Orphans are rebuilt from the full count, replacing what pulls collected; those of
    // variants below, when the count has them.
    _db->cached("DELETE FROM orphan_stock WHERE shop_id = ? AND instr(product_id, char(31)) = 0")
            .bindAll(shopId)
            .run();
    for (const auto &[product, total] : totals) {
        if (known.count(product) || total == 0)
            continue;
        _db->cached("INSERT INTO orphan_stock (shop_id, product_id, delta) VALUES (?, ?, ?)")
                .bindAll(shopId, product, total)
                .run();
    }
    if (variants) {
        const QString openedKey = variantOpeningsMetaKey(shopId);
        const bool opening = getMeta(openedKey).value_or(QString()).isEmpty();
        std::set<QString> held;
        for (const Row &r : rows) {
            const Json *list = r.raw ? base::jFind(*r.raw, "variants") : nullptr;
            if (!list || !list->is_array())
                continue;
            for (const Json &v : *list) {
                if (!v.is_object())
                    continue;
                const QString label =
                        variantLabelOf(base::jAnyText(v, "size"), base::jAnyText(v, "color"));
                const QString key = variantStockKey(r.id, label);
                if (!held.insert(key).second)
                    continue; // two variants of one label share one stock
                const double before = numberOr(v, "stock");
                double target = valueIn(variants->totals, key) + valueIn(pendingVariants, key)
                        + (variants->opened.count(key) ? 0.0 : valueIn(pendingOpenings, key));
                const QString openingRef = variantOpeningRef(shopId, r.id, label);
                if (opening && !variants->opened.count(key)
                        && !hasJob(QStringLiteral("stock_delta"), openingRef)) {
                    // What the server lacks of the variant (its stock from before its changes
                    // moved as movements) is put on it once; the variant keeps its stock and
                    // takes the changes the pull has not reached.
                    const double seen = before + valueIn(variants->unseen, key);
                    if (std::abs(seen - target) >= 1e-9) {
                        enqueue(QStringLiteral("stock_delta"), openingRef,
                                Json{{"shopId", shopId.toStdString()},
                                        {"productId", r.id.toStdString()},
                                        {"delta", base::jReal(seen - target)},
                                        {"device", deviceId().toStdString()},
                                        {"variant", label.toStdString()}});
                        target = seen;
                    }
                }
                if (std::abs(before - target) < 1e-9)
                    continue;
                addVariantStock(shopId, r.id, label, target - before);
                const Json item{{"id", r.id.toStdString()}, {"variant", label.toStdString()},
                        {"before", base::jQuantity(before)}, {"after", base::jQuantity(target)}};
                Json change = item;
                change["name"] = (r.name + QStringLiteral(" (") + label + QLatin1Char(')'))
                                         .toStdString();
                changes.push_back(std::move(change));
                backupItems.push_back(item);
            }
        }
        // Variants' orphans are rebuilt from the count too.
        _db->cached("DELETE FROM orphan_stock WHERE shop_id = ?"
                    " AND instr(product_id, char(31)) > 0")
                .bindAll(shopId)
                .run();
        for (const auto &[key, total] : variants->totals) {
            if (held.count(key) || total == 0)
                continue;
            _db->cached("INSERT INTO orphan_stock (shop_id, product_id, delta) VALUES (?, ?, ?)")
                    .bindAll(shopId, key, total)
                    .run();
        }
        if (opening)
            setMeta(openedKey, QString::number(_clock.nowMs()));
    }
    // The next pull goes on after the last movement counted instead of adding it again.
    if (cursor) {
        setPullCursorFor(shopId, QStringLiteral("stock"), *cursor);
        // A once-change no longer queued is on the server, its own or another device's, and
        // counted: no pull will bring it.
        const QString prefix = onceStockMetaPrefix(shopId);
        _db->cached("DELETE FROM meta WHERE k >= ? AND k < ?"
                    " AND v NOT IN (SELECT ref_id FROM outbox WHERE op = 'stock_delta')")
                .bindAll(prefix, prefix.chopped(1) + QLatin1Char('0'))
                .run();
    }
    if (!changes.empty()) {
        setMeta(QStringLiteral("stock_reconcile_backup_") + shopId,
                QString::fromStdString(
                        dumpText(Json{{"ms", _clock.nowMs()}, {"items", backupItems}})));
    }
    tx.release();

    if (!changes.empty()) {
        QStringList ids;
        for (const Json &c : changes)
            ids << textOr(c, "id");
        fire(QStringLiteral("products"), ids);
    }
    return changes;
}

std::optional<QString> PullsStore::pullCursor(const QString &shopId)
{
    return getMeta(QStringLiteral("pull_cursor_") + shopId);
}

void PullsStore::setPullCursor(const QString &shopId, const QString &cursor)
{
    setMeta(QStringLiteral("pull_cursor_") + shopId, cursor);
}

std::optional<QString> PullsStore::pullCursorFor(const QString &shopId, const QString &kind)
{
    return getMeta(QStringLiteral("pull_") + kind + QLatin1Char('_') + shopId);
}

void PullsStore::setPullCursorFor(const QString &shopId, const QString &kind, const QString &cursor)
{
    setMeta(QStringLiteral("pull_") + kind + QLatin1Char('_') + shopId, cursor);
}

void PullsStore::quarantineRecord(const QString &shopId, const QString &stream,
        const QString &recordId, const Json &record, const QString &reason)
{
    _db->cached("INSERT INTO pull_quarantine (shop_id, stream, record_id, record_json, reason,"
                " held_ms) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(shop_id, stream, record_id)"
                " DO UPDATE SET record_json = excluded.record_json, reason = excluded.reason,"
                " held_ms = excluded.held_ms")
            .bindAll(shopId, stream, recordId, dumpText(record), reason, _clock.nowMs())
            .run();
}

void PullsStore::clearQuarantined(const QString &shopId, const QString &stream, const QString &recordId)
{
    _db->cached("DELETE FROM pull_quarantine WHERE shop_id = ? AND stream = ? AND record_id = ?")
            .bindAll(shopId, stream, recordId)
            .run();
}

std::vector<LocalDb::QuarantinedRecord> PullsStore::quarantined(const QString &shopId)
{
    std::vector<LocalDb::QuarantinedRecord> out;
    auto &st = _db->cached("SELECT stream, record_id, reason, record_json, held_ms"
                           " FROM pull_quarantine WHERE shop_id = ? ORDER BY held_ms, stream, record_id");
    ResetOnExit reset(st);
    st.bind(1, shopId);
    while (st.step()) {
        LocalDb::QuarantinedRecord r;
        r.stream = st.text(0);
        r.recordId = st.text(1);
        r.reason = st.text(2);
        r.record = decodeObject(st.textStd(3)).value_or(Json::object());
        r.heldMs = st.int64(4);
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace local_core
