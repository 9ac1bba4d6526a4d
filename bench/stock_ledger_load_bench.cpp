// Loading one month of the stock ledger (about 4,000 movements) from a store of 100,000
// movements and 2,000 products, through the document facade, against reading every movement
// document of the shop once (RepositoryDocuments::docs), in the same run.
//
// Run: build/bench/stock_ledger_load_bench

#include "base/clock.h"
#include "base/random.h"
#include "bench/bench_main.h"
#include "core/docstore/firebase_firestore.h"
#include "core/stock/stock_ledger_view.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/stock/stock_ledger_reader.h"
#include "data/store/pos_repository.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

using data::PosRepository;

constexpr int kLedgerProducts = 2000;
constexpr int kLedgerMoves = 100000;

struct LedgerStore
{
    LedgerStore()
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
        backend = std::make_shared<data::RepoFsBackend>(*device);
        firestore.useBackend(backend);
        shop->atomically([&] {
            for (int i = 0; i < kLedgerProducts; ++i) {
                core::Product p(QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')),
                        QStringLiteral("Product %1").arg(i), 1000, QStringLiteral("Food"), QString());
                p.trackStock = true;
                p.stock = 100;
                p.cost = 500;
                shop->catalogue().saveProduct(p);
            }
            // 25 months from January 2024, so each month holds about 4,000.
            const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
            const qint64 span = start.secsTo(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
            for (int i = 0; i < kLedgerMoves; ++i) {
                const QDateTime at = start.addSecs(span * i / kLedgerMoves);
                shop->documents().addDoc(QStringLiteral("stock_movements"),
                        {{"productId",
                                 QStringLiteral("p%1")
                                         .arg(i % kLedgerProducts, 4, 10, QLatin1Char('0'))
                                         .toStdString()},
                                {"productName", "x"}, {"quantityChange", (i % 7) - 3},
                                {"previousStock", 100}, {"newStock", 100 + (i % 7) - 3},
                                {"reason", "ຂາຍອອກ (Sale)"}, {"userId", "ຄັງ"},
                                {"date",
                                        at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                                .toStdString()}});
            }
        });
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{100};
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
    std::shared_ptr<data::RepoFsBackend> backend;
    core::FirebaseFirestore firestore;
};

LedgerStore &ledgerStore()
{
    static LedgerStore *store = new LedgerStore; // lives to the end of the run
    return *store;
}

void BM_LedgerLoadOneMonth(benchmark::State &state)
{
    LedgerStore &s = ledgerStore();
    data::StockLedgerReader reader(s.firestore);
    const core::StockLedgerRange march = core::pickedLedgerRange(QDate(2025, 3, 1), QDate(2025, 3, 31));
    std::size_t rows = 0;
    for (auto _ : state) {
        const core::StockLedgerResult r = QCoro::waitFor(reader.load(QStringLiteral("shop1"), march, true));
        rows = std::size_t(r.rows.size());
        benchmark::DoNotOptimize(r.rows.data());
    }
    state.counters["rows"] = double(rows);
    (void)s;
}
BENCHMARK(BM_LedgerLoadOneMonth)->Unit(benchmark::kMillisecond);

// The yardstick: every movement document of the shop, decoded once.
void BM_RepositoryDocsOfMovements(benchmark::State &state)
{
    LedgerStore &s = ledgerStore();
    for (auto _ : state) {
        std::vector<base::Json> docs = s.shop->documents().docs(QStringLiteral("stock_movements"));
        benchmark::DoNotOptimize(docs.data());
    }
}
BENCHMARK(BM_RepositoryDocsOfMovements)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
