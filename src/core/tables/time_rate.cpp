/*
 * Computes the fee of a timed stay in integer arithmetic and writes tariffs and durations as Lao
 * text. A charge goes from milliseconds to started minutes, passes the grace check, is split into
 * full days when there is a day cap, and prices what remains through segmentFee. Products and sums
 * stop at the largest qint64 instead of overflowing. Equality and hashing both rest on the stored
 * form, so a change to toJson changes them as well.
 */
#include "core/tables/time_rate.h"

#include "base/money.h"
#include "core/tables/service_line.h"

#include <nlohmann/json.hpp>

#include <QHashFunctions>
#include <QStringList>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <limits>

namespace core {

namespace {

constexpr qint64 maxWhole = std::numeric_limits<qint64>::max();

// A stored whole number: a finite number >= 0, rounded half away from zero; anything else
// gives the default. Numbers beyond the integer range saturate.
qint64 wholeField(const base::Json &map, const char *key, qint64 def)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return def;
    const double d = it->get<double>();
    if (!std::isfinite(d) || d < 0)
        return def;
    const double r = base::roundHalfAway(d);
    // The bound lies just under the largest qint64, about 9.223e18, because converting a double
    // beyond the range is undefined.
    return r >= 9.2e18 ? maxWhole : qint64(r);
}

// Callers pass operands that are not negative, so an overflow can only be upwards and the maximum
// is the right end to stop at.
qint64 mulSat(qint64 a, qint64 b)
{
    qint64 r = 0;
    return qMulOverflow(a, b, &r) ? maxWhole : r;
}

qint64 addSat(qint64 a, qint64 b)
{
    qint64 r = 0;
    return qAddOverflow(a, b, &r) ? maxWhole : r;
}

// Ceiling of a / b for a >= 0, b > 0.
qint64 ceilDiv(qint64 a, qint64 b)
{
    // Adding the remainder's one after the division avoids the overflow that a + b - 1 could cause
    // near the maximum.
    return a / b + (a % b != 0 ? 1 : 0);
}

} // namespace

std::optional<TimeRate> TimeRate::fromJson(const base::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    TimeRate r;
    r.perHour = wholeField(value, "perHour", 0);
    r.firstHour = wholeField(value, "firstHour", 0);
    // The default applies before the clamp: an absent block gives 15, a stored 0 gives 1, which
    // keeps the block usable as a divisor.
    r.blockMin = std::clamp<qint64>(wholeField(value, "blockMin", 15), 1, 240);
    r.minMin = std::clamp<qint64>(wholeField(value, "minMin", 0), 0, 1440);
    r.graceMin = std::clamp<qint64>(wholeField(value, "graceMin", 0), 0, 1440);
    r.dayCap = wholeField(value, "dayCap", 0);
    r.roundTo = std::clamp<qint64>(wholeField(value, "roundTo", 500), 1, 100000);
    if (r.perHour <= 0 && r.firstHour <= 0)
        return std::nullopt;
    return r;
}

base::Json TimeRate::toJson() const
{
    base::Json j = base::Json::object();
    j["perHour"] = perHour;
    if (firstHour > 0)
        j["firstHour"] = firstHour;
    j["blockMin"] = blockMin;
    if (minMin > 0)
        j["minMin"] = minMin;
    if (graceMin > 0)
        j["graceMin"] = graceMin;
    if (dayCap > 0)
        j["dayCap"] = dayCap;
    // Left out at 500 because fromJson reads an absent roundTo as 500; the two values must change
    // together.
    if (roundTo != 500)
        j["roundTo"] = roundTo;
    return j;
}

// Part seconds are dropped before rounding up: 60,999 ms is 1 minute, 61,000 ms is 2, and 999 ms
// is 0, which charge treats as free.
qint64 TimeRate::minutesOf(Duration duration)
{
    const qint64 ms = duration.count();
    if (ms < 0)
        return 0;
    const qint64 seconds = ms / 1000;
    return seconds / 60 + (seconds % 60 != 0 ? 1 : 0);
}

