#pragma once

// What the kitchen monitor changes in the shop's records, each one write through the document
// facade: an order's kitchen status, its served marks and its queue number, and the shop's
// switch that sends counter orders to the kitchen. A reference that cannot be made (an id the
// facade refuses) throws at the call; a failed write fails the task. Event loop only.

#include "base/json.h"
#include "core/kitchen/order_queue.h"

#include <QCoro/QCoroTask>

#include <QString>

namespace core {
class DocumentReference;
class FirebaseFirestore;
} // namespace core

namespace data {

class KitchenOrders
{
public:
    // `docs` must outlive every call; a task started here keeps what it writes to.
    KitchenOrders(core::FirebaseFirestore &docs, QString shopId);

    QCoro::Task<> setStatus(const QString &orderId, const QString &status) const;
    // `served`: the positions of the order's lines marked served, as the board keeps them.
    QCoro::Task<> setServed(const QString &orderId, base::Json served) const;
    // Merged into the shop document.
    QCoro::Task<> setSendPosToKitchen(bool on) const;
    // Writes the number the queue gives the order back to its document.
    core::OrderQueue::WriteBack queueWriteBack(const QString &orderId) const;

private:
    core::DocumentReference shop() const;
    core::DocumentReference order(const QString &orderId) const;

    core::FirebaseFirestore *_docs;
    QString _shopId;
};

} // namespace data
