// The stock ledger over 100,000 movements of 2,000 products, against a stable sort of the
// same movements by product and date: building the ledger should stay within a few sorts.

#include "bench/bench_main.h"
#include "core/stock/stock_ledger.h"

#include <algorithm>
#include <random>

namespace {

// With 100,000 movements drawn at random over 2,000 products, a product gets about 50 on average.
constexpr int kProducts = 2000;
constexpr int kMoves = 100000;

struct LedgerInput
{
    QList<core::Product> products;
    QList<core::StockMoveEntry> moves;
};

// Built on the first call and then shared. Both benchmarks fetch it before their timed loops, so
// they measure the same entries and neither counts the building.
const LedgerInput &ledgerInput()
{
    static const LedgerInput input = [] {
        LedgerInput in;
        // The fixed seed repeats the same movements on each run. The draws share one sequence, so
        // adding or reordering one changes the values that follow.
        std::mt19937 rng(78);
        const QStringList reasons = {QStringLiteral("ຂາຍອອກ (Sale)"),
                QStringLiteral("ຮັບເຂົ້າ (Restock)"), QStringLiteral("ຂອງເສຍ/ຊຳຮຸດ"),
                QStringLiteral("ປັບສະຕັອກ ໄຊ/ສີ"), QStringLiteral("ຍົກເລີກບິນ (Void): x"),
                QStringLiteral("ອື່ນໆ")};
        for (int i = 0; i < kProducts; ++i) {
            core::Product p(QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i), base::Money::ofUnits(1000, QStringLiteral("LAK")),
                    QStringLiteral("Food"), QString());
            p.trackStock = true;
            p.stock = 100;
            p.cost = core::UnitCost(500);
            in.products.append(p);
        }
        const qint64 start = core::DateTime::parseIso(u"2025-03-01T00:00:00")->toMs();
        in.moves.reserve(kMoves);
        for (int i = 0; i < kMoves; ++i) {
            core::StockMoveEntry e;
            e.productId = in.products[int(rng() % kProducts)].id;
            e.productName = QStringLiteral("moved");
            e.reason = reasons[int(rng() % reasons.size())];
            // The remainder is 0 to 10, so the change runs from -5 to 5, zero included. The cast
            // comes before the subtraction because the generator's type is unsigned: a draw of 3
            // has to give -2, not wrap round.
            e.quantityChange = qint64(rng() % 11) - 5;
            // Levels do not chain from one movement to the next: a change of -2 reads 100 to 98,
            // and the product's next movement starts at 100 again.
            e.previousStock = 100;
            e.newStock = 100 + e.quantityChange;
            // 31 days are 2,678,400,000 ms, more than a 32-bit int holds, hence the LL. Dates fall
            // at random within March, so the list is not in date order.
            e.date = core::DateTime::fromMs(start + qint64(rng() % (31LL * 86400000)));
            in.moves.append(e);
        }
        return in;
    }();
    return input;
}

void BM_BuildStockLedger(benchmark::State &state)
{
    const LedgerInput &in = ledgerInput();
    const core::StockLedgerRange range{in.moves.front().date, in.moves.back().date};
    for (auto _ : state) {
        core::StockLedgerResult r = core::buildStockLedger(true, in.moves, in.products, range, false);
        benchmark::DoNotOptimize(r.rows.data());
    }
}
BENCHMARK(BM_BuildStockLedger)->Unit(benchmark::kMillisecond);

// The yardstick: the same entries copied and stably sorted by product, then date.
void BM_StableSortMoves(benchmark::State &state)
{
    const LedgerInput &in = ledgerInput();
    for (auto _ : state) {
        // This copy only shares the data; the non-const begin() below detaches it. The deep copy
        // is therefore timed, and the shared input stays unsorted for the next pass.
        QList<core::StockMoveEntry> moves = in.moves;
        std::stable_sort(moves.begin(), moves.end(),
                [](const core::StockMoveEntry &a, const core::StockMoveEntry &b) {
                    if (a.productId != b.productId)
                        return a.productId < b.productId;
                    return a.date < b.date;
                });
        benchmark::DoNotOptimize(moves.data());
    }
}
BENCHMARK(BM_StableSortMoves)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
