#pragma once

// The clock of one timed spot: when it started and how long it has been paused. Stored as a
// document of the shop (data/tables/seat_timer_store.h), so every device sees the same clocks and a clock
// survives a restart. Operations return changed copies. Value type; any thread.
//
//   none --start--> running --pause+save--> paused --resume+save--> running ... --stop--> none

#include "base/json.h"
#include "core/tables/time_rate.h"

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace core {

struct TableTimer
{
    QString key; // the spot key; never empty
    qint64 startMs = 0; // epoch ms when the clock started
    qint64 pausedMs = 0; // milliseconds of all finished pauses
    std::optional<qint64> pausedAtMs; // start of the pause in progress; none while running
    QString by; // carried along unchanged

    // None when the value is not a map, its key is empty or startMs is not a number. A
    // pausedMs or pausedAtMs that is neither a number nor null is a DecodeError.
    static std::optional<TableTimer> fromJson(const base::Json &value);
    // key, startMs, pausedMs, pausedAtMs (null while running), by when not empty.
    base::Json toJson() const;

    // "tm" + the first 20 hex digits of the MD5 of the key's UTF-8: 22 characters for any key.
    static QString docId(const QString &key);
    QString id() const { return docId(key); }

    bool isPaused() const { return pausedAtMs.has_value(); }
    // Running time up to nowMs (or the pause in progress); never negative.
    Duration elapsed(qint64 nowMs) const;
    TableTimer pause(qint64 nowMs) const;
    // Adds the pause in progress to pausedMs (when positive) and runs again.
    TableTimer resume(qint64 nowMs) const;

    bool operator==(const TableTimer &other) const = default;
};

using SeatTimers = QMap<QString, TableTimer>; // by spot key

// The clocks of the stored timer documents by key: pulled clocks (core::isPulled) and
// documents that do not parse are skipped, of two with one key the later wins. A pausedMs or
// pausedAtMs of the wrong kind is a DecodeError.
SeatTimers seatTimersOf(const std::vector<base::Json> &documents);
// The clock a move from spot `from` to spot `to` carries: `from`'s, keyed `to`, when `from` has
// one, `to` differs and has none; else none (a clock is never on two spots).
std::optional<TableTimer> carriedClock(
        const SeatTimers &timers, const QString &from, const QString &to);

// "h:mm:ss" of the whole seconds; hours are not limited to two digits ("100:00:00").
QString clockText(Duration duration);

} // namespace core
