/*
 * Builds the first two documents of a new shop in memory and commits them together. Both are
 * stored under the owner's uid, so the profile's `shopId` is also the key of the shop document.
 * Nothing reaches the backend before the commit.
 */
#include "data/shop/shop_opening.h"

#include "base/json.h"
#include "core/docstore/field_value.h"
#include "core/docstore/firebase_firestore.h"

namespace data {

namespace {

base::Json openingText(const QString &value)
{
    return base::Json(value.toStdString());
}

} // namespace

QCoro::Task<> openShopRecords(core::FirebaseFirestore &docs, ShopOwner owner)
{
    base::Json profile = base::Json::object();
    profile["name"] = openingText(owner.name);
    profile["email"] = openingText(owner.email);
    profile["phone"] = openingText(owner.phone);
    profile["role"] = "Admin";
    profile["shopId"] = openingText(owner.uid);
    // A placeholder the backend replaces with its own time, so a wrong device clock does not
    // matter.
    profile["createdAt"] = core::FieldValue::serverTimestamp();

    base::Json shop = base::Json::object();
    shop["shopName"] = openingText(owner.name + QStringLiteral(" Shop"));
    shop["ownerId"] = openingText(owner.uid);
    shop["createdAt"] = core::FieldValue::serverTimestamp();

    core::WriteBatch batch = docs.batch();
    batch.set(docs.collection(QStringLiteral("users")).doc(owner.uid), std::move(profile));
    batch.set(docs.collection(QStringLiteral("shops")).doc(owner.uid), std::move(shop));
    co_await batch.commit();
}

} // namespace data
