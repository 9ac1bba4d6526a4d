/*
 * Reads a promotion from its stored form, writes it back and decides whether it runs at a given
 * moment. fromJson() replaces missing or unreadable dates with a span starting now, while a list
 * of days of the wrong type is an error. runsAt() then widens the stored dates to whole local days
 * and checks the weekday.
 */
#include "core/checkout/promotion.h"

#include "base/clock.h"
#include "core/common/date_time.h"
#include "core/common/field_reader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

namespace core {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// A stored date: epoch milliseconds, ISO text, or the document facade's timestamp value.
std::optional<QDateTime> dateOf(const base::Json *v)
{
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return QDateTime::fromMSecsSinceEpoch(v->get<qint64>());
    // Whole numbers were taken above, so this handles fractional milliseconds. The range is
    // checked before the cast because converting a double that does not fit in qint64 is
    // undefined.
    if (v->is_number()) {
        const double ms = std::floor(v->get<double>());
        if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15) // beyond any calendar date
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(qint64(ms));
    }
    if (v->is_string()) {
        const auto parsed = DateTime::parseIso(base::toQ(v->get<std::string>()));
        if (!parsed)
            return std::nullopt;
        return parsed->toQDateTime().toLocalTime();
    }
    if (const auto ts = DateTime::fromTimestampValue(*v))
        return ts->toQDateTime().toLocalTime();
    return std::nullopt;
}

} // namespace

Promotion Promotion::fromJson(const base::Json &map, const QString &currency, const base::Clock &clock)
{
    const FieldReader r(map);
    Promotion p;
    p.id = r.anyText("id");
    p.name = r.anyText("name");
    p.type = r.anyText("type", percent);
    p.targetProductId = r.anyText("targetProductId");
    p.discountValue = DiscountRate(r.real("discountValue"));
    p.minOrderAmount = base::Money::fromDouble(r.real("minOrderAmount"), currency);
    // Without this field the list stays empty, which runsAt() takes as every day. Entries that are
    // not numbers are skipped.
    if (const base::Json *days = r.find("activeDays")) {
        if (!days->is_array())
            FieldReader::fail("activeDays", "a list", days);
        for (const base::Json &d : *days)
            if (d.is_number())
                p.activeDays << int(std::trunc(d.get<double>()));
    }
    // Read once, so that a promotion with neither date gets a span of exactly 365 days.
    const qint64 now = clock.nowMs();
    p.startDate = dateOf(r.find("startDate")).value_or(QDateTime::fromMSecsSinceEpoch(now));
    p.endDate = dateOf(r.find("endDate"))
                        .value_or(QDateTime::fromMSecsSinceEpoch(now + 365 * kDayMs));
    const base::Json *active = r.find("isActive");
    // Only a stored boolean false switches it off; a missing value or the text "false" leaves it
    // active.
    p.isActive = !(active && active->is_boolean() && !active->get<bool>());
    return p;
}

base::Json Promotion::toJson() const
{
    // Times are written as local time without a zone suffix.
    const QString iso = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    base::Json days = base::Json::array();
    for (int d : activeDays)
        days.push_back(d);
    base::Json out = base::Json::object();
    out["id"] = base::toStd(id);
    out["name"] = base::toStd(name);
    out["type"] = base::toStd(type);
    out["discountValue"] = base::jReal(discountValue.figure());
    out["minOrderAmount"] = base::jReal(minOrderAmount.toDouble());
    out["targetProductId"] = base::toStd(targetProductId);
    out["activeDays"] = std::move(days);
    out["startDate"] = base::toStd(startDate.toLocalTime().toString(iso));
    out["endDate"] = base::toStd(endDate.toLocalTime().toString(iso));
    out["isActive"] = isActive;
    return out;
}

bool Promotion::runsAt(const QDateTime &t) const
{
    if (!isActive)
        return false;
    const QDateTime local = t.toLocalTime();
    // The time of day in the stored dates is dropped: a promotion stored as starting at 14:00
    // already runs from the start of that day, and it lasts to the end of its final day.
    const QDateTime start = startDate.toLocalTime().date().startOfDay();
    const QDateTime end = endDate.toLocalTime().date().endOfDay(); // 23:59:59.999
    if (local < start || local > end)
        return false;
    // Qt numbers the weekdays from 1 for Monday to 7 for Sunday, so a list of 6 and 7 means
    // weekends only.
    return activeDays.isEmpty() || activeDays.contains(local.date().dayOfWeek());
}

} // namespace core
