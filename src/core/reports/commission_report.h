#pragma once

// The car-wash workers' commissions over a period, added up from the bills the period's query
// returned (newest first, at most `kLimit`): voided bills and bills awaiting payment
// confirmation are left out, as are bills naming no worker (blank names too); a worker is
// known by the trimmed name. Each bill adds its stored `workerCommission` (0 when absent) and
// its `finalAmount`. Amounts are base::Money in the shop's base currency, each bill's rounded
// once to the unit as it is read, so the totals are exactly the sums of the workers' rows.
// Pure; value type.

#include "base/json.h"
#include "base/money.h"

#include <QString>

#include <vector>

namespace core {

struct WorkerCommission
{
    QString name;
    qint64 bills = 0;
    base::Money commission;
    base::Money sales;
};

struct CommissionReport
{
    static constexpr int kLimit = 3000;

    std::vector<WorkerCommission> workers; // largest commission first
    qint64 bills = 0;
    base::Money commission;
    // The query came back full: older bills of the period may be missing.
    bool limitReached = false;

    // `currency`: the base currency the bills' amounts are in.
    static CommissionReport tally(const std::vector<base::Json> &orders, const QString &currency);
};

} // namespace core
