/*
 * Turns each kitchen change into one write on a reference built from shops/<shop id>/orders/<order
 * id>, or on the shop document itself. Nothing is read first, and no result is kept between calls.
 */
#include "data/kitchen/kitchen_orders.h"

#include "core/docstore/firebase_firestore.h"

namespace data {

KitchenOrders::KitchenOrders(core::FirebaseFirestore &docs, QString shopId)
    : _docs(&docs)
    , _shopId(std::move(shopId))
{ }

core::DocumentReference KitchenOrders::shop() const
{
    return _docs->collection(QStringLiteral("shops")).doc(_shopId);
}

core::DocumentReference KitchenOrders::order(const QString &orderId) const
{
    return shop().collection(QStringLiteral("orders")).doc(orderId);
}

QCoro::Task<> KitchenOrders::setStatus(const QString &orderId, const QString &status) const
{
    return order(orderId).update(base::Json{{"kitchenStatus", base::toStd(status)}});
}

QCoro::Task<> KitchenOrders::setServed(const QString &orderId, base::Json served) const
{
    return order(orderId).update(base::Json{{"servedItems", std::move(served)}});
}

QCoro::Task<> KitchenOrders::setSendPosToKitchen(bool on) const
{
    return shop().set(base::Json{{"sendPosToKitchen", on}}, core::SetOptions::merged());
}

core::OrderQueue::WriteBack KitchenOrders::queueWriteBack(const QString &orderId) const
{
    // The reference is made here, not in the callback, so an id the facade refuses throws to the
    // caller at once. The callback holds its own copy and needs neither this object nor `orderId`
    // when it runs later.
    const core::DocumentReference ref = order(orderId);
    return [ref](qint64 number) {
        base::Json fields = base::Json::object();
        fields["queueNumber"] = number;
        return ref.update(std::move(fields));
    };
}

} // namespace data
