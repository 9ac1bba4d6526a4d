#pragma once

// The point in time of the document facade: whole milliseconds since the epoch. Documents
// hold it in its stored form, the map {"__ts": ms}, so a time survives the local store, the
// server and every JSON hop unchanged. Value type; any thread.

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <compare>
#include <optional>

namespace base {
class Clock;
}

namespace core {

// A wall-clock date-time with microseconds, which QDateTime cannot hold.
using MicroTime = std::chrono::sys_time<std::chrono::microseconds>;

class Timestamp
{
public:
    constexpr Timestamp() = default;
    constexpr explicit Timestamp(qint64 ms)
        : _ms(ms)
    { }

    static Timestamp now(const base::Clock &clock);
    static Timestamp fromMillisecondsSinceEpoch(qint64 ms) { return Timestamp(ms); }
    // Rounded down to the millisecond, towards minus infinity before 1970.
    static Timestamp fromDate(MicroTime time);
    static Timestamp fromDate(const QDateTime &time);
    // The time held by a stored form {"__ts": number} (a real is truncated); none for
    // anything else.
    static std::optional<Timestamp> fromJson(const base::Json &value);

    qint64 millisecondsSinceEpoch() const { return _ms; }
    // Local time, not UTC: screens show the shop's own clock.
    QDateTime toDate() const;
    // ISO 8601 of the local time without a zone designator.
    QString toString() const;
    base::Json toJson() const;

    auto operator<=>(const Timestamp &) const = default;

private:
    qint64 _ms = 0;
};

// Lets a Timestamp stand wherever a value is expected: `Json v = ts;`.
void to_json(base::Json &json, const Timestamp &ts);

} // namespace core
