/*
 * Converts between points in time and whole milliseconds, and reads and writes the one-member map
 * that documents store.
 */
#include "core/docstore/timestamp.h"

#include "base/clock.h"

#include <cmath>
#include <limits>

namespace core {

namespace {
const char *const kTsKey = "__ts";
}

Timestamp Timestamp::now(const base::Clock &clock)
{
    return Timestamp(clock.nowMs());
}

// Flooring keeps the order of times across 1970: -1500 microseconds become -2 ms, where plain
// division would give -1.
Timestamp Timestamp::fromDate(MicroTime time)
{
    return Timestamp(
            std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count());
}

Timestamp Timestamp::fromDate(const QDateTime &time)
{
    return Timestamp(time.toMSecsSinceEpoch());
}

std::optional<Timestamp> Timestamp::fromJson(const base::Json &value)
{
    // A map with a second member is taken as ordinary data, even if it holds the key.
    if (!value.is_object() || value.size() != 1)
        return std::nullopt;
    const auto it = value.find(kTsKey);
    if (it == value.end() || !it->is_number())
        return std::nullopt;
    // An unsigned value above the signed maximum is clamped to it instead of wrapping to a
    // negative time.
    if (it->is_number_integer())
        return Timestamp(it->is_number_unsigned() ? qint64(std::min<quint64>(
                                 it->get<quint64>(), quint64(std::numeric_limits<qint64>::max())))
                                                  : it->get<qint64>());
    const double d = it->get<double>();
    // Casting a real outside the 64-bit range (or NaN) is undefined; such a value is no time.
    if (!std::isfinite(d) || std::abs(d) >= 9.2e18)
        return std::nullopt;
    // Truncation goes towards zero, so -1.5 gives -1, unlike the flooring in fromDate.
    return Timestamp(qint64(std::trunc(d)));
}

QDateTime Timestamp::toDate() const
{
    return QDateTime::fromMSecsSinceEpoch(_ms);
}

QString Timestamp::toString() const
{
    return toDate().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

base::Json Timestamp::toJson() const
{
    base::Json j = base::Json::object();
    j[kTsKey] = _ms;
    return j;
}

void to_json(base::Json &json, const Timestamp &ts)
{
    json = ts.toJson();
}

} // namespace core
