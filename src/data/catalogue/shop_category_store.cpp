/*
 * Stores the category list as one field of the shop's document, converting its entries to and from
 * JSON. A shop that has no document yet gets the default list.
 */
#include "data/catalogue/shop_category_store.h"

#include "core/docstore/firebase_firestore.h"

#include <nlohmann/json.hpp>

namespace data {

QCoro::Task<QList<core::CategoryDef>> ShopCategoryStore::load(QString shopId)
{
    core::FirebaseFirestore &docs = *_docs;
    const core::DocumentSnapshot snap = co_await docs.collection(QStringLiteral("shops")).doc(shopId).get();
    co_return snap.exists() ? core::categoriesFromShopDoc(snap.data()) : core::defaultCategories();
}

QCoro::Task<> ShopCategoryStore::save(QString shopId, QList<core::CategoryDef> categories)
{
    core::FirebaseFirestore &docs = *_docs;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const core::CategoryDef &c : std::as_const(categories))
        list.push_back(c.toJson());
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    data["categories"] = std::move(list);
    // Merging writes only this field; a plain set would replace the shop's whole document and lose
    // its other data.
    co_await docs.collection(QStringLiteral("shops"))
            .doc(shopId)
            .set(std::move(data), core::SetOptions::merged());
}

} // namespace data
