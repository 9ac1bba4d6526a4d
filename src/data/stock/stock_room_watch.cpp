/*
 * Opens the live queries behind the stock room's lists, leaving products to ShopProductWatch.
 */
#include "data/stock/stock_room_watch.h"

#include "core/docstore/firebase_firestore.h"
#include "core/docstore/watch/query_watch.h"
#include "data/catalogue/shop_product_watch.h"

namespace data {

std::shared_ptr<core::QueryWatch> StockRoomWatch::watchProducts(const QString &shopId)
{
    return ShopProductWatch(*_docs).watchProducts(shopId);
}

// Newest first, so the limit cuts off the oldest: with 80 movements and a limit of 50, the 30
// earliest are left out.
std::shared_ptr<core::QueryWatch> StockRoomWatch::watchMovements(const QString &shopId, int limit)
{
    return _docs->collection(QStringLiteral("shops"))
            .doc(shopId)
            .collection(QStringLiteral("stock_movements"))
            .orderBy(QStringLiteral("date"), core::Query::Direction::Descending)
            .limit(limit)
            .snapshots();
}

} // namespace data
