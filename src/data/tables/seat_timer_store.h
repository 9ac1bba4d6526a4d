#pragma once

// The seat clocks of one shop: the collection shops/<id>/table_timers, one document per
// running or paused clock, its id core::TableTimer::docId of the spot key. A spot has a clock
// exactly when its document exists. Every write replaces the whole document; each device sees
// the stored clocks through watch(). Writes go through the document facade it was handed
// (borrowed; local first, queued for the server). UI thread.

#include "base/clock.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/watch/snapshot_listener.h"
#include "core/tables/table_timer.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <exception>
#include <functional>

namespace core {
class FirebaseFirestore;
}

namespace data {

class SeatTimerStore
{
public:
    SeatTimerStore(core::FirebaseFirestore &docs, QString shopId, base::Clock &clock);

    // A fresh running clock at now, replacing any clock the spot had.
    QCoro::Task<> start(QString key) const;
    QCoro::Task<> stop(QString key) const;
    // Writes the timer (a paused or resumed copy) over its document.
    QCoro::Task<> save(core::TableTimer timer) const;
    // Carries the clock of `from` to `to`, checked against `timers` (the last watched map):
    // only when `from` has a clock, `to` differs and has none. The copy and the removal of the
    // source are one batch, so a failure never leaves the clock on both spots (billed twice)
    // or on neither. Returns whether anything was written.
    QCoro::Task<bool> move(QString from, QString to, core::SeatTimers timers) const;

    // Every snapshot of the collection as a map by key (core::seatTimersOf); a pausedMs or
    // pausedAtMs of the wrong kind reaches onError. The callbacks run while `context` exists.
    core::SnapshotListener watch(QObject *context,
            std::function<void(const core::SeatTimers &)> onTimers,
            std::function<void(std::exception_ptr)> onError = {}) const;

    core::CollectionReference collection() const;
    // The shop's clocks, for a batch that writes them beside other records.
    static core::CollectionReference collectionIn(core::FirebaseFirestore &docs, const QString &shopId);
    const QString &shopId() const { return _shopId; }

private:
    core::FirebaseFirestore &_docs;
    QString _shopId;
    base::Clock &_clock;
};

} // namespace data
