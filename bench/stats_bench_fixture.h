#pragma once

// A shop of many sales on a real store read through the document facade, with the rollup's
// box file beside it: the fixture of the rollup and dashboard benchmarks.

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "core/catalogue/product.h"
#include "core/docstore/firebase_firestore.h"
#include "core/sale/cart_item.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/reports/local_stats.h"
#include "data/reports/order_day_journal.h"
#include "data/store/pos_repository.h"
#include "local_core/box_store.h"
#include "local_core/local_db.h"
#include "local_core/store/pulls_store.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace statsbench {

using base::Json;

// The sales of the benchmark shop: `fallback`, or VEXLO_BENCH_SALES when set (a quicker run on
// a busy machine; the ratios are what the figures are for).
inline int salesCount(int fallback)
{
    const int n = qEnvironmentVariableIntValue("VEXLO_BENCH_SALES");
    return n > 0 ? n : fallback;
}

struct Shop
{
    // `orders` sales spread evenly over the year from 1 January 2025, three lines each, every
    // fifth with a baht-priced line, every tenth voided.
    explicit Shop(int orders)
    {
        device = QCoro::waitFor(data::PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("s1"));
        backend = std::make_shared<data::RepoFsBackend>(*device);
        firestore.useBackend(backend);
        journal = std::make_unique<data::OrderDayJournal>(device->localDb());
        boxes = std::make_unique<local_core::BoxStore>(
                QDir(dir.path()).filePath(QStringLiteral("boxes.db")));
        boxes->open();
        data::LocalStats::Options o;
        o.boxes = boxes.get();
        o.docs = &firestore;
        o.prefs = &prefs;
        o.clock = &clock;
        o.journal = journal.get();
        o.pauseMs = 0;
        stats = std::make_unique<data::LocalStats>(o);
        add(orders, yearStart(), 365LL * 86400000 / std::max(orders, 1));
    }

    static qint64 yearStart() { return QDateTime(QDate(2025, 1, 1), QTime(0, 0)).toMSecsSinceEpoch(); }
    static qint64 yearEnd() { return QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999)).toMSecsSinceEpoch(); }

    static Json line(int i, int n, bool baht)
    {
        core::Product p;
        p.id = QStringLiteral("P%1").arg((i * 3 + n) % 200);
        p.name = QStringLiteral("Product %1").arg((i * 3 + n) % 200);
        p.cost = core::UnitCost(4000);
        if (baht) {
            p.priceCurrency = QStringLiteral("THB");
            p.priceM = base::Money::ofUnits(30000, QStringLiteral("LAK"));
            p.priceForeign = core::UnitCost(30);
            p.costForeign = core::UnitCost(20);
        }
        core::CartItem item(p, QStringLiteral("M"), QString(), {}, 1 + n,
                base::Money::fromDouble(10000.0 * (1 + n), QStringLiteral("LAK")));
        return item.toJson();
    }

    // `n` more sales from `fromMs`, `stepMs` apart, written as a pull writes the shop's sales
    // from its server: in one transaction through the store's import of pulled orders. (Saving
    // them one by one as new sales of this device counts the device's unsent sales after each,
    // which makes a year of them take many minutes.)
    void add(int n, qint64 fromMs, qint64 stepMs)
    {
        local_core::LocalDb &store = device->localDb();
        store.atomically([&] {
            for (int i = 0; i < n; ++i, ++_next) {
                Json items = Json::array();
                Json lines = Json::array();
                double cost = 0;
                for (int l = 0; l < 3; ++l) {
                    const Json item = line(_next, l, l == 2 && _next % 5 == 0);
                    const double qty = item["quantity"].get<double>();
                    const double lineCost = item["product"]["cost"].get<double>();
                    lines.push_back({{"productId", item["product"]["id"]}, {"name", item["product"]["name"]},
                            {"qty", qty}, {"price", item["totalPrice"].get<double>() / qty}, {"cost", lineCost}});
                    cost += lineCost * qty;
                    items.push_back(item);
                }
                const QString id = QStringLiteral("INV-%1").arg(_next);
                const qint64 dateMs = fromMs + qint64(i) * stepMs;
                Json m = {{"id", id.toStdString()}, {"dateMs", dateMs}, {"items", items},
                        {"totalAmount", 60000}, {"finalAmount", 60000},
                        {"paymentMethod", _next % 3 == 0 ? "QR" : "Cash"},
                        {"status", _next % 10 == 0 ? "voided" : "completed"}};
                const Json pulled = {{"shopId", "s1"}, {"orderId", id.toStdString()}, {"dateMs", dateMs},
                        {"finalAmount", 60000}, {"cost", cost}, {"paymentMethod", m["paymentMethod"]},
                        {"status", m["status"]}, {"items", lines}, {"raw", m}};
                store.pulls().applyRemoteOrder(id, QStringLiteral("s1"), std::nullopt, dateMs, pulled);
            }
        });
    }

    QTemporaryDir dir;
    base::ManualClock clock{1767225600000}; // 2026-01-01
    base::SeededRandom random{3};
    base::MemoryPrefs prefs;
    std::unique_ptr<data::PosRepository> device;
    data::PosRepository *shop = nullptr;
    std::shared_ptr<core::FsBackend> backend;
    core::FirebaseFirestore firestore; // the shop's own facade over `backend`
    std::unique_ptr<data::OrderDayJournal> journal;
    std::unique_ptr<local_core::BoxStore> boxes;
    std::unique_ptr<data::LocalStats> stats;
    int _next = 0;
};

// A plain SQLite pass over the shop's order rows dated in [fromMs, toMs] through their date
// index, each body parsed as JSON and nothing more: what the year's reads are held against.
inline std::size_t plainOrderPass(Shop &s, qint64 fromMs, qint64 toMs)
{
    base::Statement orders(s.device->localDb().database().handle(),
            "SELECT id, raw_json FROM orders WHERE shop_id = ?1 AND date_ms >= ?2 AND date_ms <= ?3"
            " ORDER BY date_ms");
    orders.bindAll(QStringLiteral("s1"), fromMs, toMs);
    std::size_t n = 0;
    while (orders.step()) {
        Json doc = Json::parse(orders.textStd(1));
        n += doc.size() > 0 ? 1 : 0;
    }
    return n;
}

// The seconds `fn` takes, by the steady clock.
inline double secondsOf(const std::function<void()> &fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every page of 25 above `mark`, through `firestore` alone, as the download reads them.
inline int readPages(core::FirebaseFirestore &firestore, qint64 mark)
{
    int n = 0;
    std::optional<core::DocumentSnapshot> cursor;
    for (;;) {
        core::Query q = firestore
                                .collection(QStringLiteral("shops/s1/orders"))
                                .where(QStringLiteral("dateMs"), {.isGreaterThan = Json(mark)})
                                .orderBy(QStringLiteral("dateMs"))
                                .limit(25);
        if (cursor)
            q = q.startAfterDocument(*cursor);
        const core::QuerySnapshot page = QCoro::waitFor(q.get());
        n += page.size();
        if (page.isEmpty())
            break;
        cursor = page.docs().back();
        if (page.size() < 25)
            break;
    }
    return n;
}

} // namespace statsbench
