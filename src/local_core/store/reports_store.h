#pragma once

// The reports area of the store: totals over the orders of a date range.
// LocalDb owns one of each and forwards its public calls here; see local_db.h for what
// each call does and the invariants it keeps.

#include "local_core/store/store_area.h"

namespace local_core {

class ReportsStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    Json summary(const QString &shopId, qint64 fromMs, qint64 toMs);
    std::vector<Json> salesByCashier(const QString &shopId, qint64 fromMs, qint64 toMs);
    std::vector<Json> itemsByCashier(const QString &shopId, qint64 fromMs, qint64 toMs);
    std::vector<Json> orderProductValues(const QString &shopId, qint64 fromMs, qint64 toMs);
};

} // namespace local_core
