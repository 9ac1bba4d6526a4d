/*
 * Asks for an aggregate count instead of fetching the documents, with no status filter, so voided
 * and pending bills are in the number; a failed query throws to the caller.
 */
#include "data/reports/facade_order_count.h"

#include "core/docstore/firebase_firestore.h"

namespace data {

QCoro::Task<int> FacadeOrderCount::countOrders(QString shopId)
{
    const core::AggregateQuery count = _docs
                                               .collection(QStringLiteral("shops"))
                                               .doc(shopId)
                                               .collection(QStringLiteral("orders"))
                                               .count();
    auto task = count.get();
    const core::AggregateQuerySnapshot snapshot = co_await task;
    co_return snapshot.count();
}

} // namespace data
