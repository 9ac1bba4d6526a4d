/*
 * Reads and writes tenants and rent receipts as JSON documents. Reading refuses a document only
 * when it is no object or lacks a field the record cannot do without; other fields fall back to a
 * default, so one bad value does not lose the record. Writing leaves out several fields that hold
 * their default, and reading restores that default from their absence, so both directions have to
 * be changed together.
 */
#include "core/rent/rent_payment.h"

#include "base/json_reader.h"
#include "core/rent/rent_json.h"
#include "core/rent/rent_periods.h"
#include "core/rent/tenant.h"

#include <cmath>

namespace core {


QString rentPeriodKey(RentPeriod period)
{
    return period == RentPeriod::Month ? QStringLiteral("month") : QStringLiteral("day");
}

// A missing field, another type and any text but "month" read as Day. is_string is tested first
// because get_ref throws on a value of another type.
RentPeriod rentPeriodFromJson(const base::Json &value)
{
    return value.is_string() && value.get_ref<const std::string &>() == "month" ? RentPeriod::Month : RentPeriod::Day;
}

qint64 rentWhole(const base::Json &map, const char *key, bool round)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    const double v = it->get<double>();
    // The bound lies below 2^63, about 9.22e18, so the conversions that follow stay within qint64.
    // With `round`, 2.5 gives 3 and -2.5 gives -3; without it they give 2 and -2.
    if (!std::isfinite(v) || std::fabs(v) > 9e18)
        return 0;
    return round ? qint64(std::llround(v)) : qint64(std::trunc(v));
}

std::optional<Tenant> Tenant::fromJson(const base::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    Tenant t;
    t.id = base::jAnyText(value, "id");
    t.stall = base::jAnyText(value, "stall").trimmed();
    t.start = base::jAnyText(value, "start");
    // parseDayKey serves only as a check here; `start` keeps the text as stored.
    if (t.id.isEmpty() || t.stall.isEmpty() || !parseDayKey(t.start))
        return std::nullopt;
    t.name = base::jAnyText(value, "name");
    t.phone = base::jAnyText(value, "phone");
    t.rate = rentWhole(value, "rate", true);
    t.period = rentPeriodFromJson(value.value("period", base::Json()));
    const auto active = value.find("active");
    // Only a stored false makes the tenant inactive; a missing field or another type counts as
    // active, which is why toJson writes the field only when it is false.
    t.active = !(active != value.end() && active->is_boolean() && !active->get<bool>());
    t.note = base::jAnyText(value, "note");
    return t;
}

base::Json Tenant::toJson() const
{
    base::Json j = base::Json::object();
    j["id"] = id.toStdString();
    j["stall"] = stall.toStdString();
    j["name"] = name.toStdString();
    if (!phone.isEmpty())
        j["phone"] = phone.toStdString();
    j["rate"] = rate;
    j["period"] = rentPeriodKey(period).toStdString();
    j["start"] = start.toStdString();
    if (!active)
        j["active"] = false;
    if (!note.isEmpty())
        j["note"] = note.toStdString();
    return j;
}

// An unset field of `c` keeps the present value, while a set but empty text replaces it, so a note
// or phone can be cleared. The id is carried over unchanged.
Tenant Tenant::copyWith(const TenantChanges &c) const
{
    Tenant t = *this;
    if (c.stall)
        t.stall = *c.stall;
    if (c.name)
        t.name = *c.name;
    if (c.phone)
        t.phone = *c.phone;
    if (c.rate)
        t.rate = *c.rate;
    if (c.period)
        t.period = *c.period;
    if (c.start)
        t.start = *c.start;
    if (c.active)
        t.active = *c.active;
    if (c.note)
        t.note = *c.note;
    return t;
}


// --- Payments ----------------------------------------------------------------------------

QString RentPayment::receiptNo() const
{
    // The id "rpm8abc123" gives "RABC123".
    return (u'R' + id.right(6)).toUpper();
}

QStringList RentPayment::sales() const
{
    if (!saleIds.isEmpty())
        return saleIds;
    return saleId.isEmpty() ? QStringList() : QStringList{saleId};
}

std::optional<RentPayment> RentPayment::fromJson(const base::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    RentPayment p;
    p.id = base::jAnyText(value, "id");
    p.tenantId = base::jAnyText(value, "tenantId");
    if (p.id.isEmpty() || p.tenantId.isEmpty())
        return std::nullopt;
    p.stall = base::jAnyText(value, "stall");
    p.name = base::jAnyText(value, "name");
    // An entry that is not text is kept as its JSON text instead of being dropped, so the number
    // of periods stays as stored; RentOverview::of divides the amount by that number.
    if (const auto list = value.find("periods"); list != value.end() && list->is_array())
        for (const base::Json &k : *list)
            p.periods.append(k.is_string() ? QString::fromStdString(k.get<std::string>())
                                           : QString::fromStdString(k.dump()));
    p.amount = rentWhole(value, "amount", true);
    const auto method = value.find("method");
    // Anything but the exact text "Transfer" reads as Cash.
    p.method = method != value.end() && method->is_string() && method->get_ref<const std::string &>() == "Transfer"
            ? QStringLiteral("Transfer")
            : QStringLiteral("Cash");
    p.ms = rentWhole(value, "ms", false);
    p.by = base::jAnyText(value, "by");
    p.saleId = base::jAnyText(value, "saleId");
    if (const auto list = value.find("saleIds"); list != value.end() && list->is_array())
        for (const base::Json &k : *list)
            if (k.is_string())
                p.saleIds.append(QString::fromStdString(k.get<std::string>()));
    const auto voided = value.find("voided");
    // Only a stored true voids the receipt; a missing field or another type leaves it valid.
    p.voided = voided != value.end() && voided->is_boolean() && voided->get<bool>();
    return p;
}

base::Json RentPayment::toJson() const
{
    base::Json j = base::Json::object();
    j["id"] = id.toStdString();
    j["tenantId"] = tenantId.toStdString();
    j["stall"] = stall.toStdString();
    j["name"] = name.toStdString();
    base::Json keys = base::Json::array();
    for (const QString &k : periods)
        keys.push_back(k.toStdString());
    j["periods"] = keys;
    j["amount"] = amount;
    j["method"] = method.toStdString();
    j["ms"] = ms;
    if (!by.isEmpty())
        j["by"] = by.toStdString();
    if (!saleId.isEmpty())
        j["saleId"] = saleId.toStdString();
    if (!saleIds.isEmpty()) {
        base::Json sales = base::Json::array();
        for (const QString &k : saleIds)
            sales.push_back(k.toStdString());
        j["saleIds"] = sales;
    }
    if (voided)
        j["voided"] = true;
    return j;
}

} // namespace core
