#pragma once

// The reports area of the store: totals over the orders of a date range.
// LocalDb owns one and hands it out (LocalDb::reports()); the invariants cited are those of
// local_db.h.

#include "local_core/store/store_area.h"

namespace local_core {

class ReportsStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    // Report queries over date_ms in [fromMs, toMs].
    Json summary(const QString &shopId, qint64 fromMs, qint64 toMs);
    std::vector<Json> salesByCashier(const QString &shopId, qint64 fromMs, qint64 toMs);
    std::vector<Json> itemsByCashier(const QString &shopId, qint64 fromMs, qint64 toMs);
    std::vector<Json> orderProductValues(const QString &shopId, qint64 fromMs, qint64 toMs);
};

} // namespace local_core
