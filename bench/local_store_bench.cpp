// Cost of the local store on the counter's hot paths.
//
//  - Sales per second through LocalDb::saveSale (one order, 3 lines and its order_create job
//    in one transaction, synchronous=FULL with the write-ahead journal) against raw SQLite
//    inserting the same rows with prepared statements, one transaction per sale, under the
//    same pragmas. The ratio of the two is the store's own overhead. Each side counts the
//    pages it writes to the write-ahead log per sale ("pages": the same rows and indexes give
//    the same pages) and the size the log reached ("walMB"). The raw side makes its two texts
//    (the stored map and the job's payload) once, before its loop; saveSale is handed the
//    sale's map and writes both texts for each sale, which is part of the store's work.
//  - BM_SaveSaleRatio runs the two sides in turns and prints the ratio of their CPU per sale.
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

#include <algorithm>
#include <memory>

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <time.h>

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

// The sale each side writes: built once, as the raw side's texts are; each sale takes its own
// id, time and queue number, the same on both sides.
qint64 saleTime(qint64 n)
{
    return kToday + n;
}
qint64 saleQueueNo(qint64 n)
{
    return n % 300 + 1;
}

// Sales through LocalDb::saveSale.
class StoreSide
{
public:
    explicit StoreSide(int64_t syncMode) : _sale(makeSale(1, kToday))
    {
        _store.db->database().exec(syncPragma(syncMode));
        _pagesBefore = pagesWritten(_store.db->database());
    }

    void sell(qint64 count)
    {
        for (qint64 k = 0; k < count; ++k)
            sellOne();
    }
    void sellOne()
    {
        _sale.id = QStringLiteral("INV-%1").arg(_n);
        _sale.dateMs = saleTime(_n);
        _sale.queueNo = saleQueueNo(_n);
        _store.db->orders().saveSale(_sale);
        if (++_n % 64 == 0)
            QCoreApplication::processEvents(); // deliver the change events as the app would
    }
    void count(benchmark::State &state)
    {
        state.counters["pages"] = (pagesWritten(_store.db->database()) - _pagesBefore) / double(_n);
        state.counters["walMB"]
                = double(QFileInfo(_store.file() + QStringLiteral("-wal")).size()) / 1e6;
    }

private:
    TempStore _store;
    local_core::LocalOrder _sale;
    qint64 _n = 0;
    double _pagesBefore = 0;
};

