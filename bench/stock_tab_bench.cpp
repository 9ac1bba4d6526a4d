// One keystroke in the stock room's product search over 10,000 products: filtering, ordering
// and the summary cards, against copying the same list and sorting it by stock.

#include "base/clock.h"
#include "bench/bench_main.h"
#include "core/stock/stock_list.h"

#include <algorithm>
#include <random>

namespace {

constexpr int kStockTabProducts = 10000;

const QList<core::Product> &stockTabProducts()
{
    static const QList<core::Product> products = [] {
        QList<core::Product> out;
        std::mt19937 rng(84);
        for (int i = 0; i < kStockTabProducts; ++i) {
            // Five padded digits make the ids sort as text in the same order as their numbers,
            // p00000 to p09999.
            core::Product p(QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0')),
                    QStringLiteral("Product %1 ສິນຄ້າ").arg(i), base::Money::ofUnits(1000, QStringLiteral("LAK")), QStringLiteral("Food"), QString());
            p.trackStock = rng() % 4 != 0;
            // Whole numbers from -5 to 54. The cast to double comes first, so a draw below 5 goes
            // negative instead of wrapping as unsigned.
            p.stock = double(rng() % 60) - 5;
            p.cost = core::UnitCost(500);
            // Every tenth product gets a date from 2025-01-15 to 2025-09-15. The month must stay a
            // single digit, because the literal already supplies its leading zero.
            if (i % 10 == 0)
                p.expiryDate = QStringLiteral("2025-0%1-15").arg(1 + int(rng() % 9));
            // 400 products carry two identical variants, and the product's own stock is left as
            // drawn, not set to their sum.
            if (i % 25 == 0) {
                core::ProductVariant v;
                v.size = QStringLiteral("M");
                v.stock = double(rng() % 9);
                p.variants = {v, v};
            }
            out.append(p);
        }
        return out;
    }();
    return products;
}

void BM_StockTabKeystroke(benchmark::State &state)
{
    const QList<core::Product> &products = stockTabProducts();
    base::ManualClock clock;
    core::StockListFilter filter;
    // Letter case aside, this text occurs in 1,111 names: those numbered 1, 10 to 19, 100 to 199
    // and 1000 to 1999.
    filter.search = QStringLiteral("product 1");
    for (auto _ : state) {
        QList<core::Product> shown = core::filterStockList(products, filter, clock);
        // The summary is given the whole list, not the filtered one, so the search text does not
        // change its input.
        core::StockSummary summary = core::summarizeStock(products, clock, QStringLiteral("LAK"));
        benchmark::DoNotOptimize(shown.data());
        benchmark::DoNotOptimize(&summary);
    }
}
BENCHMARK(BM_StockTabKeystroke)->Unit(benchmark::kMillisecond);

// The yardstick: the whole list copied and stably sorted by stock.
void BM_CopyAndSortByStock(benchmark::State &state)
{
    const QList<core::Product> &products = stockTabProducts();
    for (auto _ : state) {
        QList<core::Product> sorted = products;
        // Only 60 stock values exist for 10,000 products, so about 167 share each one; the stable
        // sort keeps those in list order.
        std::stable_sort(sorted.begin(), sorted.end(),
                [](const core::Product &a, const core::Product &b) { return a.stock < b.stock; });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_CopyAndSortByStock)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
