// Cost of one redraw of the documents home: every stored document read, decoded, sorted and
// filtered (DocumentsModel::reload, as each keystroke in the search does), beside the bare
// read of the same rows through the repository (RepositoryDocuments::docs("documents")).
//
//  - 2,000 documents of six lines each, types in turn, on a real SQLite file.
//  - Reload without a filter and with a search that matches a tenth of them.
//
// Run: build/bench/doc_list_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/random.h"
#include "bench/bench_main.h"
#include "data/documents/doc_store.h"
#include "data/store/pos_repository.h"
#include "local_core/savepoint.h"
#include "ui/documents/documents_model.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

struct DocListFixture
{
    explicit DocListFixture(int count)
    {
        device = QCoro::waitFor(data::PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
        host.store = std::make_shared<data::DocStore>(*shop, clock);
        local_core::Savepoint tx(device->localDb().database());
        const QList<core::DocType> types = core::offeredDocTypes();
        for (int i = 0; i < count; ++i) {
            core::InvoiceDoc d = host.store->blank(types[i % types.size()], QStringLiteral("LAK"));
            d.number = QStringLiteral("DOC-%1").arg(i, 5, 10, QLatin1Char('0'));
            d.dateMs = clock.nowMs() - qint64(i) * 3600 * 1000;
            d.customerName = QStringLiteral("ລູກຄ້າ %1").arg(i % 10);
            d.customerPhone = QStringLiteral("020 %1").arg(i);
            for (int l = 0; l < 6; ++l)
                d.items << core::LineItem::of(QStringLiteral("ສິນຄ້າ %1").arg(l), 10000 + l, l + 1);
            d.tags = {QStringLiteral("ບິນ o%1").arg(i)};
            shop->documents().setDoc(QStringLiteral("documents"), d.id, d.toMap(clock.nowMs()));
        }
        tx.release();
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{7};
    std::unique_ptr<data::PosRepository> device;
    data::PosRepository *shop = nullptr;
    data::DocHost host;
};

void BM_DocsBareRead(benchmark::State &state)
{
    DocListFixture f(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.shop->documents().docs(QStringLiteral("documents")));
}
BENCHMARK(BM_DocsBareRead)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DocsHomeRedraw(benchmark::State &state)
{
    DocListFixture f(int(state.range(0)));
    ui::documents::DocumentsModel model(f.host);
    if (state.range(1))
        model.setQuery(QStringLiteral("ລູກຄ້າ 3"));
    for (auto _ : state) {
        model.reload();
        benchmark::DoNotOptimize(model.shown().size());
    }
}
BENCHMARK(BM_DocsHomeRedraw)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
