#pragma once

// The orders of one shop's repository (data/store/pos_repository.h): saving sales, order
// updates and deletes, order reads and queue numbers. Stored through the orders area of the
// store; every write ends as the repository's invariant 1 says, and a change and its outbox
// jobs commit together (invariant 2). Owned by its repository, reached as `repo.orders()`;
// event-loop thread only.
//
// Invariants of the area (numbered as the repository's, so a citation names one):
//  3. An order id belongs to one shop: no call of another shop merges into, rewrites or
//     deletes it (OrderIdTakenError).
//  4. A stored order's lines (`order_items`) and cost follow every change of its `items`,
//     here and in the job that carries the change, so reports and profit follow an edit.

#include "base/json.h"
#include "data/store/repository_area.h"
#include "local_core/order_filter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace data {

class RepositoryOrders : public RepositoryArea
{
public:
    explicit RepositoryOrders(PosRepository &repo)
        : RepositoryArea(repo)
    { }

    // Saves a new sale (order_create) or, for an id this shop holds, merges the map into the
    // stored order (order_update). Values may be facade values. Throws base::DecodeError for
    // a value of the wrong kind and OrderIdTakenError for another shop's id, before writing.
    void saveOrderMap(const base::Json &order);
    // Stores a new order; OrderIdTakenError, with nothing written, when its id is stored.
    void createOrderMap(const base::Json &order);
    // Merges `fields` into a stored order (order_update); the store's StoreStateError when
    // this shop has no such order.
    void updateOrder(const QString &orderId, const base::Json &fields);
    // Deletes an order; its order_delete job is left out when the server never saw it.
    void deleteOrder(const QString &orderId);

    // The order as a map of Order.toJson keys plus `synced`; none when this shop has no such
    // order.
    std::optional<base::Json> orderDoc(const QString &orderId);
    std::vector<base::Json> orderDocs(const local_core::OrderFilter &filter = {});
    // The orders dated in [fromMs, toMs], each as the document facade's query of that date
    // range hands it out (the map of orderDoc without `synced`) and in its order: oldest
    // first, by id within a millisecond. One order is decoded at a time, and orders whose
    // status is one of `skipStatuses` are not read.
    void forEachOrderDocIn(qint64 fromMs, qint64 toMs,
            const std::function<void(const base::Json &doc)> &visit,
            const QStringList &skipStatuses = {});
    // The (at most 300 oldest) unpaid bills of the shop, newest first.
    std::vector<base::Json> pendingOrderDocs();
    bool orderExists(const QString &orderId);
    // Hands out the next queue number of today (local time): 1 after midnight, then one past
    // both today's stored orders and the numbers handed out before.
    qint64 nextQueueNo();
    // The number nextQueueNo would hand out now, without handing it out.
    qint64 peekQueueNo();

private:
    // The next queue number of today and, in `dayStartMs`, today's local midnight.
    qint64 queueNoAfter(qint64 &dayStartMs);
    // Invariant 4.
    void rewriteOrderLines(const QString &orderId, const base::Json &items);
    // saveOrderMap; `absentId`, when it is the map's id, was found in no shop just before,
    // so the map is stored as a new sale without looking it up again.
    void writeOrderMap(const base::Json &order, const std::optional<QString> &absentId);
};

} // namespace data
