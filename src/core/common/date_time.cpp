#include "core/common/date_time.h"

#include "base/clock.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// What parseIso reads from a text: the date and time of day, and the fraction's first six
// digits padded with zeros (microseconds).
struct IsoLocalFields
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    qint64 micro = 0;
};

bool isoAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The fields of the shape the program writes its dates in, "yyyy-MM-ddTHH:mm:ss" (or a space
// for the "T") with an optional fraction after "." or "," and no zone, read by hand: what
// parseIso's expression captures for such a text. False for any other text, which the
// expression reads.
bool readPlainLocalIso(QStringView t, IsoLocalFields &f)
{
    static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd";
    constexpr qsizetype kShapeSize = sizeof(kShape) - 1;
    if (t.size() < kShapeSize)
        return false;
    for (qsizetype i = 0; i < kShapeSize; ++i) {
        const QChar c = t[i];
        const bool fits = kShape[i] == 'd' ? isoAsciiDigit(c)
                : kShape[i] == 'T'         ? (c == u'T' || c == u' ')
                                           : c == QLatin1Char(kShape[i]);
        if (!fits)
            return false;
    }
    if (t.size() > kShapeSize) {
        if ((t[kShapeSize] != u'.' && t[kShapeSize] != u',') || t.size() == kShapeSize + 1)
            return false;
        for (qsizetype i = kShapeSize + 1; i < t.size(); ++i) {
            if (!isoAsciiDigit(t[i]))
                return false;
        }
    }
    const auto digits = [&t](qsizetype at, qsizetype n) {
        int v = 0;
        for (qsizetype i = at; i < at + n; ++i)
            v = v * 10 + (t[i].unicode() - u'0');
        return v;
    };
    f.year = digits(0, 4);
    f.month = digits(5, 2);
    f.day = digits(8, 2);
    f.hour = digits(11, 2);
    f.minute = digits(14, 2);
    f.second = digits(17, 2);
    f.micro = 0;
    if (t.size() > kShapeSize) {
        for (qsizetype i = kShapeSize + 1; i < kShapeSize + 7; ++i)
            f.micro = f.micro * 10 + (i < t.size() ? t[i].unicode() - u'0' : 0);
    }
    return true;
}

// QDateTime's instant of a local date and time; none for a time the zone skips.
std::optional<qint64> localEpochMs(QDate date, QTime time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return local.toMSecsSinceEpoch();
}

constexpr qint64 kWallDayMs = 86400000;
constexpr qint64 kStretchLearnFromMs = 31536000000LL; // 1971
constexpr qint64 kStretchLearnToMs = 4102444800000LL; // 2100
constexpr qint64 kStretchMs = 400 * kWallDayMs;
constexpr qint64 kStretchCheckStepMs = 15 * kWallDayMs;
// Local times this near a stretch's end take the full conversion: more than any change of
// offset a zone has made (a day, when Samoa crossed the date line), so a local time kept is
// the local time of exactly one instant, the one in the stretch.
constexpr qint64 kWallEdgeMs = 2 * kWallDayMs;

// A local date and time counted as if it were UTC.
qint64 wallMsOf(QDate date, QTime time)
{
    return (date.toJulianDay() - 2440588) * kWallDayMs + time.msecsSinceStartOfDay();
}

} // namespace

std::optional<qint64> LocalWallTimes::epochMs(QDate date, QTime time)
{
    const qint64 wall = wallMsOf(date, time);
    if (wall >= _fromWall && wall < _toWall)
        return wall - _offsetMs;
    const std::optional<qint64> ms = localEpochMs(date, time);
    // Near the stretch learned, learning again finds the same stretch or its neighbour,
    // whose own edge holds this time.
    if (ms && (wall < _nearFromWall || wall >= _nearToWall))
        learn(*ms, wall);
    return ms;
}

std::optional<ZoneStretchFinder::Stretch> ZoneStretchFinder::around(qint64 ms, qint64 offsetMs)
{
    if (ms < kStretchLearnFromMs || ms >= kStretchLearnToMs)
        return std::nullopt;
    if (!_zone)
        _zone = QTimeZone::systemTimeZone();
    if (_zoneDiffers || !_zone->isValid())
        return std::nullopt;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    if (qint64(_zone->offsetFromUtc(at)) * 1000 != offsetMs) {
        _zoneDiffers = true;
        return std::nullopt;
    }
    qint64 from = std::max(ms - kStretchMs, kStretchLearnFromMs);
    qint64 to = std::min(ms + kStretchMs, kStretchLearnToMs);
    const QTimeZone::OffsetData before = _zone->previousTransition(at.addMSecs(1));
    if (before.atUtc.isValid())
        from = std::max(from, before.atUtc.toMSecsSinceEpoch());
    const QTimeZone::OffsetData after = _zone->nextTransition(at);
    if (after.atUtc.isValid())
        to = std::min(to, after.atUtc.toMSecsSinceEpoch());
    if (from > ms || to <= ms)
        return std::nullopt;
    for (qint64 t = from;; t = std::min(t + kStretchCheckStepMs, to - 1)) {
        if (qint64(QDateTime::fromMSecsSinceEpoch(t).offsetFromUtc()) * 1000 != offsetMs) {
            _zoneDiffers = true; // every later time takes the full conversion
            return std::nullopt;
        }
        if (t == to - 1)
            break;
    }
    return Stretch{from, to};
}

