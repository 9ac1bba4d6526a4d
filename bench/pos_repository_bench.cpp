// Cost of the repository's product reads, which the product grid, the pickers and the
// facade make often, and of a counter sale saved from its order map.
//
//  - loadProducts over a catalogue of N products with the decoded JSON cached (every read
//    after the first), and cold (after a catalogue change emptied the cache).
//  - The same cached read for a shop that keeps warehouse stock: the warehouse map is
//    rebuilt from the inventory documents on every read.
//  - saveOrderMap of a three-line sale: the order row, its lines and the order_create job in
//    one transaction (synchronous=FULL), plus the pending count read afterwards.
//
// Run: build/bench/pos_repository_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/random.h"
#include "core/catalogue/product.h"
#include "data/store/pos_repository.h"
#include "local_core/savepoint.h"
#include "bench/bench_main.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

using base::Json;
using data::PosRepository;

struct Fixture
{
    explicit Fixture(int products, bool warehouse)
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
        local_core::Savepoint tx(device->localDb().database());
        for (int i = 0; i < products; ++i) {
            core::Product p(QStringLiteral("P%1").arg(i), QStringLiteral("Product %1").arg(i),
                    base::Money::fromDouble(15000 + i, QStringLiteral("LAK")), QStringLiteral("Drink"),
                    QStringLiteral("https://img/%1.png").arg(i));
            p.trackStock = true;
            p.stock = 20;
            p.units = {core::ProductUnit(QStringLiteral("Box"),
                    base::Money::ofUnits(150000, QStringLiteral("LAK")), 12, QString())};
            p.recipe = {core::RecipeLine(QStringLiteral("milk"), QStringLiteral("Milk"), 1.5, 2, 0,
                    QStringLiteral("both"))};
            shop->catalogue().saveProduct(p);
            if (warehouse) {
                shop->documents().applyRemoteDoc(QStringLiteral("inventory_products"),
                        QStringLiteral("ip%1").arg(i), {{"productId", p.id.toStdString()}});
                shop->documents().applyRemoteDoc(QStringLiteral("inventory_balances"),
                        QStringLiteral("b%1").arg(i),
                        {{"warehouseId", "w1"}, {"productId", p.id.toStdString()},
                                {"quantity", 7}});
            }
        }
        if (warehouse)
            shop->documents().applyRemoteDoc(QStringLiteral("inventory_devices"),
                    shop->stockDeviceId(), {{"warehouseId", "w1"}});
        tx.release();
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{1};
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
};

void BM_LoadProductsCached(benchmark::State &state)
{
    Fixture f(int(state.range(0)), false);
    f.shop->catalogue().loadProducts(QStringLiteral("LAK"));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.shop->catalogue().loadProducts(QStringLiteral("LAK")));
}
BENCHMARK(BM_LoadProductsCached)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LoadProductsCold(benchmark::State &state)
{
    Fixture f(int(state.range(0)), false);
    const core::Product extra(
            QStringLiteral("X"), QStringLiteral("Extra"), base::Money::ofUnits(1000, QStringLiteral("LAK")), QStringLiteral("Drink"), QString());
    for (auto _ : state) {
        state.PauseTiming();
        // A product added and removed: the catalogue revision moves, the cache empties.
        f.shop->catalogue().saveProduct(extra);
        f.shop->catalogue().deleteProduct(extra.id);
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.shop->catalogue().loadProducts(QStringLiteral("LAK")));
    }
}
BENCHMARK(BM_LoadProductsCold)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LoadProductsWarehouseCached(benchmark::State &state)
{
    Fixture f(int(state.range(0)), true);
    f.shop->catalogue().loadProducts(QStringLiteral("LAK"));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.shop->catalogue().loadProducts(QStringLiteral("LAK")));
}
BENCHMARK(BM_LoadProductsWarehouseCached)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SaveOrderMap(benchmark::State &state)
{
    Fixture f(0, false);
    Json items = Json::array();
    for (int i = 0; i < 3; ++i)
        items.push_back({{"product",
                                 {{"id", "P" + std::to_string(i)}, {"name", "Iced coffee"},
                                         {"cost", 6000.0}}},
                {"quantity", 2}, {"totalPrice", 50000.0}, {"unitQty", 1}});
    Json sale = {{"items", items}, {"finalAmount", 150000.0}, {"paymentMethod", "Cash"},
            {"cashierName", "Ann"}, {"status", "completed"}};
    for (auto _ : state) {
        sale["id"] = f.shop->counterSaleId().toStdString();
        f.shop->orders().saveOrderMap(sale);
    }
}
BENCHMARK(BM_SaveOrderMap)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
