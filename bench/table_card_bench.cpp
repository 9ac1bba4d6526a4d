// Cost of one spot card's live query on the table monitor (the table's rounds: its pending
// orders by table name and status), which every visible card runs again on each change of
// the shop's orders. A shop's store keeps every paid order as well: the query must not grow
// with them.
//
//  - BM_CardQuery/0: 300 pending orders over 40 tables and nothing else.
//  - BM_CardQuery/20000: the same 300 pending orders among 20,000 paid ones.
//  - At the end, both stores are timed alternately in the same run; the program fails when
//    the query over the full store costs more than 1.5 times the one over the pending alone.
//
// Run: build/bench/table_card_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/random.h"
#include "core/docstore/firebase_firestore.h"
#include "data/tables/table_rounds.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "local_core/savepoint.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include <benchmark/benchmark.h>

namespace {

using base::Json;
using data::PosRepository;

const QString shopId = QStringLiteral("shop1");
constexpr int pendingCount = 300;

struct Store
{
    explicit Store(int paid)
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        PosRepository &shop = device->forShop(shopId);
        local_core::Savepoint tx(device->localDb().database());
        auto order = [&](int i, bool pending) {
            const std::string table = "Table " + std::to_string(i % 40 + 1);
            const Json items =
                    Json::array({{{"product",
                                          {{"id", "P1"}, {"name", "ເຝີ"}, {"priceM", 25000.0},
                                                  {"category", "Food"}, {"image", ""}}},
                            {"size", "Normal"}, {"ice", ""}, {"toppings", Json::array()},
                            {"quantity", 1}, {"totalPrice", 25000.0}}});
            shop.orders().saveOrderMap({{"id", (pending ? "TBL-" : "INV-") + std::to_string(i)},
                    {"items", items}, {"totalAmount", 25000.0}, {"finalAmount", 25000.0},
                    {"paymentMethod", pending ? "Pending" : "Cash"},
                    {"status", pending ? "pending" : "completed"}, {"tableName", table},
                    {"orderType", "Dine-in"}, {"date", clock.nowMs() - qint64(i) * 60000}});
        };
        for (int i = 0; i < paid; ++i)
            order(i, false);
        for (int i = 0; i < pendingCount; ++i)
            order(paid + i, true);
        tx.release();
        backend = std::make_shared<data::RepoFsBackend>(*device);
        firestore.useBackend(backend);
    }

    // One run of a card's query against this store.
    int query() const
    {
        return data::TableRounds::pendingIn(firestore, shopId, QStringLiteral("Table 5")).snapshotNow().size();
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{1};
    std::unique_ptr<PosRepository> device;
    std::shared_ptr<data::RepoFsBackend> backend;
    mutable core::FirebaseFirestore firestore; // this store's own; the rounds take it to read
};

// Made once the application exists and closed before it goes.
std::unique_ptr<Store> pendingOnly;
std::unique_ptr<Store> full;

const Store &store(int paid)
{
    return paid == 0 ? *pendingOnly : *full;
}

void BM_CardQuery(benchmark::State &state)
{
    const Store &s = store(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.query());
}
BENCHMARK(BM_CardQuery)->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Median of `runs` timings of each store, taken alternately so that both see the same load.
double fullToPendingRatio(int runs)
{
    std::vector<qint64> alone, full;
    for (int i = 0; i < runs; ++i) {
        for (int which : {0, 20000}) {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(store(which).query());
            (which == 0 ? alone : full).push_back(t.nsecsElapsed());
        }
    }
    auto median = [](std::vector<qint64> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return double(v[v.size() / 2]);
    };
    return median(full) / median(alone);
}

int verdict = 0;

} // namespace

int main(int argc, char **argv)
{
    const auto open = [] {
        pendingOnly = std::make_unique<Store>(0);
        full = std::make_unique<Store>(20000);
    };
    const int rc = bench::runAll(argc, argv, bench::QtApp::Core, open, [] {
        const double ratio = fullToPendingRatio(200);
        std::printf(
                "card query with 20000 paid orders / pending alone: %.2f (limit 1.50)\n", ratio);
        verdict = ratio <= 1.5 ? 0 : 1;
        full.reset();
        pendingOnly.reset();
    });
    return rc != 0 ? rc : verdict;
}
