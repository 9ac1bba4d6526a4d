#pragma once

// A market stall (or room) and its tenant, billed by the day or by the month. Value type; any
// thread.

#include <QString>

namespace core {

enum class RentPeriod { Day, Month };

struct Tenant
{
    QString stall; // stall or room number, shown everywhere
    QString name; // may be empty
    qint64 rate = 0; // rent of one period
    RentPeriod period = RentPeriod::Day;

    // "ເດືອນ" for a monthly tenant, "ມື້" for a daily one.
    QString unit() const { return period == RentPeriod::Month ? QStringLiteral("ເດືອນ") : QStringLiteral("ມື້"); }
};

} // namespace core
