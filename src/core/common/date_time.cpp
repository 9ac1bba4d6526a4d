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
    static const QRegularExpression re(
            QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                           R"((?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                           R"(( ?[zZ]| ?([+-])(\d\d)(?::?(\d\d))?)?)?\z)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    auto num = [&m](int group) { return m.capturedView(group).toInt(); };
    const int year = num(1), month = num(2), day = num(3);
    const int hour = m.hasCaptured(4) ? num(4) : 0;
    const int minute = m.hasCaptured(5) ? num(5) : 0;
    const int second = m.hasCaptured(6) ? num(6) : 0;
    qint64 micro = 0;
    if (m.hasCaptured(7)) {
        QString frac = m.captured(7).left(6);
        while (frac.size() < 6)
            frac += u'0';
        micro = frac.toLongLong();
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid() || date.year() != year)
        return std::nullopt;

    const bool zoned = m.hasCaptured(8);
    qint64 ms = 0;
    if (zoned) {
        ms = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
        if (m.hasCaptured(9)) {
            const int offHours = num(10);
            const int offMinutes = m.hasCaptured(11) ? num(11) : 0;
            if (offHours > 23 || offMinutes > 59)
                return std::nullopt;
            const qint64 offsetMs = (qint64(offHours) * 60 + offMinutes) * 60 * 1000;
            ms += m.capturedView(9) == u"-" ? offsetMs : -offsetMs;
        }
    } else {
        const QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        ms = local.toMSecsSinceEpoch();
    }
    return DateTime(ms * 1000 + micro, zoned ? Zone::Utc : Zone::Local);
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
