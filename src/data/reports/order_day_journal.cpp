/*
 * Has SQLite triggers turn changes to orders into rows of rollup_touched, then hands those rows
 * out and deletes them. touched() returns a shop's days with the highest seq among them, and
 * forget() takes that number back once the days are dealt with. The orders table must exist before
 * construction, since the triggers attach to it.
 */
#include "data/reports/order_day_journal.h"

#include "base/sqlite.h"
#include "local_core/local_db.h"

namespace data {

// Notes the day of the row `r` ("NEW" or "OLD"), keeping the earliest time changed that day
// and a sequence number above every one taken so far.
#define VX_NOTE(r)                                                                                 \
    " INSERT INTO rollup_touched (shop_id, utc_day, min_ms, seq) SELECT " r ".shop_id, " r         \
    ".date_ms / 86400000, " r ".date_ms, (SELECT COALESCE(MAX(seq), 0) + 1 FROM rollup_touched)"   \
    " WHERE " r ".date_ms IS NOT NULL"                                                             \
    " ON CONFLICT (shop_id, utc_day) DO UPDATE SET min_ms = MIN(min_ms, excluded.min_ms),"        \
    " seq = excluded.seq;"

// An update notes both the OLD and the NEW row, so a bill moved to another day or shop marks both
// places. IS NOT also compares NULLs: a status going from NULL to 'voided' is noted, where <>
// would yield NULL and miss it.
OrderDayJournal::OrderDayJournal(local_core::LocalDb &store)
    : _store(store)
{
    // The figures the rollup reads: a change of the sync flag or the queue number alone
    // notes nothing.
    _store.database().exec(
            "CREATE TABLE IF NOT EXISTS rollup_touched (shop_id TEXT NOT NULL,"
            " utc_day INTEGER NOT NULL, min_ms INTEGER NOT NULL, seq INTEGER NOT NULL,"
            " PRIMARY KEY (shop_id, utc_day));"
            "CREATE TRIGGER IF NOT EXISTS tr_rollup_order_insert AFTER INSERT ON orders"
            " WHEN NEW.date_ms IS NOT NULL BEGIN" VX_NOTE("NEW") " END;"
            "CREATE TRIGGER IF NOT EXISTS tr_rollup_order_update AFTER UPDATE ON orders"
            " WHEN OLD.raw_json IS NOT NEW.raw_json OR OLD.status IS NOT NEW.status"
            "  OR OLD.final_amount IS NOT NEW.final_amount OR OLD.date_ms IS NOT NEW.date_ms"
            "  OR OLD.payment_method IS NOT NEW.payment_method OR OLD.shop_id IS NOT NEW.shop_id"
            " BEGIN" VX_NOTE("OLD") VX_NOTE("NEW") " END;"
            "CREATE TRIGGER IF NOT EXISTS tr_rollup_order_delete AFTER DELETE ON orders"
            " WHEN OLD.date_ms IS NOT NULL BEGIN" VX_NOTE("OLD") " END;");
}

#undef VX_NOTE

RollupJournal::Taken OrderDayJournal::touched(const QString &shopId)
{
    Taken out;
    base::Statement st(_store.database().handle(),
            "SELECT utc_day, min_ms, seq FROM rollup_touched WHERE shop_id = ? ORDER BY utc_day");
    st.bind(1, shopId);
    while (st.step()) {
        out.days.push_back({st.int64(0), st.int64(1)});
        // Rows come by day, not by seq, so the maximum is kept: 4, 9, 7 gives 9.
        out.upToSeq = std::max(out.upToSeq, st.int64(2));
    }
    return out;
}

// With upToSeq 9, a day noted again as 10 since touched() stays for the next recount.
void OrderDayJournal::forget(const QString &shopId, qint64 upToSeq)
{
    base::Statement st(_store.database().handle(),
            "DELETE FROM rollup_touched WHERE shop_id = ? AND seq <= ?");
    st.bindAll(shopId, upToSeq);
    st.run();
}

} // namespace data
