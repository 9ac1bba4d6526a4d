// Cost of the local store on the counter's hot paths.
//
//  - Sales per second through LocalDb::saveSale (one order, 3 lines and its order_create job
//    in one transaction, synchronous=FULL with the write-ahead journal) against raw SQLite
//    inserting the same rows with prepared statements, one transaction per sale, under the
//    same pragmas. The ratio of the two is the store's own overhead. Each side counts the
//    pages it writes to the write-ahead log per sale ("pages": the same rows and indexes give
//    the same pages) and the size the log reached ("walMB").
//  - Listing today's orders and the report queries over a store of 100,000 orders (a year
//    of a busy shop, about 270 bills a day), for today, for 30 days and for the whole year.
//
// Run: build/bench/local_store_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "local_core/local_db.h"
#include "bench/bench_main.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/reports_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

namespace {

using base::Json;
using local_core::LocalDb;

constexpr qint64 kDayMs = 24LL * 3600 * 1000;
constexpr qint64 kToday = 1767200400000; // 2026-01-01 00:00 in Vientiane
const char *const kCashiers[][2] = {{"u1", "Ann"}, {"u2", "Bo"}, {"u3", "Chan"}, {"u4", "Dao"}};
const char *const kProducts[] = {
        "Iced coffee", "Tea", "Noodle soup", "Fried rice", "Water", "Cake"};

local_core::LocalOrder makeSale(qint64 n, qint64 dateMs)
{
    local_core::LocalOrder o;
    o.id = QStringLiteral("INV-%1").arg(n);
    o.shopId = QStringLiteral("shop1");
    o.dateMs = dateMs;
    o.queueNo = n % 300 + 1;
    o.status = n % 40 == 0 ? QStringLiteral("voided") : QStringLiteral("completed");
    o.paymentMethod = n % 3 == 0 ? QStringLiteral("qr") : QStringLiteral("cash");
    o.orderType = QStringLiteral("dine_in");
    const auto &cashier = kCashiers[n % 4];
    Json items = Json::array();
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        local_core::LocalOrderItem item;
        const int p = int((n + i) % 6);
        item.productId = QStringLiteral("P%1").arg(p);
        item.name = QString::fromUtf8(kProducts[p]);
        item.qty = 1 + (n + i) % 2;
        item.price = 15000 + 5000 * p;
        item.cost = 6000 + 2000 * p;
        total += item.qty * item.price;
        o.cost += item.qty * item.cost;
        o.items.push_back(item);
        items.push_back({{"product",
                                 {{"id", item.productId->toStdString()},
                                         {"name", item.name.toStdString()}, {"priceM", item.price},
                                         {"cost", item.cost},
                                         {"image", "https://cdn.example/p.jpg"}}},
                {"quantity", item.qty}, {"unitQty", 1}, {"totalPrice", item.qty * item.price}});
    }
    o.finalAmount = total;
    o.raw = Json{{"id", o.id.toStdString()}, {"dateMs", dateMs},
            {"date", "2026-01-01T12:00:00.000"}, {"items", items}, {"finalAmount", total},
            {"discount", n % 5 == 0 ? 2000 : 0}, {"paymentMethod", o.paymentMethod->toStdString()},
            {"status", o.status.toStdString()}, {"orderType", "dine_in"}, {"cashierId", cashier[0]},
            {"cashierName", cashier[1]}, {"shiftId", "shift-1"}};
    return o;
}

struct TempStore
{
    QTemporaryDir dir;
    base::ManualClock clock{kToday};
    base::SeededRandom random{1};
    std::unique_ptr<LocalDb> db;

    TempStore()
    {
        db = LocalDb::open(
                QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db")), clock, random);
    }
    QString file() const { return db->database().path(); }
};

// Pages the connection has written (to the write-ahead log) since it opened.
double pagesWritten(base::Database &db)
{
    int current = 0;
    int highest = 0;
    sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 0);
    return double(current);
}

