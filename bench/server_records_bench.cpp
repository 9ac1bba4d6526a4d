// The stand-in shop server at a year's scale: one shop holding 100,000 orders (about a year
// of sales at one every half second of opening hours), served on loopback in this process.
//
//  - BM_FindByOrderUid: one lookup of an order by its `order_uid`, as a client does before
//    it updates the order: GET with `filter=order_uid="…"` and perPage=1, over HTTP.
//  - BM_StoreInsert: the store's own insert of one order (RecordStore::create, no HTTP): the
//    floor the HTTP creates stand on.
//  - BM_CreateOverHttp: orders created by 1, 4 and 16 clients at once, each on its own
//    keep-alive connection; `x_store` is its rate over BM_StoreInsert's in the same run.
//
// Run: build/bench/server_records_bench

#include "base/json.h"
#include "server/collections.h"
#include "server/record_store.h"
#include "server/server_app.h"
#include "bench/bench_main.h"
#include "bench/server_bench_kit.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

namespace {

using base::Json;

constexpr int kOrders = 100000;
constexpr int kSeedBatch = 10000;

struct Shop
{
    QTemporaryDir dir;
    std::unique_ptr<server::ServerApp> app;
    int port = 0;
    std::string token;
    std::string shop;
};

Json orderFields(const std::string &shop, const std::string &uid, int i)
{
    const Json payload = {{"shopId", shop}, {"orderId", uid}, {"status", "paid"}, {"finalAmount", 25000.0},
            {"items", Json::array({Json{{"productId", "p1"}, {"name", "Tea"}, {"qty", 2}, {"price", 12500}}})}};
    return {{"order_uid", uid}, {"shop", shop}, {"queue_no", i % 300 + 1},
            {"date_ms", 1735689600000 + qint64(i) * 500}, {"payload", payload.dump()}};
}

Shop *started = nullptr;

Shop &shop()
{
    static Shop *s = started = [] {
        auto *s = new Shop;
        s->app = bench::startServer(s->dir.path(), s->port);
        const bench::ShopOwner owner = bench::newShopOwner(s->port, "bench@vexlo.local");
        s->token = owner.token;
        s->shop = owner.shop;

        // Straight into the store: 100,000 creates over HTTP would take minutes.
        const server::CollectionSpec &orders = *server::findCollection("orders");
        for (int at = 0; at < kOrders; at += kSeedBatch) {
            std::vector<std::pair<std::string, Json>> batch;
            for (int i = at; i < at + kSeedBatch; ++i)
                batch.emplace_back(std::string(), orderFields(s->shop, "INV-" + std::to_string(i), i));
            s->app->store().createBatch(orders, s->shop, std::move(batch));
        }
        return s;
    }();
    return *s;
}

void BM_FindByOrderUid(benchmark::State &state)
{
    Shop &s = shop();
    httplib::Client client("127.0.0.1", s.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const httplib::Headers headers = {{"Authorization", s.token}};
    std::mt19937 pick(7);
    for (auto _ : state) {
        const std::string uid = "INV-" + std::to_string(pick() % kOrders);
        const std::string path = "/api/collections/orders/records?perPage=1&filter="
                + httplib::detail::encode_query_param("order_uid=\"" + uid + "\"");
        const auto r = client.Get(path, headers);
        if (!r || r->status != 200 || r->body.find(uid) == std::string::npos) {
            state.SkipWithError("the lookup did not find the order");
            break;
        }
    }
}
BENCHMARK(BM_FindByOrderUid)->Unit(benchmark::kMillisecond)->UseRealTime();

std::atomic<int> nextOrder{kOrders};
double storeRate = 0; // creates per second of BM_StoreInsert, for the ratio

void BM_StoreInsert(benchmark::State &state)
{
    Shop &s = shop();
    const server::CollectionSpec &orders = *server::findCollection("orders");
    double seconds = 0;
    for (auto _ : state) {
        const int i = nextOrder++;
        const auto t0 = std::chrono::steady_clock::now();
        s.app->store().create(orders, s.shop, orderFields(s.shop, "INV-" + std::to_string(i), i));
        const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(d);
        seconds += d;
    }
    state.SetItemsProcessed(state.iterations());
    if (seconds > 0)
        storeRate = double(state.iterations()) / seconds;
}

void BM_CreateOverHttp(benchmark::State &state)
{
    Shop &s = shop();
    httplib::Client client("127.0.0.1", s.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true); // a body written after its headers waits for no ACK
    const httplib::Headers headers = {{"Authorization", s.token}};
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const int i = nextOrder++;
        const auto r = client.Post("/api/collections/orders/records", headers,
                orderFields(s.shop, "INV-" + std::to_string(i), i).dump(), "application/json");
        if (!r || r->status != 200) {
            const std::string why = r ? std::to_string(r->status) + " " + r->body.substr(0, 200)
                                      : httplib::to_string(r.error());
            state.SkipWithError(("a create was refused: " + why).c_str());
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetItemsProcessed(state.iterations());
    // Counters add up over threads: thread 0 alone reports the ratio of all of them.
    if (state.thread_index() == 0 && storeRate > 0 && seconds > 0)
        state.counters["x_store"] = double(state.iterations()) * state.threads() / seconds / storeRate;
}

} // namespace

BENCHMARK(BM_StoreInsert)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateOverHttp)->Threads(1)->Threads(4)->Threads(16)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Core, {}, [] {
        if (started)
            started->app->closeForExit();
        std::fflush(stdout);
        std::_Exit(0);
    });
}
