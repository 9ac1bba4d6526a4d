// Cost of the dashboard's "Year" against a plain read of the year's orders through the
// facade, on a year of 100,000 sales (three lines, some priced in baht, a tenth voided).
//
//  - FacadeYearRead: one facade query of the year's orders (the detail load's read).
//  - FirstFigures: the rollup's range read and the live count, what the dashboard shows
//    first; at most 5 % of FacadeYearRead.
//  - DetailLoad: the detail of the year per branch from that read; at most 2x FacadeYearRead.
//
// Run: build/bench/dashboard_year_bench [--benchmark_filter=...]

#include "bench/bench_main.h"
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
    }
    Shop s{statsbench::salesCount(100000)};
    std::unique_ptr<data::OrderStats> count;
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

void DetailLoad(benchmark::State &state)
{
    YearShop &y = yearShop();
    data::DashboardLoader loader(y.s.firestore, *y.s.stats, *y.count, QStringLiteral("s1"), {}, y.s.clock);
    loader.setPeriod(QStringLiteral("Year"), core::DayRange{{2025, 1, 1}, {2025, 12, 31}},
            QDateTime(QDate(2025, 12, 31), QTime(12, 0)));
    QCoro::waitFor(loader.loadStats(QStringLiteral("LAK"))); // sets the load key
    const QString key = loader.loadKey();
    for (auto _ : state) {
        QCoro::waitFor(
                loader.loadDetail(Shop::yearStart(), Shop::yearEnd(), key, QStringLiteral("LAK")));
        const auto d = loader.detailFor(std::nullopt);
        if (!d || d->bills != y.s._next * 9 / 10)
            state.SkipWithError("wrong bills");
    }
}
BENCHMARK(DetailLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
