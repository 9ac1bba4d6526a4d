/*
 * Builds each query or write batch from the shop's order and clock collections, awaits the store
 * once and hands back a plain result. The two writers work from the round ids and timers they are
 * given and do not read the rounds again, so what the caller read earlier decides what is written.
 * Nothing is kept between calls but the borrowed store and the shop id.
 */
#include "data/tables/table_settlement.h"

#include "core/docstore/firebase_firestore.h"
#include "core/docstore/query/query_snapshot.h"
#include "core/docstore/write_batch.h"
#include "core/tables/table_bills.h"
#include "core/tables/table_settle.h"
#include "data/tables/seat_timer_store.h"
#include "data/tables/table_rounds.h"

#include <nlohmann/json.hpp>

namespace data {

using core::CollectionReference;
using core::DocumentSnapshot;
using core::TableTimer;

TableSettlement::TableSettlement(core::FirebaseFirestore &docs, QString shopId)
    : _docs(docs)
    , _shopId(std::move(shopId))
{ }

QCoro::Task<std::vector<base::Json>> TableSettlement::pendingOrders(int limit) const
{
    const core::Query query = TableRounds::allPendingIn(_docs, _shopId).limit(limit);
    const core::QuerySnapshot snapshot = co_await query.get();
    std::vector<base::Json> out;
    for (const DocumentSnapshot &d : snapshot.docs())
        out.push_back(d.data());
    co_return out;
}

QCoro::Task<std::vector<DocumentSnapshot>> TableSettlement::roundsOf(QString tableName) const
{
    const core::Query query = TableRounds::pendingIn(_docs, _shopId, tableName);
    const core::QuerySnapshot snapshot = co_await query.get();
    // The query picks rounds by table and pending state; core::openRounds then leaves out those
    // already pulled.
    co_return core::openRounds(snapshot.docs());
}

QCoro::Task<core::TablePullMark> TableSettlement::markPulled(
        QStringList roundIds, QString key, bool withClock, QString markId) const
{
    const CollectionReference orders = TableRounds::ordersIn(_docs, _shopId);
    const CollectionReference clocks = SeatTimerStore::collectionIn(_docs, _shopId);
    const base::Json mark{{core::kPulledByKey, base::toStd(markId)}};
    core::WriteBatch batch = _docs.batch();
    // An update of a document that is gone fails the whole batch: a round deleted meanwhile
    // is never pulled as if it were there.
    for (const QString &id : roundIds)
        batch.update(orders.doc(id), mark);
    if (withClock)
        batch.update(clocks.doc(TableTimer::docId(key)), mark);
    // With no rounds and no clock the batch is empty: the commit is skipped, yet a mark is still
    // returned.
    if (batch.pendingCount() > 0)
        co_await batch.commit();
    // The key is empty when no clock was marked: rounds {a, b}, key "k" and withClock false give
    // {markId, {a, b}, ""}.
    co_return core::TablePullMark{markId, roundIds, withClock ? key : QString()};
}

QCoro::Task<bool> TableSettlement::relocate(
        QStringList roundIds, QString tableName, QString fromKey, core::SeatTimers timers) const
{
    const CollectionReference orders = TableRounds::ordersIn(_docs, _shopId);
    const CollectionReference clocks = SeatTimerStore::collectionIn(_docs, _shopId);
    const QString toKey = core::keyOfTableName(tableName);
    core::WriteBatch batch = _docs.batch();
    for (const QString &id : roundIds)
        batch.update(orders.doc(id), base::Json{{"tableName", base::toStd(tableName)}});
    // Without a clock to carry this is empty, and the batch only relabels the rounds.
    const std::optional<TableTimer> moved = core::carriedClock(timers, fromKey, toKey);
    if (moved) {
        // A clock's document id is made from its key, so moving it takes a write under the new id
        // and a removal of the old one.
        batch.set(clocks.doc(moved->id()), moved->toJson());
        batch.remove(clocks.doc(TableTimer::docId(fromKey)));
    }
    if (batch.pendingCount() > 0)
        co_await batch.commit();
    co_return moved.has_value();
}

} // namespace data
