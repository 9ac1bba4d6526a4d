// The rent screen's figures for a large market: 1,000 daily tenants, each billed for 400 days
// and holding 300 receipts of one day each.
//
//  - BM_BillableOnly: billablePeriods of every tenant, the floor of any due computation.
//  - BM_RentOverview: RentOverview::of over the same tenants and their 300,000 receipts;
//    `x_billable` is its time over BM_BillableOnly's in the same run (one paid set per
//    tenant from one pass over the receipts keeps it near 1).
//
// Run: build/bench/rent_overview_bench

#include "core/rent/rent_periods.h"
#include "bench/bench_main.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kTenants = 1000;
constexpr int kReceipts = 300;

struct Market
{
    std::vector<core::Tenant> tenants;
    std::vector<core::RentPayment> payments;
    QDateTime now = QDateTime(QDate(2025, 6, 30), QTime(12, 0));
};

const Market &market()
{
    static const Market m = [] {
        Market m;
        const QDate start = m.now.date().addDays(-499);
        for (int t = 0; t < kTenants; ++t) {
            core::Tenant tenant;
            tenant.id = QStringLiteral("tn%1").arg(t);
            tenant.stall = QStringLiteral("S%1").arg(t);
            tenant.rate = 10000;
            tenant.start = core::dayKey(start);
            m.tenants.push_back(tenant);
            for (int r = 0; r < kReceipts; ++r) {
                core::RentPayment p;
                p.id = QStringLiteral("rp%1x%2").arg(t).arg(r);
                p.tenantId = tenant.id;
                p.periods = {core::dayKey(m.now.date().addDays(-r))};
                p.amount = 10000;
                p.ms = QDateTime(m.now.date().addDays(-r), QTime(8, 0)).toMSecsSinceEpoch();
                m.payments.push_back(std::move(p));
            }
        }
        return m;
    }();
    return m;
}

double billableSeconds = 0;

void BM_BillableOnly(benchmark::State &state)
{
    const Market &m = market();
    const core::RentClosed closed;
    for (auto _ : state) {
        qint64 n = 0;
        for (const core::Tenant &t : m.tenants)
            n += core::billablePeriods(t, m.now, closed).size();
        benchmark::DoNotOptimize(n);
    }
}

void BM_RentOverview(benchmark::State &state)
{
    const Market &m = market();
    const core::RentClosed closed;
    for (auto _ : state) {
        const auto o = core::RentOverview::of(m.tenants, m.payments, m.now, closed);
        benchmark::DoNotOptimize(o.outstanding);
    }
}

// Times both in one run and reports the ratio on the overview.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> out = runs;
        for (Run &r : out) {
            const double per = r.GetAdjustedRealTime();
            if (r.benchmark_name().rfind("BM_BillableOnly", 0) == 0)
                billableSeconds = per;
            else if (r.benchmark_name().rfind("BM_RentOverview", 0) == 0 && billableSeconds > 0)
                r.counters["x_billable"] = per / billableSeconds;
        }
        ConsoleReporter::ReportRuns(out);
    }
};

} // namespace

BENCHMARK(BM_BillableOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RentOverview)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
