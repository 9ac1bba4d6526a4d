// Making and storing the codes of 2,000 products without one, against committing the same
// code updates alone in one transaction: the cost of building the lines and checking every
// made code against the shop's barcodes.
//
// Run: build/bench/label_items_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/random.h"
#include "bench/bench_main.h"
#include "core/money/shop_currency.h"
#include "data/catalogue/label_code_book.h"
#include "data/store/pos_repository.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

using data::PosRepository;

constexpr int kLabelProducts = 2000;

struct LabelFixture
{
    LabelFixture()
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
    }
    // A round of products without codes, stored, with ids apart from every earlier round.
    QList<core::Product> round(int r)
    {
        QList<core::Product> out;
        shop->atomically([&] {
            for (int i = 0; i < kLabelProducts; ++i) {
                core::Product p(QStringLiteral("p%1-%2").arg(r).arg(i), QStringLiteral("Item %1").arg(i), base::Money::ofUnits(1000, QStringLiteral("LAK")),
                        QStringLiteral("Food"), QString());
                shop->catalogue().saveProduct(p);
                out.append(p);
            }
        });
        return out;
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{1};
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
};

// Each iteration on a fresh store of 2,000 products, so the shop's barcodes read are the same.
void BM_EnsureAndBuildLabelItems(benchmark::State &state)
{
    std::optional<LabelFixture> f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        f.emplace();
        const QList<core::Product> products = f->round(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(data::LabelCodeBook(*f->shop).ensureAndBuild(products, core::LabelCopyMode::One, 0, core::ShopCurrency::kip));
    }
}
BENCHMARK(BM_EnsureAndBuildLabelItems)->Unit(benchmark::kMillisecond);

void BM_CommitSameCodeUpdatesInOneTransaction(benchmark::State &state)
{
    std::optional<LabelFixture> f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        f.emplace();
        QList<core::Product> products = f->round(0);
        const core::LabelPlan plan = core::planLabelItems(products, core::LabelCopyMode::One, 0, core::ShopCurrency::kip);
        for (int i = 0; i < products.size(); ++i)
            products[i].barcode = *plan.updates[i].barcode;
        state.ResumeTiming();
        f->shop->atomically([&] {
            for (const core::Product &p : products)
                f->shop->catalogue().saveProduct(p);
        });
    }
}
BENCHMARK(BM_CommitSameCodeUpdatesInOneTransaction)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
