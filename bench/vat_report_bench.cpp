// Cost of the tax screen's monthly VAT figures against the read they are made from, on a
// month of 20,000 sales of three lines each (60,000 rows; every tenth sale voided).
//
//  - OrderProductValues: the month's rows from the store alone.
//  - VatFigures: the same read and the VAT report over it, with a tenth of the products
//    exempt; at most 1.5x OrderProductValues.
//  - VatReportOverRows: the VAT report alone, over the month's rows read once before.
// At exit it prints the median run of the first two in this run and their ratio.
//
// Run: build/bench/vat_report_bench [--benchmark_filter=...]

#include "bench/bench_main.h"
#include "bench/stats_bench_fixture.h"
#include "core/common/report_range.h"
#include "core/tax/vat_report.h"
#include "core/tax/tax_settings.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using statsbench::Shop;

qint64 monthStart()
{
    return QDateTime(QDate(2025, 3, 1), QTime(0, 0)).toMSecsSinceEpoch();
}

core::ReportRange month()
{
    return core::ReportRange::custom(QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
            QDateTime(QDate(2025, 3, 31), QTime(12, 0)), QStringLiteral("03/2025"));
}

struct MonthShop
{
    MonthShop() { s.add(statsbench::salesCount(20000), monthStart(), 31LL * 86400000 / statsbench::salesCount(20000)); }
    Shop s{0};
};

Shop &monthShop()
{
    static MonthShop m;
    return m.s;
}

// benchmark -> the wall ms of each of its runs, over every repetition
std::map<std::string, std::vector<double>> g_vatMs;

// The median run: a run slowed by the machine's other work moves it little.
double medianMs(const std::string &name)
{
    const auto found = g_vatMs.find(name);
    if (found == g_vatMs.end() || found->second.empty())
        return 0;
    std::vector<double> runs = found->second;
    const auto middle = runs.begin() + std::ptrdiff_t(runs.size() / 2);
    std::nth_element(runs.begin(), middle, runs.end());
    return *middle;
}

void OrderProductValues(benchmark::State &state)
{
    Shop &s = monthShop();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const std::vector<base::Json> rows = s.shop->reports().orderProductValues(month());
        benchmark::DoNotOptimize(rows.size());
        g_vatMs["read"].push_back(double(t.nsecsElapsed()) / 1e6);
    }
}
BENCHMARK(OrderProductValues)->Unit(benchmark::kMillisecond);

void VatFigures(benchmark::State &state)
{
    Shop &s = monthShop();
    QSet<QString> exempt;
    for (int i = 0; i < 200; i += 10)
        exempt.insert(QStringLiteral("P%1").arg(i));
    const core::TaxSettings settings(QStringLiteral("vat"), QStringLiteral("trade"), 10, QString(), exempt);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const std::vector<base::Json> rows = s.shop->reports().orderProductValues(month());
        const core::VatReport report = core::vatReport(rows, settings, QStringLiteral("LAK"));
        if (report.orders <= 0)
            state.SkipWithError("no orders");
        benchmark::DoNotOptimize(report.vatTotal);
        g_vatMs["vat"].push_back(double(t.nsecsElapsed()) / 1e6);
    }
}
BENCHMARK(VatFigures)->Unit(benchmark::kMillisecond);

void VatReportOverRows(benchmark::State &state)
{
    Shop &s = monthShop();
    QSet<QString> exempt;
    for (int i = 0; i < 200; i += 10)
        exempt.insert(QStringLiteral("P%1").arg(i));
    const core::TaxSettings settings(QStringLiteral("vat"), QStringLiteral("trade"), 10, QString(), exempt);
    const std::vector<base::Json> rows = s.shop->reports().orderProductValues(month());
    for (auto _ : state) {
        const core::VatReport report = core::vatReport(rows, settings, QStringLiteral("LAK"));
        if (report.orders <= 0)
            state.SkipWithError("no orders");
        benchmark::DoNotOptimize(report.vatTotal);
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(VatReportOverRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Core, {}, [] {
        if (medianMs("read") > 0 && medianMs("vat") > 0)
            std::printf("VAT figures of a month of 20,000 sales: %.1f ms, the read alone %.1f ms "
                        "(median runs): ratio %.2f\n",
                    medianMs("vat"), medianMs("read"), medianMs("vat") / medianMs("read"));
        std::fflush(stdout);
    });
}
