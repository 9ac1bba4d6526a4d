#pragma once

// A point in time with microsecond resolution, as the stored records hold it. Sales keep
// their time as local ISO text ("2025-03-01T14:05:09.123", three more digits when the
// microseconds are not zero) beside epoch milliseconds; a time read from text with a zone
// designator is kept in UTC and written back with a trailing "Z", so a stored text survives a
// round trip unchanged. QDateTime stops at milliseconds, hence this type. Value type; any
// thread.

#include "base/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace base {
class Clock;
}

namespace core {

class DateTime
{
public:
    enum class Zone { Local, Utc };

    DateTime() = default;

    static DateTime fromMicros(qint64 micros, Zone zone = Zone::Local);
    static DateTime fromMs(qint64 ms, Zone zone = Zone::Local)
    {
        return fromMicros(ms * 1000, zone);
    }
    static DateTime fromQDateTime(const QDateTime &dt);
    static DateTime now(const base::Clock &clock);

    // ISO 8601: a date alone, or a date and a time after "T" or a blank, with optional
    // seconds, fraction (to microseconds; further digits are dropped) and "Z" or an offset
    // such as "+07:00". Text without a zone is local time. None for anything else, and for
    // dates and times that do not exist (month 13, 30 February, 25 o'clock).
    static std::optional<DateTime> parseIso(QStringView text);

    // The stored form of a time in shop documents: a map whose key "__ts" holds epoch
    // milliseconds. None when `value` is not such a map.
    static std::optional<DateTime> fromTimestampValue(const base::Json &value);
    base::Json toTimestampValue() const;

    qint64 micros() const { return _micros; }
    // Whole milliseconds since the epoch, rounded toward negative infinity.
    qint64 toMs() const;
    bool isUtc() const { return _zone == Zone::Utc; }
    Zone zone() const { return _zone; }

    // "YYYY-MM-DDTHH:MM:SS.mmm[uuu][Z]" in the time's own zone.
    QString toIso() const;
    QDateTime toQDateTime() const;
    // The calendar date in the time's own zone.
    QDate date() const;

    friend bool operator==(const DateTime &a, const DateTime &b) { return a._micros == b._micros; }
    friend std::strong_ordering operator<=>(const DateTime &a, const DateTime &b)
    {
        return a._micros <=> b._micros;
    }

private:
    DateTime(qint64 micros, Zone zone)
        : _micros(micros)
        , _zone(zone)
    { }

    qint64 _micros = 0;
    Zone _zone = Zone::Local;
};

} // namespace core
