/*
 * Counts a shop's sales in a time range by reading the matching order amounts row by row and
 * adding them up as money. Failures are logged and come back as no value, so callers can tell them
 * from a period without sales, which gives zero.
 */
#include "data/reports/order_stats.h"

#include "base/error.h"
#include "base/log.h"
#include "base/sqlite.h"
#include "core/money/shop_currency.h"
#include "local_core/local_db.h"

namespace data {

OrderStats::OrderStats(local_core::LocalDb &store)
    : _store(store)
{ }

// The status IS NULL test is needed because NULL NOT IN (...) is not true in SQL and would drop
// those bills.
std::optional<SalesCount> OrderStats::aggSalesCount(
        const QString &shopId, qint64 fromMs, qint64 toMs, const QString &currency)
{
    try {
        // The document's status and finalAmount are these columns (the facade reads them so).
        auto &st = _store.database().cached(
                "SELECT final_amount FROM orders WHERE shop_id = ? AND date_ms >= ? AND date_ms <= ?"
                " AND (status IS NULL OR status NOT IN ('voided', 'pending', 'awaiting'))");
        st.bindAll(shopId, fromMs, toMs);
        SalesCount out{core::shopMoney(0, currency), 0};
        while (st.step()) {
            using Kind = base::Statement::ColumnKind;
            const Kind kind = st.columnKind(0);
            if (kind != Kind::Integer && kind != Kind::Real && kind != Kind::Null) {
                st.reset();
                return std::nullopt;
            }
            // Converted before adding: in whole units, two bills of 10.4 give 20, not 21.
            if (kind != Kind::Null)
                out.sales += core::shopMoney(st.real(0), currency);
            ++out.bills;
        }
        st.reset();
        return out;
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("OrderStats.aggSalesCount: ") + base::errorText(e));
        return std::nullopt;
    }
}

} // namespace data
