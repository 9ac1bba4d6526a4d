/*
 * Gives the next queue number by counting sales on the current local day, a count used only when
 * the store's answer is below 1.
 */
#include "core/counter/queue_rules.h"

namespace core {

qint64 queueFromSales(const QList<Order> &sales, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    qint64 n = 0;
    for (const Order &o : sales)
        if (o.date.toQDateTime().toLocalTime().date() == today)
            ++n;
    return n + 1;
}

qint64 queueOrFallback(qint64 storeAnswer, const QList<Order> &sales, const QDateTime &now)
{
    return storeAnswer >= 1 ? storeAnswer : queueFromSales(sales, now);
}

} // namespace core
