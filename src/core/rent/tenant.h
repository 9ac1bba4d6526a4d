#pragma once

// A market stall (or room) and its tenant, billed by the day or by the month: one document of
// the shop's `tenants` collection under its id. Value type; any thread.

#include "base/json.h"

#include <QString>

#include <optional>

namespace core {

enum class RentPeriod { Day, Month };

// "day" or "month"; reading, exactly "month" is monthly and anything else daily.
QString rentPeriodKey(RentPeriod period);
RentPeriod rentPeriodFromJson(const base::Json &value);

// The changes of Tenant::copyWith; an unset member keeps the tenant's value.
struct TenantChanges
{
    std::optional<QString> stall;
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<qint64> rate;
    std::optional<RentPeriod> period;
    std::optional<QString> start;
    std::optional<bool> active;
    std::optional<QString> note;
};

struct Tenant
{
    QString id; // "tn" + base-36 epoch milliseconds for new tenants
    QString stall; // stall or room number, shown everywhere; trimmed, unique in the shop
    QString name; // may be empty
    QString phone; // may be empty
    qint64 rate = 0; // rent of one period, whole units of the shop's currency
    RentPeriod period = RentPeriod::Day;
    QString start; // day key of the first day rent is counted from
    bool active = true; // false once moved out: nothing more is owed, history stays
    QString note; // what the stall sells, or any note

    // "ເດືອນ" for a monthly tenant, "ມື້" for a daily one.
    QString unit() const { return period == RentPeriod::Month ? QStringLiteral("ເດືອນ") : QStringLiteral("ມື້"); }

    // None for a value that is not a map, an empty id or stall, or a start that is not a day
    // key.
    static std::optional<Tenant> fromJson(const base::Json &value);
    // id, stall, name, phone (when set), rate, period, start, active (only false), note (when
    // set), in this order.
    base::Json toJson() const;
    // The same id with the changes laid over.
    Tenant copyWith(const TenantChanges &changes) const;

    friend bool operator==(const Tenant &, const Tenant &) = default;
};

} // namespace core
