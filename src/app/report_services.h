#pragma once

// The reports' services of the process: the box store of the daily rollup, the rollup itself
// over the runtime's store, the live count and the local-order switch. Made by AppServices;
// the box store opens in the start-up step initBoxStore and the rest over the runtime's
// store on first use, after initRuntime. The page factories are handed them with the page
// services. Event-loop thread.

#include <memory>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace local_core {
class BoxStore;
}

namespace core {
class FirebaseFirestore;
}

namespace data {
class FacadeOrderCount;
class LegacyRuntime;
class LocalStats;
class OrderCache;
class OrderDayJournal;
class OrderStats;
} // namespace data

namespace app {

class ReportServices
{
public:
    ReportServices(base::Prefs &prefs, base::Clock &clock, core::FirebaseFirestore &docs,
            data::LegacyRuntime &runtime);
    ~ReportServices();

    // The start-up step: opens the box file in the app data folder.
    void openBoxStore();

    data::LocalStats &stats();
    data::OrderCache &orderCache();
    // The runtime's store must be open.
    data::OrderStats &orderStats();

private:
    void ensureStore();

    base::Prefs &_prefs;
    core::FirebaseFirestore &_docs;
    base::Clock &_clock;
    data::LegacyRuntime &_runtime; // the store of the day journal and the order figures
    std::unique_ptr<local_core::BoxStore> _boxes;
    std::unique_ptr<data::OrderDayJournal> _journal;
    std::unique_ptr<data::LocalStats> _stats;
    std::unique_ptr<data::FacadeOrderCount> _count;
    std::unique_ptr<data::OrderCache> _orderCache;
    std::unique_ptr<data::OrderStats> _orderStats;
};

} // namespace app
