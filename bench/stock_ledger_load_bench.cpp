// Loading one month of the stock ledger (about 4,000 movements) from a store of 100,000
// movements and 2,000 products, through the document facade, against:
//  - the same load with the store handed no filters, as it read before it answered ranges:
//    every movement document of the collection, filtered by the facade (LedgerLoadOneMonth-
//    WholeCollection);
//  - reading every movement document of the shop once (RepositoryDocuments::docs);
//  - a plain SQLite pass over the rows the ledger shows: the month's movement rows through
//    their date index and the shop's product rows, each body parsed as JSON, nothing more.
// LedgerMonthRatio runs the ledger and the plain pass in turns and prints their ratio
// (aim: at most 1.5).
//
// Run: build/bench/stock_ledger_load_bench

#include "base/clock.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "local_core/local_db.h"
#include "bench/bench_main.h"
#include "bench/forwarding_backend.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/stock/stock_ledger_view.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/stock/stock_ledger_reader.h"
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

constexpr int kLedgerProducts = 2000;
constexpr int kLedgerMoves = 100000;

// The repository's backend with every list's filters and plan taken away: it lists the
// whole collection and the facade filters it, as the store did before it read ranges.
class UnfilteredBackend : public bench::ForwardingBackend
{
public:
    using ForwardingBackend::ForwardingBackend;
    std::vector<core::FsDoc> list(const QStringList &p, const std::vector<core::FsFilter> &,
            const std::optional<core::FsPlan> &) override
    {
        return ForwardingBackend::list(p, {}, std::nullopt);
    }
};

struct LedgerStore
{
    LedgerStore()
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
        backend = std::make_shared<data::RepoFsBackend>(*device, finance);
        firestore.useBackend(backend);
        unfiltered.useBackend(std::make_shared<UnfilteredBackend>(backend));
        shop->atomically([&] {
            for (int i = 0; i < kLedgerProducts; ++i) {
                core::Product p(QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')),
                        QStringLiteral("Product %1").arg(i), base::Money::ofUnits(1000, QStringLiteral("LAK")), QStringLiteral("Food"), QString());
                p.trackStock = true;
                p.stock = 100;
                p.cost = core::UnitCost(500);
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
    core::ShopFinance finance; // kip
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
    std::shared_ptr<data::RepoFsBackend> backend;
    core::FirebaseFirestore firestore;
    core::FirebaseFirestore unfiltered;
};

LedgerStore &ledgerStore()
{
    static LedgerStore *store = new LedgerStore; // lives to the end of the run
    return *store;
}

void BM_LedgerLoadOneMonth(benchmark::State &state)
{
    LedgerStore &s = ledgerStore();
    data::StockLedgerReader reader(s.firestore, s.finance);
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

void BM_LedgerLoadOneMonthWholeCollection(benchmark::State &state)
{
    LedgerStore &s = ledgerStore();
    data::StockLedgerReader reader(s.unfiltered, s.finance);
    const core::StockLedgerRange march = core::pickedLedgerRange(QDate(2025, 3, 1), QDate(2025, 3, 31));
    for (auto _ : state) {
        const core::StockLedgerResult r = QCoro::waitFor(reader.load(QStringLiteral("shop1"), march, true));
        benchmark::DoNotOptimize(r.rows.data());
    }
}
BENCHMARK(BM_LedgerLoadOneMonthWholeCollection)->Unit(benchmark::kMillisecond)->Iterations(2);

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

// The plain pass: the month's movement rows and the product rows, parsed, as a reader that
// knows the schema would write it by hand.
std::size_t plainMonthPass(LedgerStore &s, const core::StockLedgerRange &range)
{
    const core::LedgerQueryBounds bounds = core::ledgerQueryBounds(range);
    base::Database &db = s.device->localDb().database();
    std::size_t n = 0;
    {
        base::Statement st(db.handle(),
                "SELECT id, json FROM docs WHERE shop_id = ?1 AND col = 'stock_movements'"
                " AND deleted = 0"
                " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.date') END) >= ?2"
                " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.date') END) <= ?3"
                " ORDER BY (CASE WHEN json_valid(json) THEN json_extract(json, '$.date') END)");
        st.bindAll(QStringLiteral("shop1"), bounds.start, bounds.end);
        while (st.step()) {
            base::Json doc = base::Json::parse(st.textStd(1));
            benchmark::DoNotOptimize(doc);
            ++n;
        }
    }
    base::Statement products(db.handle(), "SELECT id, raw_json FROM products WHERE shop_id = ?1");
    products.bindAll(QStringLiteral("shop1"));
    while (products.step()) {
        base::Json doc = base::Json::parse(products.textStd(1));
        benchmark::DoNotOptimize(doc);
    }
    return n;
}

const core::StockLedgerRange &march2025()
{
    static const core::StockLedgerRange range =
            core::pickedLedgerRange(QDate(2025, 3, 1), QDate(2025, 3, 31));
    return range;
}

void BM_PlainPassOverTheMonthsRows(benchmark::State &state)
{
    LedgerStore &s = ledgerStore();
    std::size_t rows = 0;
    for (auto _ : state)
        rows = plainMonthPass(s, march2025());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PlainPassOverTheMonthsRows)->Unit(benchmark::kMillisecond);

double secondsOf(const std::function<void()> &fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The ledger over the plain pass, in turns so a busy machine slows both alike; the best of
// each side over the rounds.
void BM_LedgerMonthRatio(benchmark::State &state)
{
    LedgerStore &s = ledgerStore();
    data::StockLedgerReader reader(s.firestore, s.finance);
    double ratio = 0;
    for (auto _ : state) {
        double ledger = 1e9, plain = 1e9;
        for (int i = 0; i < 10; ++i) {
            ledger = std::min(ledger, secondsOf([&] {
                const core::StockLedgerResult r = QCoro::waitFor(
                        reader.load(QStringLiteral("shop1"), march2025(), true));
                benchmark::DoNotOptimize(r.rows.data());
            }));
            plain = std::min(plain, secondsOf([&] { plainMonthPass(s, march2025()); }));
        }
        ratio = ledger / plain;
    }
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_LedgerMonthRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
