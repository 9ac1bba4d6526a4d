// The orders and reports calls of the store, forwarded to their areas (local_core/store/).

#include "local_core/local_db.h"

#include "local_core/store/orders_store.h"
#include "local_core/store/reports_store.h"

namespace local_core {

using base::Json;

// Needs no orders store object, since the call goes to a static method. The order comes in by
// const reference and the result is a separate value, so the caller's own order keeps its content.
Json LocalDb::stripOrderImages(const Json &order)
{
    return OrdersStore::stripOrderImages(order);
}

// The answer comes back through the return value alone: the order is const, so its queueNo stays
// as the caller set it.
std::optional<qint64> LocalDb::saveSale(const LocalOrder &order)
{
    return _orders->saveSale(order);
}

void LocalDb::updateOrderFields(const QString &shopId, const QString &orderId, const Json &fields)
{
    _orders->updateOrderFields(shopId, orderId, fields);
}

// The order id comes first here, the reverse of orderExists. Both are QString, so a swapped pair
// compiles without a warning.
bool LocalDb::orderBelongsToOtherShop(const QString &orderId, const QString &shopId)
{
    return _orders->orderBelongsToOtherShop(orderId, shopId);
}

void LocalDb::removeOrderRows(const QString &shopId, const QString &orderId)
{
    _orders->removeOrderRows(shopId, orderId);
}

void LocalDb::deleteOrder(const QString &shopId, const QString &orderId)
{
    _orders->deleteOrder(shopId, orderId);
}

// No shop is given, so a caller that must stay within one shop has to check that separately, for
// example with orderExists.
std::optional<Json> LocalDb::orderById(const QString &id)
{
    return _orders->orderById(id);
}

bool LocalDb::orderExists(const QString &shopId, const QString &id)
{
    return _orders->orderExists(shopId, id);
}

qint64 LocalDb::unsyncedOrders()
{
    return _orders->unsyncedOrders();
}

qint64 LocalDb::nextDailyQueueNo(const QString &shopId, qint64 startMs)
{
    return _orders->nextDailyQueueNo(shopId, startMs);
}

std::vector<Json> LocalDb::pendingOrders(const QString &shopId)
{
    return _orders->pendingOrders(shopId);
}

// A default OrderFilter carries a limit of 5000. A caller that needs all the matching orders must
// set a negative limit.
std::vector<Json> LocalDb::ordersRaw(const QString &shopId, const OrderFilter &f)
{
    return _orders->ordersRaw(shopId, f);
}

// The bounds go on as given, with no swap or clamp here when fromMs is later than toMs.
Json LocalDb::summary(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    return _reports->summary(shopId, fromMs, toMs);
}

std::vector<Json> LocalDb::salesByCashier(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    return _reports->salesByCashier(shopId, fromMs, toMs);
}

std::vector<Json> LocalDb::itemsByCashier(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    return _reports->itemsByCashier(shopId, fromMs, toMs);
}

std::vector<Json> LocalDb::orderProductValues(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    return _reports->orderProductValues(shopId, fromMs, toMs);
}

} // namespace local_core
