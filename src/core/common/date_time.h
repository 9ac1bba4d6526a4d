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
#include <QTimeZone>

#include <compare>
#include <optional>

namespace base {
class Clock;
}

namespace core {

class LocalWallTimes;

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
    // The same, a local time turned into its instant through `times` (the same instant).
    static std::optional<DateTime> parseIso(QStringView text, LocalWallTimes &times);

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

// The instants of many local dates and times, exactly as QDateTime's local time gives them,
// without asking the C library for each: that costs a look at the zone's file every time
// (mktime re-reads the zone when TZ is not set). The zone's offset is taken once for a
// stretch of time in which the zone changes no offset (at most a few hundred days); a time
// within two days of the stretch's ends, where a skipped or repeated hour could give a time
// two instants or none, or in years the zone's history makes odd, goes through the full
// conversion, and only a time away from the stretch learns another. One object per run of readings, so a change of the machine's zone is seen by
// the next run; not shared between threads.
// The stretch of instants around one in which the machine's zone keeps that instant's offset:
// at most 400 days either side, bounded by the zone's changes of offset before and after it and
// by 1971 to 2100 (older years hold the zones' odd history, later ones nothing stored today),
// and checked against QDateTime's own local time every 15 days, so a zone whose rules the
// time-zone database and the C library read apart is caught at its next change of offset;
// from then on it finds no stretch at all. For readers that convert many times and take the
// full conversion outside what they learned. Not shared between threads.
class ZoneStretchFinder
{
public:
    struct Stretch
    {
        qint64 fromMs = 0; // [fromMs, toMs) in milliseconds since the epoch
        qint64 toMs = 0;
    };
    // The stretch holding `ms`, whose local time is `offsetMs` ahead of UTC; none outside the
    // years kept or once the zone's data and the C library disagree.
    std::optional<Stretch> around(qint64 ms, qint64 offsetMs);

private:
    std::optional<QTimeZone> _zone;
    bool _zoneDiffers = false;
};

class LocalWallTimes
{
public:
    // Milliseconds since the epoch of a local date and time; none where QDateTime has no
    // such local time (the hour skipped when clocks go forward).
    std::optional<qint64> epochMs(QDate date, QTime time);

private:
    void learn(qint64 ms, qint64 wallMs);

    ZoneStretchFinder _stretches;
    qint64 _fromWall = 0; // [_fromWall, _toWall): local times where _offsetMs holds; empty at first
    qint64 _toWall = 0;
    // [_nearFromWall, _nearToWall): the stretch's local times and its edges, where a time
    // outside the range above takes the full conversion without learning again
    qint64 _nearFromWall = 0;
    qint64 _nearToWall = 0;
    qint64 _offsetMs = 0;
};

} // namespace core