// The same rows, prepared once, with nothing but the inserts between BEGIN and COMMIT. The
// texts are made outside the timed loop, as saveSale would write them for the first sale (the
// stored map with its queue number last); saveSale writes its two texts for each sale.
class RawSide
{
public:
    explicit RawSide(int64_t syncMode)
        : _proto(makeSale(1, kToday)), _file(_store.file()), _db(_file),
          _order(_db.handle(),
                  "INSERT INTO orders (id, shop_id, queue_no, date_ms, final_amount, cost,"
                  " payment_method, status, order_type, shift_id, raw_json, synced, created_ms)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
          _line(_db.handle(),
                  "INSERT INTO order_items (order_id, line_no, product_id, name, qty, price, cost)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?)"),
          _job(_db.handle(),
                  "INSERT OR IGNORE INTO outbox (op, ref_id, payload, created_ms)"
                  " VALUES (?, ?, ?, ?)"),
          _begin(_db.handle(), "BEGIN"), _commit(_db.handle(), "COMMIT")
    {
        Json stored = _proto.raw;
        stored["queueNo"] = saleQueueNo(1);
        _stored = stored.dump();
        Json lines = Json::array();
        for (const auto &item : _proto.items)
            lines.push_back({{"productId", item.productId->toStdString()},
                    {"name", item.name.toStdString()}, {"qty", item.qty}, {"price", item.price},
                    {"cost", item.cost}});
        const Json payload = {{"shopId", "shop1"}, {"orderId", "INV-1"},
                {"queueNo", saleQueueNo(1)}, {"dateMs", kToday},
                {"finalAmount", _proto.finalAmount}, {"cost", _proto.cost},
                {"paymentMethod", "cash"}, {"status", "completed"}, {"orderType", "dine_in"},
                {"shiftId", nullptr}, {"items", lines}, {"raw", _proto.raw}};
        _payload = payload.dump();
        _db.exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;");
        _db.exec(syncPragma(syncMode));
        _store.db.reset();
        _pagesBefore = pagesWritten(_db);
    }

    void sell(qint64 count)
    {
        for (qint64 k = 0; k < count; ++k)
            sellOne();
    }
    void sellOne()
    {
        const QString id = QStringLiteral("INV-%1").arg(_n);
        _begin.run();
        _order.bindAll(id, QStringLiteral("shop1"), saleQueueNo(_n), saleTime(_n),
                      _proto.finalAmount, _proto.cost, QStringLiteral("cash"),
                      QStringLiteral("completed"), QStringLiteral("dine_in"), nullptr, _stored,
                      kToday)
                .run();
        for (int i = 0; i < 3; ++i) {
            const auto &item = _proto.items[size_t(i)];
            _line.bindAll(id, i, item.productId, item.name, item.qty, item.price, item.cost).run();
        }
        _job.bindAll("order_create", id, _payload, kToday).run();
        _commit.run();
        ++_n;
    }
    void count(benchmark::State &state)
    {
        state.counters["pages"] = (pagesWritten(_db) - _pagesBefore) / double(_n);
        state.counters["walMB"] = double(QFileInfo(_file + QStringLiteral("-wal")).size()) / 1e6;
    }

private:
    TempStore _store;
    const local_core::LocalOrder _proto;
    const QString _file;
    std::string _stored;
    std::string _payload;
    base::Database _db;
    base::Statement _order;
    base::Statement _line;
    base::Statement _job;
    base::Statement _begin;
    base::Statement _commit;
    qint64 _n = 0;
    double _pagesBefore = 0;
};

void BM_SaveSale(benchmark::State &state)
{
    StoreSide side(state.range(0));
    for (auto _ : state)
        side.sellOne();
    state.SetItemsProcessed(state.iterations());
    side.count(state);
}
BENCHMARK(BM_SaveSale)->Arg(2)->Arg(0)->MinTime(3.0)->UseRealTime();

void BM_RawSale(benchmark::State &state)
{
    RawSide side(state.range(0));
    for (auto _ : state)
        side.sellOne();
    state.SetItemsProcessed(state.iterations());
    side.count(state);
}
BENCHMARK(BM_RawSale)->Arg(2)->Arg(0)->MinTime(3.0)->UseRealTime();

// This thread's CPU seconds.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The two sides in turns, rounds of 2,000 sales each (500 waiting for the disk), with the CPU
// this thread spent on each round: `ratio` is saveSale's best round over the raw side's (the
// aim with the disk taken out, argument 0: at most 1.10), `ratioAll` all rounds of each side,
// `storeUs` and `rawUs` the best rounds' CPU per sale.
void BM_SaveSaleRatio(benchmark::State &state)
{
    const qint64 kPerRound = state.range(0) == 0 ? 2000 : 500;
    constexpr int kRounds = 8;
    StoreSide store(state.range(0));
    RawSide raw(state.range(0));
    store.sell(kPerRound / 4); // both logs past their first pages
    raw.sell(kPerRound / 4);
    double bestStore = 0, bestRaw = 0, allStore = 0, allRaw = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            double start = threadCpuSeconds();
            store.sell(kPerRound);
            const double s = threadCpuSeconds() - start;
            start = threadCpuSeconds();
            raw.sell(kPerRound);
            const double r = threadCpuSeconds() - start;
            bestStore = round == 0 ? s : std::min(bestStore, s);
            bestRaw = round == 0 ? r : std::min(bestRaw, r);
            allStore += s;
            allRaw += r;
        }
    }
    state.counters["ratio"] = bestStore / bestRaw;
    state.counters["ratioAll"] = allStore / allRaw;
    state.counters["storeUs"] = bestStore / double(kPerRound) * 1e6;
    state.counters["rawUs"] = bestRaw / double(kPerRound) * 1e6;
}
BENCHMARK(BM_SaveSaleRatio)->Arg(0)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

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
