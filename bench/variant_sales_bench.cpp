// Cost of the sales-by-variant report against reading the same orders through the document
// facade alone.
//
//  - ReadOrders: the period's 20,000 orders (two lines each, one of them a variant) through
//    the facade's query on `dateMs`, as the report reads them.
//  - LoadReport: the whole report: the catalogue, the same orders, each read as an order and
//    added up by product and variant label, then sorted.
//  - VariantReportRatio: the whole report against a plain SQLite pass over the same rows
//    (the period's order rows through their date index and the shop's product rows, each
//    body parsed as JSON, nothing more), in turns, the best of each; the ratio should be at
//    most 1.3. facadeRatio is the same report read through the facade's query instead of the
//    store's rows.
//
// Run: build/bench/variant_sales_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "bench/bench_main.h"
#include "bench/forwarding_backend.h"
#include "core/catalogue/product.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/reports/variant_sales.h"
#include "core/sale/order.h"
#include "data/catalogue/variant_sales_reader.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "local_core/store/pulls_store.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

using data::PosRepository;

// Sizes both the data and its check: the fixture spreads this many orders over the period, and
// BM_ReadOrders reports an error when its query returns any other number.
constexpr int orderCount = 20000;

// One on-disk shop shared by the benchmarks, with two facades over the same device. Members are
// destroyed in reverse order, so both facades go before `device`, `device` goes before the clock
// and the random source it was opened with pointers to, and the temporary directory holding the
// database goes last. Keep the declarations in this order.
struct Fixture
{
    Fixture()
    {
        // A fixed time, noon of the period's last day in local time, so whatever reads this clock
        // gets the same date on every run.
        clock.setNowMs(QDateTime(QDate(2025, 6, 28), QTime(12, 0)).toMSecsSinceEpoch());
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
        firestore.useBackend(std::make_shared<data::RepoFsBackend>(*device, finance));

        const QStringList sizes = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
        const QStringList colours = {QStringLiteral("ດຳ"), QStringLiteral("red"), QStringLiteral("ຟ້າ")};
        QList<core::Product> shirts;
        for (int p = 0; p < 20; ++p) {
            core::Product shirt(QStringLiteral("shirt%1").arg(p), QStringLiteral("Shirt %1").arg(p),
                    base::Money::ofUnits(90000, QStringLiteral("LAK")), QStringLiteral("Clothes"), QString());
            // Sizes run in the outer loop and colours in the inner one, so the nine variants have
            // a fixed order that the orders below index into: 0 is S with the first colour, 4 is M
            // with red.
            QList<core::ProductVariant> variants;
            for (const QString &s : sizes)
                for (const QString &c : colours)
                    variants << core::ProductVariant(s, c, 10, QString(), base::Money(), base::Money());
            shirt = shirt.copyWith({.variants = variants});
            shop->catalogue().saveProduct(shirt);
            shirts << shirt;
        }
        const core::Product water(QStringLiteral("water"), QStringLiteral("Water"), base::Money::ofUnits(5000, QStringLiteral("LAK")),
                QStringLiteral("Drink"), QString());
        shop->catalogue().saveProduct(water);

        // `period` is declared last but has its initialiser in the class, so it is already set
        // when this body runs.
        const qint64 start = period.startMs();
        // The division rounds down, so the last order, at start + 19999 * step, cannot pass the
        // period's end. Twenty-eight days over 20,000 orders gives a step of about 121 seconds.
        const qint64 step = (period.endMs() - start) / orderCount;
        // Picked by i % 4, so one order in four is voided, 5,000 in all. As the 20 shirts are
        // picked by i % 20, a multiple of four, the voided orders are exactly those of shirts 3,
        // 7, 11, 15 and 19.
        const QStringList statuses = {QStringLiteral("completed"), QStringLiteral("completed"),
                QStringLiteral("completed"), QStringLiteral("voided")};
        // Written as a pull writes the shop's sales from its server, in one transaction
        // (saved one by one as this device's sales, each commits and queues its job alone).
        local_core::LocalDb &store = device->localDb();
        store.atomically([&] {
            for (int i = 0; i < orderCount; ++i) {
                const core::Product &shirt = shirts[i % shirts.size()];
                core::CartItem variant(shirt, QString(), QString(), {}, 1 + i % 3,
                        base::Money::fromDouble(90000.0 * (1 + i % 3), QStringLiteral("LAK")));
                // 20 shirts and 9 variants share no factor, so the orders go through all 180 pairs
                // before one repeats. Order 4, for example, takes shirt4 in M and red, with
                // quantity 2 and a line amount of 180,000.
                const core::ProductVariant &v = shirt.variants[i % shirt.variants.size()];
                // Set before the order is built from this item, because the label reaches the
                // stored record only through `o.toJson()`; the plain line fields written below do
                // not carry it.
                variant.variantLabel = v.label();
                core::CartItem plain(water, QString(), QString(), {}, 2,
                        base::Money::fromDouble(10000, QStringLiteral("LAK")));
                const qint64 dateMs = start + i * step;
                core::Order o(QStringLiteral("o%1").arg(i), QStringLiteral("Ann"),
                        core::DateTime::fromMs(dateMs), {variant, plain}, QStringLiteral("Cash"),
                        base::Money::fromDouble(100000, QStringLiteral("LAK")),
                        base::Money::fromDouble(0, QStringLiteral("LAK")),
                        base::Money::fromDouble(100000, QStringLiteral("LAK")), i);
                o.status = statuses[i % statuses.size()];
                base::Json lines = base::Json::array();
                for (const core::CartItem &line : o.items)
                    lines.push_back({{"productId", line.product.id.toStdString()},
                            {"name", line.product.name.toStdString()}, {"qty", line.quantity},
                            {"price", line.unitPrice().toDouble()}, {"cost", 0}});
                // The order goes in twice: as flat fields and lines, and whole under `raw`. The
                // id, date and status of both come from the same values, so change them together.
                const base::Json pulled = {{"shopId", "shop1"}, {"orderId", o.id.toStdString()},
                        {"dateMs", dateMs}, {"finalAmount", 100000}, {"cost", 0},
                        {"paymentMethod", "Cash"}, {"status", o.status.toStdString()},
                        {"items", lines}, {"raw", o.toJson()}};
                store.pulls().applyRemoteOrder(
                        o.id, QStringLiteral("shop1"), qint64(i), dateMs, pulled);
            }
        });
        // The same store seen through a backend that is not the store's own, so the report
        // takes the facade's query: the read the report made before it read rows.
        facadeOnly.useBackend(std::make_shared<bench::ForwardingBackend>(
                std::make_shared<data::RepoFsBackend>(*device, finance)));
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{1};
    core::ShopFinance finance; // kip
    std::unique_ptr<PosRepository> device;
    // Points into `device`, which owns it; valid only while `device` lives.
    PosRepository *shop = nullptr;
    core::FirebaseFirestore firestore;
    core::FirebaseFirestore facadeOnly;
    core::SalesPeriod period{QDate(2025, 6, 1), QDate(2025, 6, 28)};
};

// Built on the first call, inside main's run rather than at program start, and then shared. The
// benchmarks call it before their timed loops, so filling the store is never part of a
// measurement.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The period is taken by value because a coroutine keeps its parameters in its own frame, where a
// copy stays valid across the co_await. Both date bounds are inclusive, so an order exactly on the
// first or last millisecond counts.
QCoro::Task<int> readOrders(core::SalesPeriod period)
{
    const auto snapshot = co_await fixture().firestore
                                  .collection(QStringLiteral("shops/shop1/orders"))
                                  .where(QStringLiteral("dateMs"),
                                          {.isGreaterThanOrEqualTo = base::Json(period.startMs())})
                                  .where(QStringLiteral("dateMs"),
                                          {.isLessThanOrEqualTo = base::Json(period.endMs())})
                                  .get();
    co_return snapshot.size();
}

void BM_ReadOrders(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const int n = QCoro::waitFor(readOrders(f.period));
        // A read that misses orders would look fast, so a wrong count is reported as an error
        // instead of passing as a timing.
        if (n != orderCount)
            state.SkipWithError("the period does not hold every order");
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadOrders)->Unit(benchmark::kMillisecond);

void BM_LoadReport(benchmark::State &state)
{
    Fixture &f = fixture();
    // Made once outside the loop, so only loading is timed; waitFor blocks until the coroutine has
    // finished, which puts the whole load inside the iteration.
    data::VariantSalesReader reader(f.firestore, f.clock);
    for (auto _ : state) {
        const QList<core::VarAgg> rows = QCoro::waitFor(
                reader.load(QStringLiteral("shop1"), f.period, QStringLiteral("LAK")));
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_LoadReport)->Unit(benchmark::kMillisecond);

// The baseline of the ratio: the same shop and the same inclusive date bounds as the report, with
// each body parsed and thrown away. The result counts the order rows only; product rows are parsed
// for their cost but not counted.
std::size_t plainPeriodPass(Fixture &f)
{
    base::Database &db = f.device->localDb().database();
    std::size_t n = 0;
    base::Statement orders(db.handle(),
            "SELECT id, raw_json FROM orders WHERE shop_id = ?1 AND date_ms >= ?2 AND date_ms <= ?3"
            " ORDER BY date_ms DESC");
    orders.bindAll(QStringLiteral("shop1"), f.period.startMs(), f.period.endMs());
    while (orders.step()) {
        // Column indexes start at 0, so 1 is raw_json. DoNotOptimize keeps the compiler from
        // dropping a parse whose result is unused.
        base::Json doc = base::Json::parse(orders.textStd(1));
        benchmark::DoNotOptimize(doc);
        ++n;
    }
    base::Statement products(db.handle(), "SELECT id, raw_json FROM products WHERE shop_id = ?1");
    products.bindAll(QStringLiteral("shop1"));
    while (products.step()) {
        base::Json doc = base::Json::parse(products.textStd(1));
        benchmark::DoNotOptimize(doc);
    }
    return n;
}

// Wall time of one call, in seconds. The steady clock never steps back, so a change of the system
// time cannot distort a turn.
double variantSecondsOf(const std::function<void()> &fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The body times its own passes, so it is registered for a single iteration. The time the library
// prints covers all six passes together; the figures to compare are the counters.
void BM_VariantReportRatio(benchmark::State &state)
{
    Fixture &f = fixture();
    data::VariantSalesReader reader(f.firestore, f.clock);
    data::VariantSalesReader throughFacade(f.facadeOnly, f.clock);
    double ratio = 0;
    double facadeRatio = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        // Starting values in seconds, far above any real pass, so the first turn always replaces
        // them.
        double report = 1e9, facade = 1e9, plain = 1e9;
        // The three passes alternate, so a slow spell of the machine is less likely to fall on one
        // of them alone, and the minimum drops the slower turn. Reports of 0.30 and 0.26 s against
        // plain passes of 0.22 and 0.21 s give 0.26 / 0.21, about 1.24.
        for (int turn = 0; turn < 2; ++turn) {
            report = std::min(report, variantSecondsOf([&] {
                const QList<core::VarAgg> out = QCoro::waitFor(
                        reader.load(QStringLiteral("shop1"), f.period, QStringLiteral("LAK")));
                benchmark::DoNotOptimize(out.size());
            }));
            plain = std::min(plain, variantSecondsOf([&] { rows = plainPeriodPass(f); }));
            facade = std::min(facade, variantSecondsOf([&] {
                const QList<core::VarAgg> out = QCoro::waitFor(throughFacade.load(
                        QStringLiteral("shop1"), f.period, QStringLiteral("LAK")));
                benchmark::DoNotOptimize(out.size());
            }));
        }
        ratio = report / plain;
        facadeRatio = facade / plain;
        state.counters["reportMs"] = report * 1000;
        state.counters["facadeMs"] = facade * 1000;
        state.counters["plainMs"] = plain * 1000;
    }
    // The order rows seen by the last plain pass, which shows that the baseline covered the full
    // period.
    state.counters["rows"] = double(rows);
    state.counters["ratio"] = ratio;
    state.counters["facadeRatio"] = facadeRatio;
}
BENCHMARK(BM_VariantReportRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // QCoro::waitFor runs a Qt event loop, both in the fixture and in the benchmarks, so the run
    // asks for the Core application.
    return bench::runAll(argc, argv, bench::QtApp::Core);
}
