// Saving 1,000 imported product rows against 1,000 saveNewProduct calls inside one
// transaction: the import's checks and row handling over the bare saves.
//
// ImportTenFilesRatio: 10,000 rows imported as ten files of 1,000 (a file's limit), each
// file's rows matched against the stored products (ImportSaving::lookup), read and saved,
// against a plain insert of the same rows, file by file, into a fresh store each; in turns,
// the best of each side, and their ratio (aim: at most 2). `decodingRatio` is the same import
// with its lookup built from the decoded catalogue (ImportLookup::of(storedProducts())), as
// it was before the store's columns were read.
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

#include <algorithm>
#include <chrono>
#include <functional>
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

// One round's sheet, named apart from every earlier round so each is added anew.
QList<core::SheetTable> importSheet(int round)
{
    QList<QStringList> rows = {{QStringLiteral("ຊື່ສິນຄ້າ"), QStringLiteral("ລາຄາຂາຍ"),
            QStringLiteral("ໝວດໝູ່"), QStringLiteral("ຕິດຕາມສະຕັອກ"), QStringLiteral("ສະຕັອກ")}};
    for (int i = 0; i < kImportRows; ++i)
        rows.append({QStringLiteral("Item %1-%2").arg(round).arg(i), QStringLiteral("15,000"),
                QStringLiteral("Food"), QStringLiteral("ແມ່ນ"), QStringLiteral("24")});
    return {{QStringLiteral("S"), rows}};
}

QList<core::ImportRow> importRound(int round)
{
    return core::parseProductRows(importSheet(round), {}, {}, QStringLiteral("LAK"));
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
            core::Product p(QString(), QStringLiteral("Item %1-%2").arg(round).arg(i), base::Money::ofUnits(15000, QStringLiteral("LAK")),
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

double secondsOf(const std::function<void()> &fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr int kImportFiles = 10;

// Ten files into a fresh store, each matched against what the files before it stored.
double importTenFiles(bool decoding)
{
    ImportFixture f;
    std::vector<QList<core::SheetTable>> sheets;
    for (int file = 0; file < kImportFiles; ++file)
        sheets.push_back(importSheet(file));
    return secondsOf([&] {
        for (const QList<core::SheetTable> &sheet : sheets) {
            data::ImportSaving saving(*f.shop);
            const core::ImportLookup lookup = decoding
                    ? core::ImportLookup::of(saving.storedProducts(QStringLiteral("LAK")))
                    : saving.lookup();
            const QList<core::ImportRow> rows =
                    core::parseProductRows(sheet, lookup, {}, QStringLiteral("LAK"));
            const auto r = saving.saveProducts(
                    rows, data::ImportSaving::DuplicatePolicy::Skip, {true, true});
            benchmark::DoNotOptimize(r.added);
        }
    });
}

double insertTenFiles()
{
    ImportFixture f;
    std::vector<QList<core::Product>> files;
    for (int file = 0; file < kImportFiles; ++file) {
        QList<core::Product> products;
        for (int i = 0; i < kImportRows; ++i) {
            core::Product p(QString(), QStringLiteral("Item %1-%2").arg(file).arg(i), base::Money::ofUnits(15000, QStringLiteral("LAK")),
                    QStringLiteral("Food"), QString());
            p.trackStock = true;
            p.stock = 24;
            products.append(p);
        }
        files.push_back(products);
    }
    return secondsOf([&] {
        for (const QList<core::Product> &products : files)
            f.shop->atomically([&] {
                for (const core::Product &p : products)
                    f.shop->catalogue().saveNewProduct(p);
            });
    });
}

void BM_ImportTenFilesRatio(benchmark::State &state)
{
    double ratio = 0, decodingRatio = 0;
    for (auto _ : state) {
        double import = 1e9, decoding = 1e9, plain = 1e9;
        for (int turn = 0; turn < 3; ++turn) {
            import = std::min(import, importTenFiles(false));
            decoding = std::min(decoding, importTenFiles(true));
            plain = std::min(plain, insertTenFiles());
        }
        ratio = import / plain;
        decodingRatio = decoding / plain;
        state.counters["importMs"] = import * 1000;
        state.counters["plainMs"] = plain * 1000;
    }
    state.counters["ratio"] = ratio;
    state.counters["decodingRatio"] = decodingRatio;
}
BENCHMARK(BM_ImportTenFilesRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
