// Cost of the daily rollup against reading the orders it is made of.
//
//  - FacadePages: every page of 25 of 100,000 sales read through the facade alone.
//  - FirstDownload: the first download of those sales into an empty box (no pauses); it
//    should cost at most 1.5x FacadePages.
//  - FirstDownloadRatio: that download against a plain SQLite pass over the same rows; at
//    most 1.5.
//  - DeltaDownload: a download after 10 new sales; at most 5 % of FacadePages.
//  - ReadRangeYear: one year's range read from a box of five years (1,826 days); at most 2x
//    DecodeYear, which decodes that year's 366 values alone.
//
// Run: build/bench/local_stats_bench [--benchmark_filter=...]

#include "bench/bench_main.h"
#include "bench/stats_bench_fixture.h"
#include "core/reports/daily_rollup.h"

#include <QCoreApplication>

#include <limits>

#include <benchmark/benchmark.h>

namespace {

using base::Json;
using statsbench::Shop;

constexpr int kSales = 100000;

Shop &bigShop()
{
    static Shop shop(statsbench::salesCount(kSales));
    return shop;
}

void FacadePages(benchmark::State &state)
{
    Shop &s = bigShop();
    for (auto _ : state)
        benchmark::DoNotOptimize(statsbench::readPages(s.firestore, 0));
    (void)s;
}
BENCHMARK(FacadePages)->Unit(benchmark::kMillisecond)->Iterations(1);

void FirstDownload(benchmark::State &state)
{
    Shop &s = bigShop();
    for (auto _ : state) {
        state.PauseTiming();
        QCoro::waitFor(s.stats->reset(QStringLiteral("s1")));
        state.ResumeTiming();
        benchmark::DoNotOptimize(
                QCoro::waitFor(s.stats->download(QStringLiteral("s1"), {}, QStringLiteral("LAK"))));
    }
}
BENCHMARK(FirstDownload)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first download against a plain SQLite pass over the same rows (statsbench::plainOrderPass),
// in turns, the best of each: the ratio should be at most 1.5.
void FirstDownloadRatio(benchmark::State &state)
{
    Shop &s = bigShop();
    double ratio = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        double download = 1e9, plain = 1e9;
        for (int turn = 0; turn < 2; ++turn) {
            QCoro::waitFor(s.stats->reset(QStringLiteral("s1")));
            download = std::min(download, statsbench::secondsOf([&] {
                QCoro::waitFor(s.stats->download(QStringLiteral("s1"), {}, QStringLiteral("LAK")));
            }));
            plain = std::min(plain, statsbench::secondsOf([&] {
                rows = statsbench::plainOrderPass(s, 0, std::numeric_limits<qint64>::max());
            }));
        }
        ratio = download / plain;
        state.counters["downloadMs"] = download * 1000;
        state.counters["plainMs"] = plain * 1000;
    }
    state.counters["rows"] = double(rows);
    state.counters["ratio"] = ratio;
}
BENCHMARK(FirstDownloadRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

void DeltaDownload(benchmark::State &state)
{
    Shop &s = bigShop();
    QCoro::waitFor(s.stats->download(QStringLiteral("s1"), {}, QStringLiteral("LAK")));
    // The framework runs this more than once to settle the iterations: each run's sales come
    // after the last run's, so they are new sales above the mark, never late ones below it
    // (those make the download count their day again, a different cost).
    static qint64 at = Shop::yearEnd() + 1000;
    for (auto _ : state) {
        state.PauseTiming();
        s.add(10, at, 1000);
        at += 100000;
        // The store's change events of the new sales reach their listeners now, not inside
        // the timed download.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
                QCoro::waitFor(s.stats->download(QStringLiteral("s1"), {}, QStringLiteral("LAK"))));
    }
}
BENCHMARK(DeltaDownload)->Unit(benchmark::kMillisecond);

// A box of five years of day records.
struct FiveYears
{
    FiveYears()
    {
        s.boxes->openBox(data::LocalStats::boxName(QStringLiteral("s1")))->clear();
        std::vector<std::pair<QString, QString>> days;
        core::rollup::DayFigures f;
        for (size_t i = 0; i < f.v.size(); ++i)
            f[i] = 1234.5 * double(i + 1);
        const QString record = QString::fromUtf8(base::dumpJson(core::rollup::recordOf(f)));
        for (QDate d(2021, 1, 1); d <= QDate(2025, 12, 31); d = d.addDays(1)) {
            days.emplace_back(core::rollup::dayKeyOfMs(QDateTime(d, QTime(12, 0)).toMSecsSinceEpoch()), record);
            if (d.year() == 2024)
                year.push_back(record);
        }
        s.boxes->openBox(data::LocalStats::boxName(QStringLiteral("s1")))->putAll(days);
    }
    Shop s{0};
    std::vector<QString> year;
};

FiveYears &fiveYears()
{
    static FiveYears f;
    return f;
}

void ReadRangeYear(benchmark::State &state)
{
    FiveYears &f = fiveYears();
    const qint64 from = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2024, 12, 31), QTime(23, 0)).toMSecsSinceEpoch();
    for (auto _ : state) {
        const data::RollupRange r = QCoro::waitFor(
                f.s.stats->readRange(QStringLiteral("s1"), from, to, QStringLiteral("LAK")));
        if (r.days != 366)
            state.SkipWithError("wrong day count");
        benchmark::DoNotOptimize(r.sums[0]);
    }
}
BENCHMARK(ReadRangeYear)->Unit(benchmark::kMicrosecond);

void DecodeYear(benchmark::State &state)
{
    FiveYears &f = fiveYears();
    for (auto _ : state) {
        double sum = 0;
        for (const QString &v : f.year)
            sum += base::parseJson(v.toUtf8())["sales"].get<double>();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(DecodeYear)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
