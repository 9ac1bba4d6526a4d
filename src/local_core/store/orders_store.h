#pragma once

// The orders area of the store: saving sales, updates and deletes, and the order queries.
// LocalDb owns one of each and forwards its public calls here; see local_db.h for what
// each call does and the invariants it keeps.

#include "local_core/store/store_area.h"
#include "local_core/local_order.h"
#include "local_core/order_filter.h"

namespace local_core {

class OrdersStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    static Json stripOrderImages(const Json &order);
    std::optional<qint64> saveSale(const LocalOrder &order);
    void updateOrderFields(const QString &shopId, const QString &orderId, const Json &fields);
    bool orderBelongsToOtherShop(const QString &orderId, const QString &shopId);
    void removeOrderRows(const QString &shopId, const QString &orderId);
    void deleteOrder(const QString &shopId, const QString &orderId);
    std::optional<Json> orderById(const QString &id);
    bool orderExists(const QString &shopId, const QString &id);
    qint64 unsyncedOrders();
    qint64 nextDailyQueueNo(const QString &shopId, qint64 startMs);
    std::vector<Json> pendingOrders(const QString &shopId);
    std::vector<Json> ordersRaw(const QString &shopId, const OrderFilter &f);
};

} // namespace local_core
