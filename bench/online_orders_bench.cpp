// The online orders desk over 5,000 stored orders: the tab counts, the buyer index and every
// card's buyer record and chips, against one pass that only normalises each buyer's phone
// (the least any buyer lookup must do). The desk should stay within a few such passes;
// all chips of every card are measured beside them for scale.

#include "base/json_reader.h"
#include "bench/bench_main.h"
#include "core/online/online_orders_view.h"
#include "core/storefront/cod_guard.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const char *const kBenchStatuses[] = {"new", "confirmed", "packed", "shipped", "completed", "returned", "cancelled"};

std::vector<base::Json> benchOrders()
{
    std::vector<base::Json> orders;
    for (int i = 0; i < 5000; ++i) {
        const std::string phone = "+856 20 55" + std::to_string(100000 + i % 1700);
        orders.push_back(base::Json{{"id", "sf-" + std::to_string(i)},
                                    {"status", kBenchStatuses[i % 7]},
                                    {"createdMs", i},
                                    {"customer", base::Json{{"name", "Buyer"}, {"phone", phone}}},
                                    {"payment", base::Json{{"method", i % 2 ? "cod" : "qr"}}},
                                    {"suspect", i % 11 ? base::Json::array() : base::Json::array({"bot"})}});
    }
    return orders;
}

void BM_NormPhonePass(benchmark::State &state)
{
    const std::vector<base::Json> orders = benchOrders();
    for (auto _ : state) {
        qsizetype total = 0;
        for (const base::Json &o : orders)
            total += core::normPhone(base::jAnyText(o.at("customer"), "phone")).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_NormPhonePass)->Unit(benchmark::kMillisecond);

void BM_TabsCountsAndBuyerChips(benchmark::State &state)
{
    const std::vector<base::Json> orders = benchOrders();
    for (auto _ : state) {
        const auto counts = core::onlineTabCounts(orders);
        const core::BuyerIndex index(orders, {});
        qsizetype chips = counts[0];
        for (const base::Json &o : orders)
            chips += index.historyOf(o).shortLabel().size();
        benchmark::DoNotOptimize(chips);
    }
}
BENCHMARK(BM_TabsCountsAndBuyerChips)->Unit(benchmark::kMillisecond);

// Every chip of every card, for scale.
void BM_AllCardChips(benchmark::State &state)
{
    const std::vector<base::Json> orders = benchOrders();
    const core::BuyerIndex index(orders, {});
    for (auto _ : state) {
        qsizetype chips = 0;
        for (const base::Json &o : orders)
            chips += core::onlineCardChips(o, index.historyOf(o), 0).size();
        benchmark::DoNotOptimize(chips);
    }
}
BENCHMARK(BM_AllCardChips)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
