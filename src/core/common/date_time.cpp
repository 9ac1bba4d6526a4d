#include "core/common/date_time.h"

#include "base/clock.h"

#include <QRegularExpression>
#include <QTimeZone>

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

} // namespace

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

std::optional<DateTime> DateTime::parseIso(QStringView text)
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
        const QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        ms = local.toMSecsSinceEpoch();
    }
    return DateTime(ms * 1000 + f.micro, zoned ? Zone::Utc : Zone::Local);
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
