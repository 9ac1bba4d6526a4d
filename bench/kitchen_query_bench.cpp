// Cost of the kitchen display's day query (today's orders from local midnight, newest first,
// at most 300) through the document facade over a shop's store, with 500 and with 50,000
// orders of earlier days beside 60 orders of today. The store answers it from its date index,
// so the older orders must cost next to nothing: BM_KitchenTodayRatio fails the run when the
// big store takes more than twice as long as the small one.
//
// Run: build/bench/kitchen_query_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/random.h"
#include "core/docstore/firebase_firestore.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "bench/bench_main.h"
#include "local_core/store/pulls_store.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using base::Json;
using data::PosRepository;

constexpr qint64 kDay = 24 * 60 * 60 * 1000;
constexpr int kToday = 60;

Json orderOf(int n, qint64 dateMs)
{
    return Json{{"id", "INV-" + std::to_string(dateMs) + "-" + std::to_string(n)},
            {"status", n % 3 == 0 ? "pending" : "completed"}, {"kitchenStatus", "done"},
            {"paymentMethod", "Cash"}, {"orderType", "Dine-in"}, {"dateMs", dateMs},
            {"totalAmount", 30000}, {"finalAmount", 30000},
            {"items", Json::array({Json{{"product", {{"id", "p1"}, {"name", "ເຝີ"}, {"priceM", 30000},
                                                            {"category", "Food"}}},
                              {"quantity", 1}, {"totalPrice", 30000}}})}};
}

struct Store
{
    explicit Store(int older)
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        const qint64 now = clock.nowMs();
        // Written as a pull writes the shop's bills, in one transaction (saving them one by one
        // as this device's new sales counts its unsent sales after each, which takes minutes).
        local_core::LocalDb &store = device->localDb();
        const auto pulled = [&store](const Json &m) {
            const Json line = m["items"][0];
            const Json payload = {{"shopId", "shop1"}, {"orderId", m["id"]}, {"dateMs", m["dateMs"]},
                    {"finalAmount", m["finalAmount"]}, {"cost", 0}, {"paymentMethod", m["paymentMethod"]},
                    {"status", m["status"]}, {"orderType", m["orderType"]},
                    {"items", Json::array({{{"productId", line["product"]["id"]},
                            {"name", line["product"]["name"]}, {"qty", 1}, {"price", 30000}, {"cost", 0}}})},
                    {"raw", m}};
            store.pulls().applyRemoteOrder(QString::fromStdString(m["id"].get<std::string>()), QStringLiteral("shop1"),
                    std::nullopt, m["dateMs"].get<qint64>(), payload);
        };
        store.atomically([&] {
            // Earlier days: up to about 270 bills a day going back from yesterday.
            for (int i = 0; i < older; ++i)
                pulled(orderOf(i, now - kDay - qint64(i) * (kDay / 270)));
            for (int i = 0; i < kToday; ++i)
                pulled(orderOf(i, now - qint64(i) * 60000));
        });
        backend = std::make_shared<data::RepoFsBackend>(*device);
        firestore.useBackend(backend);
    }

    int runQuery() const
    {
        const QDateTime midnight(clock.nowLocal().date(), QTime(0, 0));
        core::Query::Where from;
        from.isGreaterThanOrEqualTo = Json(midnight.toMSecsSinceEpoch());
        const core::QuerySnapshot s = firestore
                                              .collection(QStringLiteral("shops/shop1/orders"))
                                              .where(QStringLiteral("dateMs"), from)
                                              .orderBy(QStringLiteral("dateMs"),
                                                      core::Query::Direction::Descending)
                                              .limit(300)
                                              .snapshotNow();
        return s.size();
    }

    QTemporaryDir dir;
    base::ManualClock clock{1735783200000}; // 2025-01-02 09:00 in Vientiane
    base::SeededRandom random{1};
    std::unique_ptr<PosRepository> device;
    std::shared_ptr<data::RepoFsBackend> backend;
    core::FirebaseFirestore firestore; // this store's own facade
};

// Built once per size and closed before the application goes.
std::map<int, std::unique_ptr<Store>> &stores()
{
    static std::map<int, std::unique_ptr<Store>> made;
    return made;
}

Store &store(int older)
{
    auto &s = stores()[older];
    if (!s)
        s = std::make_unique<Store>(older);
    return *s;
}

void BM_KitchenToday(benchmark::State &state)
{
    Store &s = store(int(state.range(0)));
    int found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = s.runQuery());
    state.counters["orders"] = found;
    if (found != kToday)
        state.SkipWithError("the day query did not find today's orders");
}
BENCHMARK(BM_KitchenToday)->Arg(500)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The median of `rounds` timed queries, in nanoseconds.
double medianNs(const Store &s, int rounds)
{
    std::vector<qint64> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(s.runQuery());
        times.push_back(t.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return double(times[times.size() / 2]);
}

void BM_KitchenTodayRatio(benchmark::State &state)
{
    const Store &small = store(500);
    const Store &big = store(50000);
    medianNs(small, 20); // warm both
    medianNs(big, 20);
    double ratio = 0;
    for (auto _ : state) {
        // Interleaved, so a busy machine slows both alike.
        double a = 0;
        double b = 0;
        for (int i = 0; i < 5; ++i) {
            a += medianNs(small, 40);
            b += medianNs(big, 40);
        }
        ratio = b / a;
    }
    state.counters["ratio"] = ratio;
    if (ratio > 2.0)
        state.SkipWithError("50,000 older orders cost more than twice 500");
}
BENCHMARK(BM_KitchenTodayRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Core, {}, [] {
        stores().clear();
    });
}
