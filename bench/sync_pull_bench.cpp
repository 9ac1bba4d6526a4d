// Cost of a new device's first pull: 10,000 orders and 10,000 shop documents brought from the
// stand-in shop server (run in this process on loopback) into an empty store, through the
// repository's pullNow and the server's own sync target, as a counter signing in for the
// first time does.
//
//  - BM_PullIntoEmptyStore: records per second of the whole pull (HTTP pages of 50, JSON
//    decoding, the store's writes), and `x_local`, its time over BM_InsertLocally's.
//  - BM_InsertLocally: the same records, already decoded in memory, written into an empty
//    store page by page as the pull writes them (one transaction per page with its cursor):
//    the floor the pull's network and decoding stand on.
//
// Run: build/bench/sync_pull_bench (the seeding of the server takes a while)

#include "base/clock.h"
#include "base/http.h"
#include "base/random.h"
#include "data/store/pos_repository.h"
#include "data/sync/sync_links.h"
#include "local_core/local_db.h"
#include "local_core/sync/sync_engine.h"
#include "local_core/sync/sync_target.h"
#include "server/server_app.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <benchmark/benchmark.h>

namespace {

using base::Json;
using local_core::LocalDb;

constexpr int kOrders = 10000;
constexpr int kDocs = 10000;

struct StandIn
{
    QTemporaryDir dir;
    std::unique_ptr<server::ServerApp> app;
    QString url;
    QString token;
    QString shop;
    base::ManualClock clock;
    base::SeededRandom random{3};
    // The records as the pull receives them, for the local baseline.
    std::vector<local_core::RemoteOrder> orders;
    std::vector<local_core::RemoteDoc> docs;
};

Json post(QNetworkAccessManager &nam, const QString &url, const Json &body)
{
    base::HttpRequest r;
    r.method = "POST";
    r.url = QUrl(url);
    r.setJson(body);
    const base::HttpReply reply = QCoro::waitFor(base::send(nam, r));
    if (reply.status != 200)
        throw std::runtime_error(
                "stand-in refused " + url.toStdString() + ": " + reply.body.toStdString());
    return *reply.json();
}

template <typename Fetch> auto fetchAll(Fetch fetch)
{
    decltype(QCoro::waitFor(fetch(std::optional<QString>()))) all;
    std::optional<QString> cursor;
    for (;;) {
        auto page = QCoro::waitFor(fetch(cursor));
        if (page.empty())
            break;
        cursor = page.back().cursor;
        all.insert(all.end(), page.begin(), page.end());
    }
    return all;
}

StandIn *started = nullptr;

StandIn &standIn()
{
    static StandIn *s = started = [] {
        auto *s = new StandIn;
        server::ServerOptions options;
        options.port = 0;
        options.dataDir = s->dir.path();
        options.passwordStrength = server::PasswordHasher::Strength::Minimal;
        s->app = std::make_unique<server::ServerApp>(options);
        s->url = QStringLiteral("http://127.0.0.1:%1").arg(s->app->start());

        QNetworkAccessManager nam;
        const Json owner = {{"email", "bench@vexlo.local"}, {"password", "secret123"},
                {"passwordConfirm", "secret123"}};
        post(nam, s->url + QStringLiteral("/api/collections/users/records"), owner);
        const Json session =
                post(nam, s->url + QStringLiteral("/api/collections/users/auth-with-password"),
                        {{"identity", "bench@vexlo.local"}, {"password", "secret123"}});
        s->token = QString::fromStdString(session["token"].get<std::string>());
        s->shop = QString::fromStdString(session["record"]["shopId"].get<std::string>());

        // Seeded the way devices fill it: a store's outbox pushed through the server target.
        std::unique_ptr<LocalDb> seed = LocalDb::open(
                QDir(s->dir.path()).filePath(QStringLiteral("seed.db")), s->clock, s->random);
        seed->atomically([&] {
            for (int i = 0; i < kOrders; ++i) {
                local_core::LocalOrder o;
                o.id = QStringLiteral("INV-%1").arg(i);
                o.shopId = s->shop;
                o.queueNo = i % 300 + 1;
                o.dateMs = 1735689600000 + qint64(i) * 60000;
                o.finalAmount = 25000;
                o.cost = 10000;
                o.paymentMethod = QStringLiteral("cash");
                o.status = QStringLiteral("paid");
                o.items = {{QStringLiteral("p1"), QStringLiteral("Tea"), 2, 12500, 5000}};
                o.raw = {{"id", o.id.toStdString()}, {"finalAmount", 25000.0},
                        {"cashierName", "Bo"}};
                seed->saveSale(o);
            }
            for (int i = 0; i < kDocs; ++i)
                seed->enqueueDocPut(s->shop, QStringLiteral("members"),
                        QStringLiteral("m%1").arg(i),
                        {{"name", "Member"}, {"phone", "020555"}, {"points", i}});
        });
        std::unique_ptr<local_core::SyncTarget> target =
                data::serverSyncLinks(s->clock).makeTarget(s->url, s->token, *seed);
        local_core::SyncEngine pusher(*seed, *target, 5, 1000);
        while (seed->outboxCount() > 0) {
            const local_core::SyncReport r = QCoro::waitFor(pusher.drain());
            if (r.pushed == 0)
                throw std::runtime_error("seeding stopped: " + r.text().toStdString());
        }

        const QString shop = s->shop;
        local_core::SyncTarget &t = *target;
        s->orders =
                fetchAll([&](std::optional<QString> c) { return t.fetchOrdersSince(c, 50, shop); });
        s->docs = fetchAll([&](std::optional<QString> c) { return t.fetchDocsSince(c, 50, shop); });
        if (int(s->orders.size()) < kOrders || int(s->docs.size()) < kDocs)
            throw std::runtime_error("the stand-in does not hold what was pushed");
        return s;
    }();
    return *s;
}

double localSeconds = 0; // mean of BM_InsertLocally, for the ratio

void BM_InsertLocally(benchmark::State &state)
{
    StandIn &s = standIn();
    for (auto _ : state) {
        QTemporaryDir dir;
        std::unique_ptr<LocalDb> db = LocalDb::open(
                QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db")), s.clock, s.random);
        QElapsedTimer t;
        t.start();
        for (size_t at = 0; at < s.docs.size(); at += 50) {
            db->atomically([&] {
                for (size_t i = at; i < std::min(at + 50, s.docs.size()); ++i)
                    db->applyRemoteDoc(s.shop, s.docs[i].col, s.docs[i].docId, s.docs[i].payload);
                db->setPullCursorFor(s.shop, QStringLiteral("docs"),
                        s.docs[std::min(at + 50, s.docs.size()) - 1].cursor);
            });
        }
        for (size_t at = 0; at < s.orders.size(); at += 50) {
            db->atomically([&] {
                for (size_t i = at; i < std::min(at + 50, s.orders.size()); ++i) {
                    const local_core::RemoteOrder &o = s.orders[i];
                    db->applyRemoteOrder(o.orderUid, o.shop, o.queueNo, o.dateMs, o.payload);
                }
                db->setPullCursor(s.shop, s.orders[std::min(at + 50, s.orders.size()) - 1].cursor);
            });
        }
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        localSeconds += seconds / double(state.max_iterations);
    }
    state.counters["records_per_s"] = benchmark::Counter(
            double(s.orders.size() + s.docs.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InsertLocally)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PullIntoEmptyStore(benchmark::State &state)
{
    StandIn &s = standIn();
    double total = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        std::unique_ptr<data::PosRepository> device = QCoro::waitFor(data::PosRepository::open(
                {&s.clock, &s.random, nullptr, data::serverSyncLinks(s.clock)},
                QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        data::PosRepository &shop = device->forShop(s.shop);
        shop.configureSync(s.url, s.token);
        QElapsedTimer t;
        t.start();
        const std::optional<local_core::PullReport> report = QCoro::waitFor(shop.pullNow());
        const double seconds = t.nsecsElapsed() / 1e9;
        if (!report || report->applied != int(s.orders.size() + s.docs.size()) || report->message
                || report->more) {
            state.SkipWithError("the pull did not bring everything");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        shop.stopSync();
    }
    state.counters["records_per_s"] = benchmark::Counter(
            double(s.orders.size() + s.docs.size()), benchmark::Counter::kIsIterationInvariantRate);
    if (localSeconds > 0 && state.iterations() > 0)
        state.counters["x_local"] = total / double(state.iterations()) / localSeconds;
}
BENCHMARK(BM_PullIntoEmptyStore)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The stand-in's keep-alive connections take seconds to wind down; with its store
    // closed nothing is left half-written, so leave at once.
    if (started)
        started->app->closeForExit();
    std::fflush(stdout);
    std::_Exit(0);
}
