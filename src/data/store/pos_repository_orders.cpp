// Orders of a repository: saving sales, order updates and deletes, order reads and queue
// numbers. The report queries are in data/store/repository_reports.h.

#include "base/clock.h"
#include "base/json_parse.h"
#include "base/log.h"
#include "core/common/date_time.h"
#include "core/common/field_reader.h"
#include "core/docstore/backend/fs_values.h"
#include "core/money/cost_sum.h"
#include "data/audit/audit_log.h"
#include "data/store/order_id_taken_error.h"
#include "data/store/repository_orders.h"
#include "local_core/local_db.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <set>

namespace data {

namespace {

using base::Json;
using core::FieldReader;

[[noreturn]] void wrongKind(const char *key, const char *expected)
{
    throw base::DecodeError(QStringLiteral("ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: ") + QString::fromLatin1(key),
            QStringLiteral("order map: %1 is not %2")
                    .arg(QString::fromLatin1(key), QString::fromLatin1(expected)));
}

// The value under `key`, or nullptr when it is missing or null.
const Json *present(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<double> number(const Json &map, const char *key)
{
    const Json *v = present(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongKind(key, "a number");
    return v->get<double>();
}

std::optional<QString> text(const Json &map, const char *key)
{
    const Json *v = present(map, key);
    return v ? std::optional<QString>(FieldReader::textOf(*v)) : std::nullopt;
}

// A real truncated to a 64-bit integer; none when it has no such value.
std::optional<qint64> truncated(double v)
{
    if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18)
        return std::nullopt;
    return qint64(std::trunc(v));
}

// Epoch milliseconds of any form a sale time arrives in: a number, a stored timestamp
// {"__ts": ms}, or ISO 8601 text (local time without a zone). None when it cannot be read.
std::optional<qint64> msOf(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number())
        return truncated(value->get<double>());
    if (value->is_object()) {
        const auto ts = value->find("__ts");
        if (ts != value->end() && ts->is_number())
            return truncated(ts->get<double>());
    }
    const QString textForm = FieldReader::textOf(*value);
    const std::optional<core::DateTime> parsed = core::DateTime::parseIso(textForm.trimmed());
    if (!parsed)
        return std::nullopt;
    return parsed->toMs();
}

// The lines of an order map as the store keeps them, and the cost of the goods. Elements of
// `items` that are not maps are skipped; wrong kinds inside a map line are refused.
// The cost is each line's unit cost (a rate, which may hold a fraction) times its pieces,
// added unrounded (core::CostSum): the number the orders' cost column and the order sent to
// the server have always held. Money is made where it is read: the day's rollup and the sales
// workbook work from the lines and round each line's cost once (core::UnitCost::of), never
// from this sum.
struct Lines
{
    std::vector<local_core::LocalOrderItem> items;
    core::CostSum cost;
};

Lines linesOf(const Json &itemsValue)
{
    Lines out;
    if (itemsValue.is_null())
        return out;
    if (!itemsValue.is_array())
        wrongKind("items", "a list");
    for (const Json &line : itemsValue) {
        if (!line.is_object())
            continue;
        const Json *productValue = present(line, "product");
        if (productValue && !productValue->is_object())
            wrongKind("product", "a map");
        const Json product = productValue ? *productValue : Json::object();

        local_core::LocalOrderItem item;
        item.productId = text(product, "id");
        item.name = text(product, "name").value_or(QString());
        item.qty = number(line, "quantity").value_or(1.0);
        // The stored numbers as they are: the line's price a piece is a rate.
        item.price = item.qty == 0 ? 0.0 : number(line, "totalPrice").value_or(0.0) / item.qty;
        item.cost = number(product, "cost").value_or(0.0) * number(line, "unitQty").value_or(1.0);
        out.cost.add(core::UnitCost(item.cost), item.qty);
        out.items.push_back(std::move(item));
    }
    return out;
}

// The keys of an order map that land in typed columns, checked before anything is written
// so that a wrong kind never reaches the store half-way.
void checkColumnKinds(const Json &map)
{
    number(map, "queueNumber");
    number(map, "finalAmount");
}

// The keys orderDocFrom and orderDocOf lay over a stored order.
constexpr std::size_t kOverlaidKeys = 9;

// The stored text of an order read with the bounded reader's default limits (none when it is
// not JSON, nests deeper or holds an object of more keys), with room left for the columns
// laid over it.
std::optional<Json> parseStoredOrder(const std::string &text)
{
    return base::tryParseBoundedJson(text, {}, nullptr, kOverlaidKeys);
}

// The order map of an orders row: its stored JSON (`rawText`, none when the column holds no
// text) with the columns laid over it.
Json orderDocFrom(const std::string *rawText, local_core::OrderRangeRow columns)
{
    std::optional<Json> decoded;
    bool mayHoldTimes = false;
    if (rawText) {
        decoded = parseStoredOrder(*rawText);
        // Only a map keyed "__ts" decodes to something else, and such a key is written out
        // or escaped in the text; any other map is its own decoded form.
        mayHoldTimes = rawText->find("__ts") != std::string::npos
                || rawText->find("\\u") != std::string::npos;
    } else {
        decoded = Json::object();
    }
    Json out = !decoded || !decoded->is_object() ? Json::object()
            : mayHoldTimes                       ? core::decodeFsMap(*decoded)
                                                 : std::move(*decoded);

    auto columnOrStored = [&](Json c, const char *key) {
        if (!c.is_null())
            return c;
        const Json *stored = present(out, key);
        return stored ? *stored : Json("");
    };
    out["id"] = std::move(columns.id);
    out["dateMs"] = std::move(columns.dateMs);
    out["queueNumber"] = std::move(columns.queueNo);
    out["finalAmount"] = std::move(columns.finalAmount);
    out["status"] = std::move(columns.status);
    out["shiftId"] = columnOrStored(std::move(columns.shiftId), "shiftId");
    out["orderType"] = columnOrStored(std::move(columns.orderType), "orderType");
    out["paymentMethod"] = columnOrStored(std::move(columns.paymentMethod), "paymentMethod");
    return out;
}

Json orderDocOf(const Json &row)
{
    auto column = [&](const char *name) {
        const auto it = row.find(name);
        return it == row.end() ? Json() : *it;
    };
    const Json *rawText = present(row, "raw_json");
    local_core::OrderRangeRow columns{column("id"), column("date_ms"), column("queue_no"),
            column("final_amount"), column("status"), column("shift_id"), column("order_type"),
            column("payment_method"), std::nullopt};
    Json out = orderDocFrom(rawText && rawText->is_string()
                    ? &rawText->get_ref<const std::string &>()
                    : nullptr,
            std::move(columns));
    out["synced"] = column("synced");
    return out;
}

QString shopOf(const Json &row)
{
    const auto it = row.find("shop_id");
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                              : QString();
}

[[noreturn]] void throwTaken(const QString &orderId, const QString &shopId)
{
    throw OrderIdTakenError(QStringLiteral("ເລກບິນ %1 ມີຢູ່ແລ້ວໃນຮ້ານອື່ນ").arg(orderId),
            QStringLiteral("order %1 belongs to another shop than %2").arg(orderId, shopId));
}

Json linesJson(const std::vector<local_core::LocalOrderItem> &items)
{
    Json out = Json::array();
    for (const local_core::LocalOrderItem &item : items) {
        out.push_back({{"productId", item.productId ? Json(base::toStd(*item.productId)) : Json()},
                {"name", base::toStd(item.name)}, {"qty", base::jReal(item.qty)},
                {"price", base::jReal(item.price)}, {"cost", base::jReal(item.cost)}});
    }
    return out;
}

} // namespace

void RepositoryOrders::saveOrderMap(const Json &order)
{
    writeOrderMap(order, std::nullopt);
}

void RepositoryOrders::writeOrderMap(const Json &order, const std::optional<QString> &absentId)
{
    if (!order.is_object())
        wrongKind("order", "a map");
    // The one copy of the map: a new sale's row is this copy with its id and time.
    Json enc = core::encodeFsMap(order);

    const std::optional<QString> givenId = text(enc, "id");
    // An empty id cannot be addressed (a document path needs a segment) and the next bill
    // without one would collide with it, so it counts as no id.
    const QString id = givenId && !givenId->isEmpty() ? *givenId : newId();
    std::optional<qint64> ms = msOf(present(order, "dateMs"));
    if (!ms)
        ms = msOf(present(order, "date"));

    // Every kind is checked before anything is written.
    checkColumnKinds(enc);
    const Json *itemsValue = present(enc, "items");
    Lines lines = linesOf(itemsValue ? *itemsValue : Json());

    local_core::LocalDb &store = localDb();
    // An id the caller has just found in no shop is not looked up again.
    const bool knownAbsent = absentId && *absentId == id;
    if (!knownAbsent && store.orders().orderExists(shopId(), id)) {
        if (AuditLog *log = audit(); log && log->enabled()) {
            if (const std::optional<Json> before = orderDoc(id))
                log->orderUpdated(id, *before, order);
        }
        Json fields = enc;
        fields["id"] = base::toStd(id);
        if (!ms) {
            // Saved again without a time: the sale keeps its own instead of moving to now.
            const std::optional<Json> row = store.orders().orderById(id);
            const Json *stored = row ? present(*row, "date_ms") : nullptr;
            ms = stored && stored->is_number_integer() ? stored->get<qint64>() : clock().nowMs();
        }
        fields["dateMs"] = *ms;

        store.atomically([&] { // invariant 2
            store.orders().updateOrderFields(shopId(), id, fields);
            if (itemsValue)
                rewriteOrderLines(id, *itemsValue);
        });
    } else {
        if (!knownAbsent) {
            if (const std::optional<Json> row = store.orders().orderById(id);
                    row && shopOf(*row) != shopId())
                throwTaken(id, shopId()); // invariant 3
        }

        local_core::LocalOrder o;
        o.id = id;
        o.shopId = shopId();
        o.dateMs = ms ? *ms : clock().nowMs();
        if (const std::optional<double> q = number(enc, "queueNumber"))
            o.queueNo = truncated(*q);
        o.finalAmount = number(enc, "finalAmount").value_or(0.0);
        o.cost = lines.cost.figure();
        o.paymentMethod = text(enc, "paymentMethod");
        o.status = text(enc, "status").value_or(QStringLiteral("completed"));
        o.orderType = text(enc, "orderType");
        o.shiftId = text(enc, "shiftId");
        o.items = std::move(lines.items);
        o.raw = std::move(enc);
        o.raw["id"] = base::toStd(id);
        o.raw["dateMs"] = o.dateMs;
        store.orders().saveSale(o);
    }
    afterWrite();
}

void RepositoryOrders::updateOrder(const QString &orderId, const Json &fields)
{
    Json enc = core::encodeFsMap(fields);
    if (!enc.is_object())
        enc = Json::object();
    checkColumnKinds(enc);
    const Json *itemsValue = present(enc, "items");
    if (itemsValue)
        linesOf(*itemsValue); // refuses wrong kinds before anything is written
    if (const Json *date = present(enc, "dateMs")) {
        // The column holds epoch milliseconds; a timestamp or date text written there as it
        // came would drop the order out of every date range.
        const std::optional<qint64> ms = msOf(date);
        if (!ms)
            wrongKind("dateMs", "a time");
        enc["dateMs"] = *ms;
    }

    // A refused edit leaves no audit entry: the kinds were checked above.
    if (AuditLog *log = audit(); log && log->enabled()) {
        if (const std::optional<Json> before = orderDoc(orderId))
            log->orderUpdated(orderId, *before, fields);
    }
    local_core::LocalDb &store = localDb();
    store.atomically([&] { // invariant 2
        store.orders().updateOrderFields(shopId(), orderId, enc);
        if (itemsValue)
            rewriteOrderLines(orderId, *enc.find("items"));
    });
    afterWrite();
}

void RepositoryOrders::rewriteOrderLines(const QString &orderId, const Json &items)
{
    // Invariant 4, inside the caller's transaction, after updateOrderFields queued the
    // order_update: the lines, the cost column and the job all take the new lines, so this
    // device's reports and every device that pulls the order agree on the edit.
    const Lines lines = linesOf(items);
    local_core::LocalDb &store = localDb();
    store.orders().replaceOrderLines(shopId(), orderId, lines.items, lines.cost.figure());
    store.outbox().rewriteOrderUpdateLines(orderId, lines.cost.figure(), linesJson(lines.items));
}

void RepositoryOrders::deleteOrder(const QString &orderId)
{
    local_core::LocalDb &store = localDb();
    // The store deletes lines and jobs by order id alone, and the server finds the order to
    // delete by its id alone: another shop's order must not be touched (invariant 3).
    if (const std::optional<Json> row = store.orders().orderById(orderId); row && shopOf(*row) != shopId())
        throwTaken(orderId, shopId());

    if (AuditLog *log = audit(); log && log->enabled()) {
        const std::optional<Json> before = orderDoc(orderId);
        const QString status = before ? text(*before, "status").value_or(QString()) : QString();
        // Unpaid bills and bills awaiting payment confirmation go without an entry.
        if (before && status != u"pending" && status != u"awaiting") {
            const Json *queue = present(*before, "queueNumber");
            const QString target = queue && queue->is_number() && queue->get<double>() > 0
                    ? QStringLiteral("ບິນ #") + QString::number(qint64(queue->get<double>()))
                    : QStringLiteral("ບິນ ") + orderId;
            const Json *amount = present(*before, "finalAmount");
            Json changes = Json::array(
                    {Json{{"f", "finalAmount"}, {"l", base::toStd(QStringLiteral("ຍອດ"))},
                            {"from", base::toStd(AuditLog::fmt(amount ? *amount : Json()))},
                            {"to", base::toStd(QStringLiteral("ລຶບອອກ"))}}});
            log->record(QStringLiteral("delete"), QStringLiteral("order"), orderId, target,
                    std::move(changes));
        }
    }
    store.orders().deleteOrder(shopId(), orderId);
    afterWrite();
}

std::optional<Json> RepositoryOrders::orderDoc(const QString &orderId)
{
    const std::optional<Json> row = localDb().orders().orderById(orderId);
    if (!row || shopOf(*row) != shopId())
        return std::nullopt;
    return orderDocOf(*row);
}

std::vector<Json> RepositoryOrders::orderDocs(const local_core::OrderFilter &filter)
{
    std::vector<Json> out;
    for (const Json &row : localDb().orders().ordersRaw(shopId(), filter))
        out.push_back(orderDocOf(row));
    return out;
}

std::vector<Json> RepositoryOrders::pendingOrderDocs()
{
    std::set<std::string> ids;
    for (const Json &row : localDb().orders().pendingOrders(shopId())) {
        if (const Json *id = present(row, "id"); id && id->is_string())
            ids.insert(id->get<std::string>());
    }
    if (ids.empty())
        return {};
    // Only pending rows are read, without the 5000-row window of the default query: an
    // unpaid bill older than the shop's latest 5000 orders still shows.
    local_core::OrderFilter filter;
    filter.status = QStringLiteral("pending");
    filter.limit = -1;
    std::vector<Json> out;
    for (const Json &row : localDb().orders().ordersRaw(shopId(), filter)) {
        const Json *id = present(row, "id");
        if (id && id->is_string() && ids.count(id->get<std::string>()))
            out.push_back(orderDocOf(row));
    }
    return out;
}

void RepositoryOrders::forEachOrderDocIn(qint64 fromMs, qint64 toMs,
        const std::function<void(const Json &doc)> &visit, const QStringList &skipStatuses)
{
    // Orders of one millisecond are handed on by id in UTF-16 order, the order the document
    // facade gives them in (the store holds them in byte order).
    std::vector<Json> sameMs;
    double runMs = 0;
    auto idOfDoc = [](const Json &doc) {
        const auto id = doc.find("id");
        return id != doc.end() && id->is_string() ? QString::fromStdString(id->get<std::string>())
                                                  : QString();
    };
    auto flush = [&] {
        if (sameMs.size() > 1)
            std::stable_sort(sameMs.begin(), sameMs.end(), [&](const Json &a, const Json &b) {
                return QString::compare(idOfDoc(a), idOfDoc(b), Qt::CaseSensitive) < 0;
            });
        for (const Json &doc : sameMs)
            visit(doc);
        sameMs.clear();
    };
    localDb().orders().forEachOrderInRange(
            shopId(), fromMs, toMs,
            [&](local_core::OrderRangeRow &row) {
                const std::optional<std::string> raw = std::move(row.rawJson);
                Json doc = orderDocFrom(raw ? &*raw : nullptr, std::move(row));
                const Json &date = doc["dateMs"];
                const double ms = date.is_number() ? date.get<double>() : 0.0;
                if (!sameMs.empty() && ms != runMs)
                    flush();
                runMs = ms;
                sameMs.push_back(std::move(doc));
            },
            skipStatuses);
    flush();
}

bool RepositoryOrders::orderExists(const QString &orderId)
{
    return localDb().orders().orderExists(shopId(), orderId);
}

namespace {

const QString kQueueKeyPrefix = QStringLiteral("queue_handed_out:");

} // namespace

qint64 RepositoryOrders::queueNoAfter(qint64 &dayStartMs)
{
    // Numbers handed out today count as well as stored orders: a table's round holds its
    // number long before its sale is stored. The last one handed out is kept with the day it
    // belongs to.
    local_core::LocalDb &store = localDb();
    dayStartMs = QDateTime(clock().nowLocal().date(), QTime(0, 0)).toMSecsSinceEpoch();
    qint64 handed = 0;
    if (const std::optional<QString> kept = store.getMeta(kQueueKeyPrefix + shopId())) {
        const QStringList parts = kept->split(QLatin1Char(':'));
        if (parts.size() == 2 && parts[0].toLongLong() == dayStartMs)
            handed = parts[1].toLongLong();
    }
    return std::max(store.orders().nextDailyQueueNo(shopId(), dayStartMs), handed + 1);
}

qint64 RepositoryOrders::nextQueueNo()
{
    // Inside a booking's transaction a rollback gives the number back.
    qint64 dayStartMs = 0;
    const qint64 next = queueNoAfter(dayStartMs);
    localDb().setMeta(
            kQueueKeyPrefix + shopId(), QStringLiteral("%1:%2").arg(dayStartMs).arg(next));
    return next;
}

qint64 RepositoryOrders::peekQueueNo()
{
    qint64 dayStartMs = 0;
    return queueNoAfter(dayStartMs);
}

void RepositoryOrders::createOrderMap(const Json &order)
{
    // A new sale never merges into a stored one, whatever clock gave its id.
    const std::optional<QString> id = order.is_object() ? text(order, "id") : std::nullopt;
    if (!id || id->isEmpty()) {
        saveOrderMap(order);
        return;
    }
    if (localDb().orders().orderById(*id)) {
        throw OrderIdTakenError(QStringLiteral("ເລກບິນ %1 ມີຢູ່ແລ້ວ").arg(*id),
                QStringLiteral("order %1 exists; a new sale is never merged into it").arg(*id));
    }
    writeOrderMap(order, *id);
}

} // namespace data
