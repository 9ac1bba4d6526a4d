/*
 * Keeps a spot's clock as plain timestamps and derives the running time from them on demand, so
 * nothing has to tick. pause marks when a break began and resume folds that break into pausedMs;
 * both return a changed copy that the caller must save. seatTimersOf turns stored documents into a
 * map by spot key, which carriedClock reads when guests move.
 */
#include "core/tables/table_timer.h"

#include "core/common/field_reader.h"
#include "core/tables/table_bills.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>

#include <cmath>
#include <limits>

namespace core {

namespace {

// Expects a number. Values too large for 64 bits are clamped, as converting them directly would be
// undefined; the bound 9.2e18 lies just below the 64-bit limit.
qint64 integerPart(const base::Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    const double d = std::trunc(v.get<double>());
    if (!std::isfinite(d) || std::abs(d) >= 9.2e18)
        return d < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return qint64(d);
}

std::optional<qint64> optionalMs(const base::Json &map, const char *key)
{
    const base::Json *v = base::jFind(map, key);
    if (!v)
        return std::nullopt;
    // A wrong kind is an error here rather than 0, since a lost pause would silently lengthen the
    // charged time.
    if (!v->is_number())
        throw base::DecodeError(QStringLiteral("ຂໍ້ມູນໂມງບໍ່ຖືກຕ້ອງ"),
                QStringLiteral("seat timer %1 is not a number").arg(QLatin1String(key)));
    return integerPart(*v);
}

} // namespace

std::optional<TableTimer> TableTimer::fromJson(const base::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const base::Json *key = base::jFind(value, "key");
    const base::Json *start = base::jFind(value, "startMs");
    TableTimer t;
    t.key = key ? FieldReader::textOf(*key) : QString();
    // Without a key or a start there is no clock at all, so this gives none where a malformed
    // pause throws.
    if (t.key.isEmpty() || !start || !start->is_number())
        return std::nullopt;
    t.startMs = integerPart(*start);
    t.pausedMs = optionalMs(value, "pausedMs").value_or(0);
    t.pausedAtMs = optionalMs(value, "pausedAtMs");
    if (const base::Json *by = base::jFind(value, "by"))
        t.by = FieldReader::textOf(*by);
    return t;
}

base::Json TableTimer::toJson() const
{
    base::Json j = base::Json::object();
    j["key"] = key.toStdString();
    j["startMs"] = startMs;
    j["pausedMs"] = pausedMs;
    j["pausedAtMs"] = pausedAtMs ? base::Json(*pausedAtMs) : base::Json(nullptr);
    if (!by.isEmpty())
        j["by"] = by.toStdString();
    return j;
}

QString TableTimer::docId(const QString &key)
{
    // Hashing gives the same id on every device and keeps characters such as "/", which a document
    // id cannot hold, out of it.
    const QByteArray hex = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("tm") + QString::fromLatin1(hex.left(20));
}

Duration TableTimer::elapsed(qint64 nowMs) const
{
    // While paused, the end is frozen at the pause start. With start 1000 and 500 ms of earlier
    // pauses, now 4000 gives 2500; paused at 3000 it stays 1500.
    const qint64 end = pausedAtMs.value_or(nowMs);
    const qint64 ms = end - startMs - pausedMs;
    return Duration(ms > 0 ? ms : 0);
}

TableTimer TableTimer::pause(qint64 nowMs) const
{
    // Pausing twice must keep the first pause start, or the time between the two calls would count
    // as running.
    if (isPaused())
        return *this;
    TableTimer t = *this;
    t.pausedAtMs = nowMs;
    return t;
}

TableTimer TableTimer::resume(qint64 nowMs) const
{
    if (!isPaused())
        return *this;
    TableTimer t = *this;
    const qint64 pause = nowMs - *pausedAtMs;
    // A clock set back during the pause would give a negative length, which is dropped so that
    // pausedMs never shrinks.
    if (pause > 0)
        t.pausedMs += pause;
    t.pausedAtMs.reset();
    return t;
}

SeatTimers seatTimersOf(const std::vector<base::Json> &documents)
{
    SeatTimers timers;
    for (const base::Json &doc : documents) {
        if (isPulled(doc))
            continue; // on a bill in a cart: the spot is free until it comes back
        if (auto t = TableTimer::fromJson(doc))
            timers.insert(t->key, std::move(*t));
    }
    return timers;
}

std::optional<TableTimer> carriedClock(
        const SeatTimers &timers, const QString &from, const QString &to)
{
    const auto source = timers.constFind(from);
    // An occupied target keeps its own clock, and a move onto the same spot carries nothing.
    if (source == timers.constEnd() || from == to || timers.contains(to))
        return std::nullopt;
    TableTimer copy = *source;
    copy.key = to;
    return copy;
}

QString clockText(Duration duration)
{
    // Cuts to whole seconds without rounding: 3725999 ms is 3725 s, shown as "1:02:05".
    const qint64 s = duration.count() < 0 ? 0 : duration.count() / 1000;
    return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace core
