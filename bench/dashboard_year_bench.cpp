// Cost of the dashboard's "Year" against a plain read of the year's orders through the
// facade, on a year of 100,000 sales (three lines, some priced in baht, a tenth voided).
//
//  - FacadeYearRead: one facade query of the year's orders (the detail load's read).
//  - FirstFigures: the rollup's range read and the live count, what the dashboard shows
//    first; at most 5 % of FacadeYearRead.
//  - DetailLoad: the detail of the year per branch, read from the store's rows.
//  - DetailRatio: that detail against a plain SQLite pass over the year's rows; at most 1.5.
//
// Run: build/bench/dashboard_year_bench [--benchmark_filter=...]

#include "bench/bench_main.h"
#include "bench/forwarding_backend.h"
#include "bench/stats_bench_fixture.h"
#include "data/reports/dashboard_loader.h"
#include "data/reports/order_stats.h"

#include <benchmark/benchmark.h>

namespace {

using base::Json;
using statsbench::Shop;

struct YearShop
{
    YearShop()
    {
        QCoro::waitFor(s.stats->download(QStringLiteral("s1"), {}, QStringLiteral("LAK")));
        count = std::make_unique<data::OrderStats>(s.device->localDb());
        facadeOnly.useBackend(std::make_shared<bench::ForwardingBackend>(s.backend));
    }
    Shop s{statsbench::salesCount(100000)};
    std::unique_ptr<data::OrderStats> count;
    core::FirebaseFirestore facadeOnly; // the same store; the loader reads through queries
};

YearShop &yearShop()
{
    static YearShop y;
    return y;
}

void FacadeYearRead(benchmark::State &state)
{
    YearShop &y = yearShop();
    for (auto _ : state) {
        const core::QuerySnapshot docs = QCoro::waitFor(
                y.s.firestore
                        .collection(QStringLiteral("shops/s1/orders"))
                        .where(QStringLiteral("dateMs"),
                                {.isLessThanOrEqualTo = Json(Shop::yearEnd()),
                                        .isGreaterThanOrEqualTo = Json(Shop::yearStart())})
                        .get());
        benchmark::DoNotOptimize(docs.size());
    }
}
BENCHMARK(FacadeYearRead)->Unit(benchmark::kMillisecond)->Iterations(1);

void FirstFigures(benchmark::State &state)
{
    YearShop &y = yearShop();
    for (auto _ : state) {
        const data::RollupRange r = QCoro::waitFor(y.s.stats->readRange(
                QStringLiteral("s1"), Shop::yearStart(), Shop::yearEnd(), QStringLiteral("LAK")));
        const auto c = y.count->aggSalesCount(
                QStringLiteral("s1"), Shop::yearStart(), Shop::yearEnd(), QStringLiteral("LAK"));
        if (!c || c->bills != y.s._next * 9 / 10 || r.member("bills") != c->bills)
            state.SkipWithError("wrong bills");
        benchmark::DoNotOptimize(r.sums[0]);
    }
}
BENCHMARK(FirstFigures)->Unit(benchmark::kMillisecond);

// The dashboard's loader of the year over `docs`, its figures loaded (which sets the load key).
std::unique_ptr<data::DashboardLoader> yearLoader(YearShop &y, core::FirebaseFirestore &docs)
{
    auto loader = std::make_unique<data::DashboardLoader>(
            docs, *y.s.stats, *y.count, QStringLiteral("s1"), QList<core::Product>{}, y.s.clock);
    loader->setPeriod(QStringLiteral("Year"), core::DayRange{{2025, 1, 1}, {2025, 12, 31}},
            QDateTime(QDate(2025, 12, 31), QTime(12, 0)));
    QCoro::waitFor(loader->loadStats(QStringLiteral("LAK")));
    return loader;
}

// The year's detail; false when its bills are wrong.
bool loadYearDetail(YearShop &y, data::DashboardLoader &loader)
{
    QCoro::waitFor(loader.loadDetail(
            Shop::yearStart(), Shop::yearEnd(), loader.loadKey(), QStringLiteral("LAK")));
    const auto d = loader.detailFor(std::nullopt);
    return d && d->bills == y.s._next * 9 / 10;
}

void DetailLoad(benchmark::State &state)
{
    YearShop &y = yearShop();
    const auto loader = yearLoader(y, y.s.firestore);
    for (auto _ : state) {
        if (!loadYearDetail(y, *loader))
            state.SkipWithError("wrong bills");
    }
}
BENCHMARK(DetailLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// The detail against a plain SQLite pass over the year's rows (statsbench::plainOrderPass), in
// turns, the best of each: the ratio should be at most 1.5. facadeRatio is the same detail
// read through the facade's query instead of the store's rows (once: it is the slow one).
void DetailRatio(benchmark::State &state)
{
    YearShop &y = yearShop();
    const auto lean = yearLoader(y, y.s.firestore);
    const auto throughFacade = yearLoader(y, y.facadeOnly);
    double ratio = 0;
    double facadeRatio = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        double detail = 1e9, plain = 1e9;
        bool right = true;
        for (int turn = 0; turn < 2; ++turn) {
            detail = std::min(detail,
                    statsbench::secondsOf([&] { right = loadYearDetail(y, *lean) && right; }));
            plain = std::min(plain, statsbench::secondsOf([&] {
                rows = statsbench::plainOrderPass(y.s, Shop::yearStart(), Shop::yearEnd());
            }));
        }
        const double facade = statsbench::secondsOf(
                [&] { right = loadYearDetail(y, *throughFacade) && right; });
        if (!right)
            state.SkipWithError("wrong bills");
        ratio = detail / plain;
        facadeRatio = facade / plain;
        state.counters["detailMs"] = detail * 1000;
        state.counters["facadeMs"] = facade * 1000;
        state.counters["plainMs"] = plain * 1000;
    }
    state.counters["rows"] = double(rows);
    state.counters["ratio"] = ratio;
    state.counters["facadeRatio"] = facadeRatio;
}
BENCHMARK(DetailRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
