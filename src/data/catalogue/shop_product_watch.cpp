/*
 * Opens a live query on the shop's whole product subcollection, without filter or ordering, and
 * hands the caller its watch.
 */
#include "data/catalogue/shop_product_watch.h"

#include "core/docstore/firebase_firestore.h"

namespace data {

std::shared_ptr<core::QueryWatch> ShopProductWatch::watchProducts(const QString &shopId)
{
    return _docs->collection(QStringLiteral("shops"))
            .doc(shopId)
            .collection(QStringLiteral("products"))
            .snapshots();
}

} // namespace data
