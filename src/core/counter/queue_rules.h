#pragma once

// The counter's side of queue numbers, which restart at 1 every local day. The store answers
// from the orders it holds; when it gives nothing usable the counter counts its own list of
// the day's sales. Stateless; event-loop thread.

#include "core/sale/order.h"

#include <QDateTime>
#include <QList>

namespace core {

// Today's sales in `sales` (same local year, month and day as `now`) plus 1.
qint64 queueFromSales(const QList<Order> &sales, const QDateTime &now);
// The store's answer when it is 1 or more, else the count of today's sales plus 1.
qint64 queueOrFallback(qint64 storeAnswer, const QList<Order> &sales, const QDateTime &now);

} // namespace core