void LocalWallTimes::learn(qint64 ms, qint64 wallMs)
{
    const qint64 offsetMs = wallMs - ms;
    if (offsetMs % 1000 != 0)
        return;
    const std::optional<ZoneStretchFinder::Stretch> stretch = _stretches.around(ms, offsetMs);
    if (!stretch)
        return;
    _fromWall = stretch->fromMs + offsetMs + kWallEdgeMs;
    _toWall = std::max(stretch->toMs + offsetMs - kWallEdgeMs, _fromWall);
    _nearFromWall = stretch->fromMs + offsetMs - kWallEdgeMs;
    _nearToWall = stretch->toMs + offsetMs + kWallEdgeMs;
    _offsetMs = offsetMs;
}

DateTime DateTime::fromMicros(qint64 micros, Zone zone)
{
    return DateTime(micros, zone);
}

DateTime DateTime::fromQDateTime(const QDateTime &dt)
{
    return DateTime(
            dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC ? Zone::Utc : Zone::Local);
}

DateTime DateTime::now(const base::Clock &clock)
{
    return fromMs(clock.nowMs());
}

qint64 DateTime::toMs() const
{
    return floorDiv(_micros, 1000);
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(toMs(), _zone == Zone::Utc ? Qt::UTC : Qt::LocalTime);
}

QDate DateTime::date() const
{
    return toQDateTime().date();
}

QString DateTime::toIso() const
{
    const QDateTime dt = toQDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    const qint64 subMs = _micros - toMs() * 1000; // 0..999
    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                          .arg(d.year(), 4, 10, QLatin1Char('0'))
                          .arg(d.month(), 2, 10, QLatin1Char('0'))
                          .arg(d.day(), 2, 10, QLatin1Char('0'))
                          .arg(t.hour(), 2, 10, QLatin1Char('0'))
                          .arg(t.minute(), 2, 10, QLatin1Char('0'))
                          .arg(t.second(), 2, 10, QLatin1Char('0'))
                          .arg(t.msec(), 3, 10, QLatin1Char('0'));
    if (subMs != 0)
        out += QStringLiteral("%1").arg(subMs, 3, 10, QLatin1Char('0'));
    if (_zone == Zone::Utc)
        out += u'Z';
    return out;
}

namespace {

// parseIso's reading, a local time turned into its instant by `times` when one is given.
std::optional<DateTime> parseIsoThrough(QStringView text, LocalWallTimes *times)
{
    IsoLocalFields f;
    // The zone: none (local time), "Z", or an offset of "+" or "-" hours and minutes.
    bool zoned = false;
    qint64 offsetMs = 0;
    // Nearly every stored date has the program's own shape: it is read without the expression.
    if (!readPlainLocalIso(text, f)) {
        static const QRegularExpression re(
                QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                               R"((?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                               R"(( ?[zZ]| ?([+-])(\d\d)(?::?(\d\d))?)?)?\z)"));
        const auto m = re.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        auto num = [&m](int group) { return m.capturedView(group).toInt(); };
        f.year = num(1);
        f.month = num(2);
        f.day = num(3);
        f.hour = m.hasCaptured(4) ? num(4) : 0;
        f.minute = m.hasCaptured(5) ? num(5) : 0;
        f.second = m.hasCaptured(6) ? num(6) : 0;
        if (m.hasCaptured(7)) {
            QString frac = m.captured(7).left(6);
            while (frac.size() < 6)
                frac += u'0';
            f.micro = frac.toLongLong();
        }
        zoned = m.hasCaptured(8);
        if (m.hasCaptured(9)) {
            const int offHours = num(10);
            const int offMinutes = m.hasCaptured(11) ? num(11) : 0;
            if (offHours > 23 || offMinutes > 59)
                return std::nullopt;
            const qint64 offset = (qint64(offHours) * 60 + offMinutes) * 60 * 1000;
            offsetMs = m.capturedView(9) == u"-" ? offset : -offset;
        }
    }
    const QDate date(f.year, f.month, f.day);
    const QTime time(f.hour, f.minute, f.second);
    if (!date.isValid() || !time.isValid() || date.year() != f.year)
        return std::nullopt;

    qint64 ms = 0;
    if (zoned) {
        ms = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() + offsetMs;
    } else {
        const std::optional<qint64> local =
                times ? times->epochMs(date, time) : localEpochMs(date, time);
        if (!local)
            return std::nullopt;
        ms = *local;
    }
    return DateTime::fromMicros(ms * 1000 + f.micro, zoned ? DateTime::Zone::Utc : DateTime::Zone::Local);
}

} // namespace

std::optional<DateTime> DateTime::parseIso(QStringView text)
{
    return parseIsoThrough(text, nullptr);
}

std::optional<DateTime> DateTime::parseIso(QStringView text, LocalWallTimes &times)
{
    return parseIsoThrough(text, &times);
}

std::optional<DateTime> DateTime::fromTimestampValue(const base::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto it = value.find("__ts");
    if (it == value.end() || !it->is_number())
        return std::nullopt;
    if (it->is_number_float()) {
        const double d = std::floor(it->get<double>());
        if (!std::isfinite(d) || std::fabs(d) > 9.2e15)
            return std::nullopt;
        return fromMs(qint64(d));
    }
    return fromMs(it->get<qint64>());
}

base::Json DateTime::toTimestampValue() const
{
    base::Json out = base::Json::object();
    out["__ts"] = toMs();
    return out;
}

} // namespace core