// Argument: the synchronous pragma. 2 (FULL) is what the store runs with; 0 (OFF) takes the
// disk's flush out of both sides, which shows the store's own CPU overhead.
const char *syncPragma(int64_t mode)
{
    return mode == 0 ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = FULL";
}

void BM_SaveSale(benchmark::State &state)
{
    TempStore store;
    store.db->database().exec(syncPragma(state.range(0)));
    // The sale is built once, as the raw side's texts are; only its id changes.
    local_core::LocalOrder sale = makeSale(1, kToday);
    qint64 n = 0;
    const double pagesBefore = pagesWritten(store.db->database());
    for (auto _ : state) {
        sale.id = QStringLiteral("INV-%1").arg(n);
        store.db->orders().saveSale(sale);
        if (++n % 64 == 0)
            QCoreApplication::processEvents(); // deliver the change events as the app would
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["pages"] = (pagesWritten(store.db->database()) - pagesBefore) / double(n);
    state.counters["walMB"] = double(QFileInfo(store.file() + QStringLiteral("-wal")).size()) / 1e6;
}
BENCHMARK(BM_SaveSale)->Arg(2)->Arg(0)->MinTime(3.0)->UseRealTime();

// The same rows, prepared once, with nothing but the inserts between BEGIN and COMMIT.
void BM_RawSale(benchmark::State &state)
{
    TempStore store;
    // Texts as saveSale would write them, made outside the timed loop.
    const local_core::LocalOrder proto = makeSale(1, kToday);
    const std::string raw = proto.raw.dump();
    Json lines = Json::array();
    for (const auto &item : proto.items)
        lines.push_back(
                {{"productId", item.productId->toStdString()}, {"name", item.name.toStdString()},
                        {"qty", item.qty}, {"price", item.price}, {"cost", item.cost}});
    const Json payload = {{"shopId", "shop1"}, {"orderId", "INV-1"}, {"queueNo", 2},
            {"dateMs", kToday}, {"finalAmount", proto.finalAmount}, {"cost", proto.cost},
            {"paymentMethod", "cash"}, {"status", "completed"}, {"orderType", "dine_in"},
            {"shiftId", nullptr}, {"items", lines}, {"raw", proto.raw}};
    const std::string payloadText = payload.dump();
    const QString file = store.file();
    base::Database raw_db(file);
    raw_db.exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;");
    raw_db.exec(syncPragma(state.range(0)));
    store.db.reset();
    base::Statement order(raw_db.handle(),
            "INSERT INTO orders (id, shop_id, queue_no, date_ms, final_amount, cost,"
            " payment_method, status, order_type, shift_id, raw_json, synced, created_ms)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)");
    base::Statement line(raw_db.handle(),
            "INSERT INTO order_items (order_id, line_no, product_id, name, qty, price, cost)"
            " VALUES (?, ?, ?, ?, ?, ?, ?)");
    base::Statement job(raw_db.handle(),
            "INSERT OR IGNORE INTO outbox (op, ref_id, payload, created_ms) VALUES (?, ?, ?, ?)");
    base::Statement begin(raw_db.handle(), "BEGIN");
    base::Statement commit(raw_db.handle(), "COMMIT");
    qint64 n = 0;
    const double pagesBefore = pagesWritten(raw_db);
    for (auto _ : state) {
        const QString id = QStringLiteral("INV-%1").arg(n);
        begin.run();
        order.bindAll(id, QStringLiteral("shop1"), qint64(n % 300 + 1), kToday + n,
                     proto.finalAmount, proto.cost, QStringLiteral("cash"),
                     QStringLiteral("completed"), QStringLiteral("dine_in"), nullptr, raw, kToday)
                .run();
        for (int i = 0; i < 3; ++i) {
            const auto &item = proto.items[size_t(i)];
            line.bindAll(id, i, item.productId, item.name, item.qty, item.price, item.cost).run();
        }
        job.bindAll("order_create", id, payloadText, kToday).run();
        commit.run();
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["pages"] = (pagesWritten(raw_db) - pagesBefore) / double(n);
    state.counters["walMB"] = double(QFileInfo(file + QStringLiteral("-wal")).size()) / 1e6;
}
BENCHMARK(BM_RawSale)->Arg(2)->Arg(0)->MinTime(3.0)->UseRealTime();

// A year of sales, 100,000 orders, filled once for all the query benchmarks. The older
// orders are synced (as they would be in a shop), today's are not.
LocalDb &yearStore()
{
    static TempStore *store = [] {
        auto *s = new TempStore;
        auto &db = *s->db;
        db.database().exec("PRAGMA synchronous = OFF");
        db.database().exec("BEGIN");
        constexpr qint64 total = 100000;
        for (qint64 n = 0; n < total; ++n) {
            // Evenly over 365 days ending today, within the opening hours.
            const qint64 day = 364 - n * 365 / total;
            const qint64 within = (n * 7919) % (12 * 3600 * 1000);
            db.orders().saveSale(makeSale(n, kToday - day * kDayMs + 7 * 3600 * 1000 + within));
        }
        db.database().exec("UPDATE orders SET synced = 1 WHERE date_ms < 1767200400000");
        db.database().exec(
                "DELETE FROM outbox WHERE ref_id IN (SELECT id FROM orders WHERE synced = 1)");
        db.database().exec("COMMIT");
        db.database().exec("PRAGMA synchronous = FULL");
        db.database().exec("ANALYZE");
        QCoreApplication::processEvents();
        return s;
    }();
    return *store->db;
}

qint64 rangeStart(int days)
{
    return kToday - qint64(days - 1) * kDayMs;
}

void BM_ListTodaysOrders(benchmark::State &state)
{
    LocalDb &db = yearStore();
    local_core::OrderFilter f;
    f.fromMs = kToday;
    f.toMs = kToday + kDayMs - 1;
    size_t rows = 0;
    for (auto _ : state)
        rows = db.orders().ordersRaw(QStringLiteral("shop1"), f).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ListTodaysOrders)->Unit(benchmark::kMillisecond);

template <typename Fn> void reportBench(benchmark::State &state, Fn fn)
{
    LocalDb &db = yearStore();
    const qint64 from = rangeStart(int(state.range(0)));
    const qint64 to = kToday + kDayMs - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(fn(db, from, to));
    state.SetLabel(std::to_string(state.range(0)) + " days");
}

void BM_Summary(benchmark::State &state)
{
    reportBench(state, [](LocalDb &db, qint64 a, qint64 b) {
        return db.reports().summary(QStringLiteral("shop1"), a, b);
    });
}
void BM_SalesByCashier(benchmark::State &state)
{
    reportBench(state, [](LocalDb &db, qint64 a, qint64 b) {
        return db.reports().salesByCashier(QStringLiteral("shop1"), a, b);
    });
}
void BM_ItemsByCashier(benchmark::State &state)
{
    reportBench(state, [](LocalDb &db, qint64 a, qint64 b) {
        return db.reports().itemsByCashier(QStringLiteral("shop1"), a, b);
    });
}
void BM_OrderProductValues(benchmark::State &state)
{
    reportBench(state, [](LocalDb &db, qint64 a, qint64 b) {
        return db.reports().orderProductValues(QStringLiteral("shop1"), a, b);
    });
}
BENCHMARK(BM_Summary)->Arg(1)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesByCashier)->Arg(1)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsByCashier)->Arg(1)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderProductValues)->Arg(1)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_PendingCountAfterSale(benchmark::State &state)
{
    LocalDb &db = yearStore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.orders().unsyncedOrders());
        benchmark::DoNotOptimize(db.orders().nextDailyQueueNo(QStringLiteral("shop1"), kToday));
    }
}
BENCHMARK(BM_PendingCountAfterSale)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
