/*
 * Keeps each seat clock as one document of the shop, found by an id worked out from the spot's
 * key. Writes address that document without reading it first; a move decides from the map of
 * clocks its caller passes in. Changes come back through a listener on the collection, which turns
 * each snapshot into one map.
 */
#include "data/tables/seat_timer_store.h"

#include "core/docstore/firebase_firestore.h"

#include <nlohmann/json.hpp>

namespace data {

using core::TableTimer;

SeatTimerStore::SeatTimerStore(core::FirebaseFirestore &docs, QString shopId, base::Clock &clock)
    : _docs(docs)
    , _shopId(std::move(shopId))
    , _clock(clock)
{ }

core::CollectionReference SeatTimerStore::collection() const
{
    return collectionIn(_docs, _shopId);
}

core::CollectionReference SeatTimerStore::collectionIn(core::FirebaseFirestore &docs, const QString &shopId)
{
    return docs.collection(QStringLiteral("shops"))
            .doc(shopId)
            .collection(QStringLiteral("table_timers"));
}

QCoro::Task<> SeatTimerStore::start(QString key) const
{
    TableTimer t;
    t.key = key;
    t.startMs = _clock.nowMs();
    co_await collection().doc(TableTimer::docId(key)).set(t.toJson());
}

QCoro::Task<> SeatTimerStore::stop(QString key) const
{
    co_await collection().doc(TableTimer::docId(key)).remove();
}

QCoro::Task<> SeatTimerStore::save(TableTimer timer) const
{
    co_await collection().doc(timer.id()).set(timer.toJson());
}

QCoro::Task<bool> SeatTimerStore::move(QString from, QString to, core::SeatTimers timers) const
{
    const std::optional<TableTimer> copy = core::carriedClock(timers, from, to);
    // No clock to carry means no batch at all, so a refused move leaves both documents as they
    // are.
    if (!copy)
        co_return false;
    const core::CollectionReference clocks = collection();
    core::WriteBatch batch = _docs.batch();
    batch.set(clocks.doc(copy->id()), copy->toJson());
    batch.remove(clocks.doc(TableTimer::docId(from)));
    co_await batch.commit();
    co_return true;
}

core::SnapshotListener SeatTimerStore::watch(QObject *context,
        std::function<void(const core::SeatTimers &)> onTimers,
        std::function<void(std::exception_ptr)> onError) const
{
    auto deliver = [onTimers, onError](const core::QuerySnapshot &snapshot) {
        core::SeatTimers timers;
        try {
            std::vector<base::Json> documents;
            for (const core::QueryDocumentSnapshot &doc : snapshot.docs())
                documents.push_back(doc.data());
            timers = core::seatTimersOf(documents);
        } catch (...) {
            if (onError)
                onError(std::current_exception());
            return;
        }
        // Called outside the try, so an exception thrown by the receiver is not mistaken for a bad
        // document and handed to onError.
        onTimers(timers);
    };
    // The lambda holds its own copy of onError, so moving the original into listen leaves
    // conversion failures their receiver.
    return collection().snapshots()->listen(context, std::move(deliver), std::move(onError));
}

} // namespace data
