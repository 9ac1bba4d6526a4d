/*
 * Owns the reporting objects and builds them in two stages. The constructor makes those that need
 * no open store; the day journal and order figures follow once the runtime's store can be used,
 * and the rollup is made at the first request for it.
 */
#include "app/report_services.h"

#include "core/docstore/firebase_firestore.h"

#include "base/paths.h"
#include "data/orders/order_cache.h"
#include "data/reports/facade_order_count.h"
#include "data/reports/local_stats.h"
#include "data/reports/order_day_journal.h"
#include "data/reports/order_stats.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "local_core/box_store.h"

namespace app {

ReportServices::ReportServices(
        base::Prefs &prefs, base::Clock &clock, core::FirebaseFirestore &docs, data::LegacyRuntime &runtime)
    : _prefs(prefs)
    , _docs(docs)
    , _clock(clock)
    , _runtime(runtime)
    , _boxes(std::make_unique<local_core::BoxStore>(
              base::appDataPath(QStringLiteral("vexlo_boxes.db"))))
    , _count(std::make_unique<data::FacadeOrderCount>(docs))
    , _orderCache(std::make_unique<data::OrderCache>(&prefs, _count.get()))
{ }

// Defined here because the header only declares the owned types, and `unique_ptr` needs them
// complete to delete them.
ReportServices::~ReportServices() = default;

void ReportServices::openBoxStore()
{
    _boxes->open();
    // The order triggers go in at start-up: every order written from now on notes its day.
    ensureStore();
}

void ReportServices::ensureStore()
{
    // The journal and the order figures are made together, so testing the journal covers both and
    // repeated calls do nothing.
    if (_journal)
        return;
    local_core::LocalDb &store = _runtime.root().localDb();
    _journal = std::make_unique<data::OrderDayJournal>(store);
    _orderStats = std::make_unique<data::OrderStats>(store);
}

data::LocalStats &ReportServices::stats()
{
    if (!_stats) {
        // Must come before the options are filled in; otherwise `_journal.get()` below could be
        // null.
        ensureStore();
        data::LocalStats::Options o;
        o.boxes = _boxes.get();
        o.docs = &_docs;
        o.prefs = &_prefs;
        o.clock = &_clock;
        o.journal = _journal.get();
        _stats = std::make_unique<data::LocalStats>(o);
    }
    return *_stats;
}

data::OrderCache &ReportServices::orderCache()
{
    return *_orderCache;
}

data::OrderStats &ReportServices::orderStats()
{
    ensureStore();
    return *_orderStats;
}

} // namespace app
