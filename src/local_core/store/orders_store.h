#pragma once

// The orders area of the store: saving sales, updates and deletes, and the order queries.
// LocalDb owns one and hands it out (LocalDb::orders()); the invariants cited are those of
// local_db.h.

#include "local_core/store/store_area.h"
#include "local_core/local_order.h"
#include "local_core/order_filter.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <string>

namespace local_core {

// A row of OrdersStore::forEachOrderInRange: each column as rowJson gives it, the text of
// raw_json apart (none when the column holds no text).
struct OrderRangeRow
{
    base::Json id;
    base::Json dateMs;
    base::Json queueNo;
    base::Json finalAmount;
    base::Json status;
    base::Json shiftId;
    base::Json orderType;
    base::Json paymentMethod;
    std::optional<std::string> rawJson;
};

class OrdersStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    // The order map without embedded data images in its lines; the input is never changed.
    static Json stripOrderImages(const Json &order);
    // True when stripOrderImages would change the map.
    static bool holdsOrderImages(const Json &order);
    // Stores a new sale, its lines and its order_create job in one transaction; returns the
    // order's queue number. An existing id fails on the primary key and writes nothing.
    std::optional<qint64> saveSale(const LocalOrder &order);
    // Merges `fields` into a stored bill and queues (or replaces) its order_update job.
    // Throws StoreStateError "ບໍ່ພົບບິນ " + id when the shop has no such order.
    void updateOrderFields(const QString &shopId, const QString &orderId, const Json &fields);
    // Replaces a stored bill's lines and its cost column, inside the caller's transaction.
    void replaceOrderLines(const QString &shopId, const QString &orderId,
            const std::vector<LocalOrderItem> &items, double cost);
    // Removes a bill and its lines, drops its waiting jobs and queues order_delete unless the
    // server cannot have seen the order (invariant 5).
    void deleteOrder(const QString &shopId, const QString &orderId);

    // Every column of the order row with this id, in any shop.
    std::optional<Json> orderById(const QString &id);
    bool orderExists(const QString &shopId, const QString &id);
    qint64 unsyncedOrders();
    qint64 nextDailyQueueNo(const QString &shopId, qint64 startMs);
    std::vector<Json> pendingOrders(const QString &shopId);
    std::vector<Json> ordersRaw(const QString &shopId, const OrderFilter &f = {});
    // The shop's orders whose date_ms lies in [fromMs, toMs], oldest first (orders of one
    // millisecond in no set order), read along the date index one row at a time, with no
    // sort of the period; rows whose status is one of `skipStatuses` are not read at all.
    void forEachOrderInRange(const QString &shopId, qint64 fromMs, qint64 toMs,
            const std::function<void(OrderRangeRow &row)> &visit,
            const QStringList &skipStatuses = {});

private:
    friend class StoreArea;
    // True when a row of that id exists and belongs to a shop other than `shopId`.
    bool orderBelongsToOtherShop(const QString &orderId, const QString &shopId);
    void removeOrderRows(const QString &shopId, const QString &orderId);
    // ordersRaw's query, cut in the store's order.
    std::vector<Json> ordersCut(const QString &shopId, const OrderFilter &f);
};

} // namespace local_core
