#include "data/reports/order_stats.h"

#include "base/error.h"
#include "base/log.h"
#include "base/sqlite.h"
#include "local_core/local_db.h"

namespace data {

OrderStats::OrderStats(local_core::LocalDb &store)
    : _store(store)
{ }

std::optional<SalesCount> OrderStats::aggSalesCount(
        const QString &shopId, qint64 fromMs, qint64 toMs)
{
    try {
        // The document's status and finalAmount are these columns (the facade reads them so).
        auto &st = _store.database().cached(
                "SELECT COUNT(*), TOTAL(final_amount),"
                " COALESCE(SUM(typeof(final_amount) NOT IN ('integer', 'real', 'null')), 0)"
                " FROM orders WHERE shop_id = ? AND date_ms >= ? AND date_ms <= ?"
                " AND (status IS NULL OR status NOT IN ('voided', 'pending', 'awaiting'))");
        st.bindAll(shopId, fromMs, toMs);
        std::optional<SalesCount> out;
        if (st.step() && st.int64(2) == 0)
            out = SalesCount{st.real(1), st.int64(0)};
        st.reset();
        return out;
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("OrderStats.aggSalesCount: ") + base::errorText(e));
        return std::nullopt;
    }
}

} // namespace data
