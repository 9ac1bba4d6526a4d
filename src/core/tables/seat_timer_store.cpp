/*
 * Keeps the seat clocks of one shop as documents of its "table_timers" collection, one per spot,
 * with the id made from the spot's key. start, stop, save and move write there; watch delivers the
 * collection as a map from key to clock, the same form move takes to judge whether a spot is
 * taken.
 */
#include "core/tables/seat_timer_store.h"

#include "core/docstore/firebase_firestore.h"
#include "core/tables/table_bills.h"

#include <nlohmann/json.hpp>

namespace core {

SeatTimerStore::SeatTimerStore(QString shopId, base::Clock &clock)
    : _shopId(std::move(shopId))
    , _clock(clock)
{ }

CollectionReference SeatTimerStore::collection() const
{
    return FirebaseFirestore::instance()
            .collection(QStringLiteral("shops"))
            .doc(_shopId)
            .collection(QStringLiteral("table_timers"));
}

// Both starts of one key go to the same document, so a second start writes a new start time over
// the first. The key is taken by value because a coroutine can outlive its caller's argument.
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

QCoro::Task<bool> SeatTimerStore::move(QString from, QString to, SeatTimers timers) const
{
    // Judged on the map the caller passes, with no fresh read: a move needs a clock at the source
    // and none at the target, else it returns false and writes nothing.
    const auto source = timers.constFind(from);
    if (source == timers.constEnd() || from == to || timers.contains(to))
        co_return false;
    TableTimer copy = *source;
    // Set before the id and the JSON are taken from the copy, so that both belong to the target
    // spot. The start and the pauses go along unchanged.
    copy.key = to;
    const CollectionReference clocks = collection();
    // One batch, so both writes take effect or neither does; a failure between them cannot leave
    // the clock at two spots or at none.
    WriteBatch batch = FirebaseFirestore::instance().batch();
    batch.set(clocks.doc(copy.id()), copy.toJson());
    batch.remove(clocks.doc(TableTimer::docId(from)));
    co_await batch.commit();
    co_return true;
}

SnapshotListener SeatTimerStore::watch(QObject *context,
        std::function<void(const SeatTimers &)> onTimers,
        std::function<void(std::exception_ptr)> onError) const
{
    auto deliver = [onTimers, onError](const QuerySnapshot &snapshot) {
        // Built afresh for each snapshot, so a clock that was removed or pulled is simply absent
        // from the next map.
        SeatTimers timers;
        try {
            for (const QueryDocumentSnapshot &doc : snapshot.docs()) {
                if (isPulled(doc.data()))
                    continue; // on a bill in a cart: the spot is free until it comes back
                if (auto t = TableTimer::fromJson(doc.data()))
                    timers.insert(t->key, std::move(*t));
            }
        } catch (...) {
            // One failing document drops the whole snapshot: onError hears of it, if given, and
            // onTimers is not called, so no partial map is delivered.
            if (onError)
                onError(std::current_exception());
            return;
        }
        onTimers(timers);
    };
    return collection().snapshots()->listen(context, std::move(deliver), std::move(onError));
}

} // namespace core
