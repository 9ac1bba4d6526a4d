#pragma once

// The car-wash workers' commissions over a period, added up from the bills the period's query
// returned (newest first, at most `kLimit`): voided bills and bills awaiting payment
// confirmation are left out, as are bills naming no worker (blank names too); a worker is
// known by the trimmed name. Each bill adds its stored `workerCommission` (0 when absent) and
// its `finalAmount`. Pure; value type.

#include "base/json.h"

#include <QString>

#include <vector>

namespace core {

struct WorkerCommission
{
    QString name;
    qint64 bills = 0;
    double commission = 0;
    double sales = 0;
};

struct CommissionReport
{
    static constexpr int kLimit = 3000;

    std::vector<WorkerCommission> workers; // largest commission first
    qint64 bills = 0;
    double commission = 0;
    // The query came back full: older bills of the period may be missing.
    bool limitReached = false;

    static CommissionReport tally(const std::vector<base::Json> &orders);
};

} // namespace core