namespace {

// The fee of one stretch of minutes. Only the first stretch of a stay takes the minimum and
// the first-hour price; a rest after full days does not. amount = numerator / 60 is computed
// as a fraction so that the rounding up to `roundTo` is exact.
qint64 segmentFee(const TimeRate &r, qint64 minutes, bool first)
{
    if (first)
        minutes = std::max(minutes, r.minMin);
    const qint64 block = std::max<qint64>(r.blockMin, 1);
    const qint64 billed = mulSat(ceilDiv(minutes, block), block);
    // With no hourly price, the first-hour price also serves for the later hours.
    const qint64 price = r.perHour > 0 ? r.perHour : std::max<qint64>(r.firstHour, 0);
    qint64 numerator = 0;
    // The first hour is charged in full however short the stay. With 80,000 for the first hour,
    // 60,000 after it and blocks of 15, 70 minutes bill as 75: 80,000 * 60 + 15 * 60,000 =
    // 5,700,000, which is 95,000 after the division by 60.
    if (first && r.firstHour > 0)
        numerator = addSat(mulSat(r.firstHour, 60),
                mulSat(std::max<qint64>(billed - 60, 0), price));
    else
        numerator = mulSat(billed, price);
    const qint64 roundTo = std::max<qint64>(r.roundTo, 1);
    // One division by 60 * roundTo rounds only once. At 10,000 an hour, 20 billed minutes give
    // 200,000 / 30,000, rounded up to 7 steps of 500, so 3,500.
    return mulSat(roundTo, ceilDiv(numerator, mulSat(60, roundTo)));
}

QString money(qint64 amount)
{
    return svcMoney(amount);
}

QString hourly(const TimeRate &r, const QString &word)
{
    const qint64 p = r.perHour > 0 ? r.perHour : r.firstHour;
    return money(p) + u' ' + word + QStringLiteral("/ຊມ");
}

} // namespace

qint64 TimeRate::charge(Duration duration) const
{
    const qint64 m = minutesOf(duration);
    if (m == 0 || (perHour <= 0 && firstHour <= 0))
        return 0;
    // Grace is a threshold and not a deduction: with 10 minutes of grace, a stay of 11 is billed
    // from its first minute.
    if (graceMin > 0 && m <= graceMin)
        return 0;
    if (dayCap <= 0)
        return segmentFee(*this, m, true);
    const qint64 days = m / 1440;
    const qint64 rest = m % 1440;
    const qint64 whole = mulSat(days, dayCap);
    if (rest == 0)
        return whole;
    // The rest never costs more than another full day. With a cap of 300,000 and 60,000 an hour,
    // 1,500 minutes are one day and 60 minutes, so 360,000.
    return addSat(whole, std::min(dayCap, segmentFee(*this, rest, days == 0)));
}

QString TimeRate::describe(const QString &currencyWord) const
{
    QStringList parts{hourly(*this, currencyWord)};
    if (firstHour > 0 && firstHour != perHour)
        parts << QStringLiteral("ຊມ ທຳອິດ ") + money(firstHour);
    if (blockMin > 1)
        parts << QStringLiteral("ປັດທຸກ %1 ນາທີ").arg(blockMin);
    if (minMin > 0)
        parts << QStringLiteral("ຂັ້ນຕ່ຳ ") + durationText(std::chrono::minutes(minMin));
    if (graceMin > 0)
        parts << QStringLiteral("ຟຣີ %1 ນາທີທຳອິດ").arg(graceMin);
    if (dayCap > 0)
        parts << QStringLiteral("ສູງສຸດ ") + money(dayCap) + QStringLiteral("/ມື້");
    return parts.join(QStringLiteral(" · "));
}

QString TimeRate::shortText(const QString &currencyWord) const
{
    QStringList parts{hourly(*this, currencyWord)};
    if (graceMin > 0)
        parts << QStringLiteral("ຟຣີ %1 ນາທີ").arg(graceMin);
    if (dayCap > 0)
        parts << QStringLiteral("ສູງສຸດ ") + money(dayCap) + QStringLiteral("/ມື້");
    return parts.join(QStringLiteral(" · "));
}

bool operator==(const TimeRate &a, const TimeRate &b)
{
    return base::dumpJson(a.toJson()) == base::dumpJson(b.toJson());
}

// Hashes the same text that operator== compares, so equal rates get equal hashes, as QHash
// requires.
size_t qHash(const TimeRate &rate, size_t seed)
{
    return ::qHash(base::dumpJson(rate.toJson()), seed);
}

QString durationText(Duration duration)
{
    const qint64 m = TimeRate::minutesOf(duration);
    const qint64 d = m / 1440;
    const qint64 h = (m % 1440) / 60;
    const qint64 n = m % 60;
    if (d == 0 && h == 0)
        return QStringLiteral("%1 ນາທີ").arg(n);
    if (d == 0 && n == 0)
        return QStringLiteral("%1 ຊມ").arg(h);
    if (d == 0)
        return QStringLiteral("%1 ຊມ %2 ນາທີ").arg(h).arg(n, 2, 10, QLatin1Char('0'));
    // From one day on the minutes are left out: 1,505 minutes read as one day and one hour.
    QString text = QStringLiteral("%1 ມື້").arg(d);
    if (h > 0)
        text += QStringLiteral(" %1 ຊມ").arg(h);
    return text;
}

} // namespace core
