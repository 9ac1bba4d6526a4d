// The stand-in shop server at a year's scale: one shop holding 100,000 orders (about a year
// of sales at one every half second of opening hours), served on loopback in this process.
//
//  - BM_FindByOrderUid: one lookup of an order by its `order_uid`, as a client does before
//    it updates the order: GET with `filter=order_uid="…"` and perPage=1, over HTTP.
//  - BM_StoreInsert: the store's own insert of one order (RecordStore::create, no HTTP): the
//    floor the HTTP creates stand on.
//  - BM_CreateOverHttp: orders created by 1, 4 and 16 clients at once, each on its own
//    keep-alive connection; `x_store` is its rate over BM_StoreInsert's in the same run,
//    `cpu_us` the CPU the whole process spent per create (server and clients) and `wal_mb`
//    the largest the WAL has been.
//  - BM_CreateOverHttpOwnProcess: the same creates served by vexlo-server as a process of its
//    own over the same file; `server_cpu_us` is the CPU that process spent per create, which
//    the clients' work and the machine's load do not blur.
//
// Run: build/bench/server_records_bench

#include "base/json.h"
#include "server/collections.h"
#include "server/record_store.h"
#include "server/server_app.h"
#include "bench/bench_main.h"
#include "bench/server_bench_kit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

#include <time.h>
#include <unistd.h>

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

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Orders created by this client, one of state.threads(), at the server on `port`. Returns the
// seconds this client took.
double createOrders(benchmark::State &state, int port)
{
    Shop &s = shop();
    httplib::Client client("127.0.0.1", port);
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
    state.SetItemsProcessed(state.iterations());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CreateOverHttp(benchmark::State &state)
{
    const int port = shop().port;
    const double cpu0 = processCpuSeconds();
    const double seconds = createOrders(state, port);
    const double creates = double(state.iterations()) * state.threads();
    // Counters add up over threads: thread 0 alone reports the figures of all of them.
    if (state.thread_index() != 0)
        return;
    if (storeRate > 0 && seconds > 0)
        state.counters["x_store"] = creates / seconds / storeRate;
    if (creates > 0)
        state.counters["cpu_us"] = (processCpuSeconds() - cpu0) * 1e6 / creates;
    // The WAL's file keeps its largest size when the WAL starts over: its peak so far.
    state.counters["wal_mb"] = double(QFileInfo(QDir(shop().dir.path()).filePath(QStringLiteral("vexlo-server.db-wal"))).size()) / 1e6;
}

// vexlo-server started on the seeded shop's folder (the in-process server stays idle): the
// same token key, so the owner's token holds there too.
struct OwnProcess
{
    QProcess process;
    int port = 0;
};

OwnProcess *ownProcess = nullptr;

OwnProcess &ownServer()
{
    static OwnProcess *own = ownProcess = [] {
        auto *o = new OwnProcess;
        o->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        o->process.start(QStringLiteral(VEXLO_SERVER_PROGRAM),
                         {QStringLiteral("--data"), shop().dir.path(), QStringLiteral("--listen"),
                          QStringLiteral("127.0.0.1:0"), QStringLiteral("--password-hash"), QStringLiteral("minimal")});
        const QByteArray prefix = "listening on http://127.0.0.1:";
        while (o->port == 0 && o->process.waitForReadyRead(30000))
            while (o->process.canReadLine()) {
                const QByteArray line = o->process.readLine().trimmed();
                if (line.startsWith(prefix))
                    o->port = line.mid(prefix.size()).toInt();
            }
        return o;
    }();
    return *own;
}

// utime + stime of the process `pid`, all its threads.
double cpuSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void BM_CreateOverHttpOwnProcess(benchmark::State &state)
{
    OwnProcess &own = ownServer();
    if (own.port == 0) {
        state.SkipWithError("vexlo-server did not start");
        return;
    }
    const double cpu0 = cpuSecondsOf(own.process.processId());
    createOrders(state, own.port);
    const double creates = double(state.iterations()) * state.threads();
    if (state.thread_index() == 0 && creates > 0)
        state.counters["server_cpu_us"] = (cpuSecondsOf(own.process.processId()) - cpu0) * 1e6 / creates;
}

} // namespace

BENCHMARK(BM_StoreInsert)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateOverHttp)->Threads(1)->Threads(4)->Threads(16)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateOverHttpOwnProcess)->Threads(1)->Threads(4)->Threads(16)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Core, {}, [] {
        if (ownProcess) {
            ownProcess->process.terminate();
            ownProcess->process.waitForFinished(10000);
        }
        if (started) {
            started->app->closeForExit();
            started->dir.remove(); // the exit below runs no destructor
        }
        std::fflush(stdout);
        std::_Exit(0);
    });
}
