// A counter sale (saveOrderMap of a three-line sale, with the pending count the repository
// reads after every write) on a counter holding 100,000 orders the server has not taken,
// against the same sale on a counter holding none. The disk's flush is taken out of both
// sides (synchronous = OFF), so the figures are the store's own work.
//
//  - BacklogSaleRatio: sales on the two counters in turns; the ratio of their best rounds
//    (aim: at most 1.1).
//  - BacklogSaleRatioCounted: the same, with the backlog's sale also counting the unsynced
//    orders with COUNT(*), as every write did before the count was kept.
//
// Run: build/bench/backlog_sale_bench

#include "base/clock.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "bench/bench_main.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using base::Json;
using data::PosRepository;

constexpr int kBacklog = 100000;

struct Counter
{
    explicit Counter(int unsynced)
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
        base::Database &db = device->localDb().database();
        db.exec("PRAGMA synchronous = OFF");
        // The backlog as the store keeps it: each order row with its waiting order_create.
        base::Statement fill(db.handle(),
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)"
                " INSERT INTO orders (id, shop_id, date_ms, final_amount, status, raw_json,"
                " synced, created_ms)"
                " SELECT 'B' || i, 'shop1', 1735689600000 + i * 60000, 150000, 'completed',"
                " '{\"id\":\"B' || i || '\"}', 0, 1 FROM n");
        fill.bind(1, qint64(unsynced));
        base::Statement jobs(db.handle(),
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)"
                " INSERT INTO outbox (op, ref_id, payload, created_ms)"
                " SELECT 'order_create', 'B' || i, '{}', 1 FROM n");
        jobs.bind(1, qint64(unsynced));
        db.exec("BEGIN");
        if (unsynced > 0) {
            fill.run();
            jobs.run();
        }
        db.exec("COMMIT");
        shop->refreshPending();

        Json items = Json::array();
        for (int i = 0; i < 3; ++i)
            items.push_back({{"product",
                                     {{"id", "P" + std::to_string(i)}, {"name", "Iced coffee"},
                                             {"cost", 6000.0}}},
                    {"quantity", 2}, {"totalPrice", 50000.0}, {"unitQty", 1}});
        sale = {{"items", items}, {"finalAmount", 150000.0}, {"paymentMethod", "Cash"},
                {"cashierName", "Ann"}, {"status", "completed"}};
    }

    void sell()
    {
        sale["id"] = shop->counterSaleId().toStdString();
        shop->orders().saveOrderMap(sale);
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{1};
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
    Json sale;
};

Counter &counter(int unsynced)
{
    // Live to the end of the run; one of each.
    static Counter *none = new Counter(0);
    static Counter *backlog = new Counter(kBacklog);
    return unsynced == 0 ? *none : *backlog;
}

// Seconds for `n` sales.
template<typename Fn>
double timed(int n, Fn &&sell)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        sell();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

qint64 countUnsynced(Counter &c)
{
    base::Statement st(c.device->localDb().database().handle(),
            "SELECT COUNT(*) FROM orders WHERE synced = 0");
    st.step();
    return st.int64(0);
}

void runRatio(benchmark::State &state, bool countAfterEach)
{
    Counter &none = counter(0);
    Counter &backlog = counter(kBacklog);
    double ratio = 0;
    for (auto _ : state) {
        double a = 1e9, b = 1e9;
        for (int round = 0; round < 10; ++round) {
            a = std::min(a, timed(100, [&] { none.sell(); }));
            b = std::min(b, timed(100, [&] {
                backlog.sell();
                if (countAfterEach)
                    benchmark::DoNotOptimize(countUnsynced(backlog));
            }));
        }
        ratio = b / a;
        state.counters["sale_us"] = a * 1e4;
        state.counters["backlog_sale_us"] = b * 1e4;
    }
    state.counters["ratio"] = ratio;
    state.counters["pending"] = double(backlog.shop->pending());
}

void BacklogSaleRatio(benchmark::State &state)
{
    runRatio(state, false);
}
BENCHMARK(BacklogSaleRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

void BacklogSaleRatioCounted(benchmark::State &state)
{
    runRatio(state, true);
}
BENCHMARK(BacklogSaleRatioCounted)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
