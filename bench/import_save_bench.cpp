// Saving 1,000 imported product rows against 1,000 saveNewProduct calls inside one
// transaction: the import's checks and row handling over the bare saves.
//
// Run: build/bench/import_save_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/random.h"
#include "bench/bench_main.h"
#include "core/sheet/import_rows.h"
#include "data/stock/import_saving.h"
#include "data/store/pos_repository.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

using data::PosRepository;

constexpr int kImportRows = 1000;

struct ImportFixture
{
    ImportFixture()
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{1};
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
};

// One round's rows, named apart from every earlier round so each is added anew.
QList<core::ImportRow> importRound(int round)
{
    QList<QStringList> rows = {{QStringLiteral("ຊື່ສິນຄ້າ"), QStringLiteral("ລາຄາຂາຍ"),
            QStringLiteral("ໝວດໝູ່"), QStringLiteral("ຕິດຕາມສະຕັອກ"), QStringLiteral("ສະຕັອກ")}};
    for (int i = 0; i < kImportRows; ++i)
        rows.append({QStringLiteral("Item %1-%2").arg(round).arg(i), QStringLiteral("15,000"),
                QStringLiteral("Food"), QStringLiteral("ແມ່ນ"), QStringLiteral("24")});
    return core::parseProductRows({{QStringLiteral("S"), rows}}, {}, {});
}

void BM_ImportSaveProducts(benchmark::State &state)
{
    ImportFixture f;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<core::ImportRow> rows = importRound(round++);
        state.ResumeTiming();
        data::ImportSaving(*f.shop).saveProducts(rows,
                data::ImportSaving::DuplicatePolicy::Skip, {true, true});
    }
}
BENCHMARK(BM_ImportSaveProducts)->Unit(benchmark::kMillisecond);

void BM_SaveNewProductsInOneTransaction(benchmark::State &state)
{
    ImportFixture f;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<core::Product> products;
        for (int i = 0; i < kImportRows; ++i) {
            core::Product p(QString(), QStringLiteral("Item %1-%2").arg(round).arg(i), 15000,
                    QStringLiteral("Food"), QString());
            p.trackStock = true;
            p.stock = 24;
            products.append(p);
        }
        ++round;
        state.ResumeTiming();
        f.shop->atomically([&] {
            for (const core::Product &p : products)
                f.shop->catalogue().saveNewProduct(p);
        });
    }
}
BENCHMARK(BM_SaveNewProductsInOneTransaction)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
