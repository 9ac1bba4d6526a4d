// Cost of a new device's first pull: 10,000 orders and 10,000 shop documents brought from the
// stand-in shop server (run in this process on loopback) into an empty store, through the
// repository's pullNow and the server's own sync target, as a counter signing in for the
// first time does.
//
//  - BM_InsertLocally: the same records, already decoded in memory, written into an empty
//    store page by page as the pull writes them (pages of the pull's own size, one
//    transaction per page with its cursor): the floor the pull's network and decoding stand
//    on.
//  - BM_PullIntoEmptyStore: records per second of the whole pull (HTTP pages, JSON decoding,
//    the store's writes), and `pull_vs_insert`, its speed over BM_InsertLocally's in the
//    same run (1 would be a pull as fast as writing the records locally).
//
//  - BM_FirstPullLongestStretch: a new device signing in to a shop of 20,000 products (half of
//    them with their opening stock movement): the repository's pull through the server's
//    sync target, then the stock count the device makes once after its first complete pull.
//    A zero-interval timer runs at every turn of the event loop; `longest_stretch_ms` is the
//    longest gap between two of its runs, the longest time the window could not have
//    answered (aim: under 500 ms), `pull_stretch_ms` and `count_stretch_ms` the same for the
//    pull and for the count alone.
//
// The server is filled straight through its store with the records a device's push writes
// (a push of 20,000 jobs over HTTP would take minutes). Run: build/bench/sync_pull_bench

#include "base/clock.h"
#include "base/http.h"
#include "base/random.h"
#include "core/catalogue/product.h"
#include "data/store/pos_repository.h"
#include "data/sync/sync_links.h"
#include "local_core/local_db.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/store/pulls_store.h"
#include "local_core/sync/sync_engine.h"
#include "local_core/sync/sync_target.h"
#include "server/collections.h"
#include "server/record_store.h"
#include "server/server_app.h"
#include "bench/bench_main.h"
#include "bench/turn_watch.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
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
constexpr int kCatalogue = 20000;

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

// A stand-in server on a free loopback port with an owner signed up as `email`: its token and
// shop are the stand-in's.
StandIn *openStandIn(const char *email)
{
    auto *s = new StandIn;
    server::ServerOptions options;
    options.port = 0;
    options.dataDir = s->dir.path();
    options.passwordStrength = server::PasswordHasher::Strength::Minimal;
    s->app = std::make_unique<server::ServerApp>(options);
    s->url = QStringLiteral("http://127.0.0.1:%1").arg(s->app->start());
    QNetworkAccessManager nam;
    const Json owner = {{"email", email}, {"password", "secret123"}, {"passwordConfirm", "secret123"}};
    post(nam, s->url + QStringLiteral("/api/collections/users/records"), owner);
    const Json session = post(nam, s->url + QStringLiteral("/api/collections/users/auth-with-password"),
            {{"identity", email}, {"password", "secret123"}});
    s->token = QString::fromStdString(session["token"].get<std::string>());
    s->shop = QString::fromStdString(session["record"]["shopId"].get<std::string>());
    return s;
}

StandIn *started = nullptr;

StandIn &standIn()
{
    static StandIn *s = started = [] {
        StandIn *s = openStandIn("bench@vexlo.local");
        QNetworkAccessManager nam;

        // The jobs a device's sales and document writes queue, stored on the server as the
        // sync target would store them.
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
                seed->orders().saveSale(o);
            }
            for (int i = 0; i < kDocs; ++i)
                seed->outbox().enqueueDocPut(s->shop, QStringLiteral("members"),
                        QStringLiteral("m%1").arg(i),
                        {{"name", "Member"}, {"phone", "020555"}, {"points", i}});
        });
        std::vector<std::pair<std::string, Json>> orders, docs;
        const std::string shopText = s->shop.toStdString();
        for (const local_core::OutboxEntry &job : seed->outbox().outboxTake(kOrders + kDocs)) {
            const Json &p = job.payload;
            if (job.op == QLatin1String("order_create")) {
                orders.emplace_back(std::string(),
                        Json{{"order_uid", p.value("orderId", Json())}, {"shop", shopText},
                                {"queue_no", p.value("queueNo", Json())},
                                {"date_ms", p.value("dateMs", Json())},
                                {"payload", p.dump()}});
            } else if (job.op == QLatin1String("doc_put")) {
                const std::string id = p.value("id", std::string());
                docs.emplace_back(std::string(),
                        Json{{"doc_uid", shopText + "/members/" + id}, {"shop", shopText},
                                {"col", "members"}, {"doc_id", id}, {"payload", p.value("data", Json::object()).dump()},
                                {"deleted", false}});
            }
        }
        server::RecordStore &store = s->app->store();
        store.createBatch(*server::findCollection("docs"), shopText, std::move(docs));
        store.createBatch(*server::findCollection("orders"), shopText, std::move(orders));
        std::unique_ptr<local_core::SyncTarget> target =
                data::serverSyncLinks(s->clock).makeTarget(s->url, s->token, *seed);

        const QString shop = s->shop;
        local_core::SyncTarget &t = *target;
        constexpr int kPage = local_core::SyncEngine::kPullPageSize;
        s->orders = fetchAll(
                [&](std::optional<QString> c) { return t.fetchOrdersSince(c, kPage, shop); });
        s->docs = fetchAll(
                [&](std::optional<QString> c) { return t.fetchDocsSince(c, kPage, shop); });
        if (int(s->orders.size()) != kOrders || int(s->docs.size()) != kDocs)
            throw std::runtime_error("the stand-in does not hold what was stored");
        return s;
    }();
    return *s;
}

// Mean seconds of each run of BM_InsertLocally (one per repetition), for the ratio.
std::vector<double> localRuns;

void BM_InsertLocally(benchmark::State &state)
{
    StandIn &s = standIn();
    constexpr size_t kPage = size_t(local_core::SyncEngine::kPullPageSize);
    double total = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        std::unique_ptr<LocalDb> db = LocalDb::open(
                QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db")), s.clock, s.random);
        QElapsedTimer t;
        t.start();
        for (size_t at = 0; at < s.docs.size(); at += kPage) {
            const size_t end = std::min(at + kPage, s.docs.size());
            db->atomically([&] {
                for (size_t i = at; i < end; ++i)
                    db->pulls().applyRemoteDoc(s.shop, s.docs[i].col, s.docs[i].docId, s.docs[i].payload);
                db->pulls().setPullCursorFor(s.shop, QStringLiteral("docs"), s.docs[end - 1].cursor);
            });
        }
        for (size_t at = 0; at < s.orders.size(); at += kPage) {
            const size_t end = std::min(at + kPage, s.orders.size());
            db->atomically([&] {
                for (size_t i = at; i < end; ++i) {
                    const local_core::RemoteOrder &o = s.orders[i];
                    db->pulls().applyRemoteOrder(o.orderUid, o.shop, o.queueNo, o.dateMs, o.payload);
                }
                db->pulls().setPullCursor(s.shop, s.orders[end - 1].cursor);
            });
        }
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (state.iterations() > 0)
        localRuns.push_back(total / double(state.iterations()));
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
    if (!localRuns.empty() && state.iterations() > 0 && total > 0) {
        double local = 0;
        for (double run : localRuns)
            local += run / double(localRuns.size());
        state.counters["pull_vs_insert"] = local / (total / double(state.iterations()));
    }
}
BENCHMARK(BM_PullIntoEmptyStore)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A second stand-in holding a shop of kCatalogue products and the opening movements of the
// tracked ones, for the first pull's stretches.
StandIn *catalogueStarted = nullptr;

StandIn &catalogueStandIn()
{
    static StandIn *s = catalogueStarted = [] {
        StandIn *s = openStandIn("shop@vexlo.local");
        QNetworkAccessManager nam;

        const std::string shopText = s->shop.toStdString();
        std::vector<std::pair<std::string, Json>> products, moves;
        for (int i = 0; i < kCatalogue; ++i) {
            const QString id = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
            core::Product p(id, QStringLiteral("Product %1").arg(i), base::Money::fromDouble(15000 + i, QStringLiteral("LAK")),
                    i % 3 == 0 ? QStringLiteral("Drink") : QStringLiteral("Food"), QString());
            p.trackStock = i % 2 == 0;
            p.barcode = QStringLiteral("885%1").arg(i, 8, 10, QLatin1Char('0'));
            if (i % 10 == 0)
                p.units = {core::ProductUnit(QStringLiteral("Box"),
                        base::Money::ofUnits(150000, QStringLiteral("LAK")), 12, QString())};
            Json payload = p.toJson();
            payload.erase("stock");
            const std::string docId = id.toStdString();
            products.emplace_back(std::string(),
                    Json{{"doc_uid", shopText + "/products/" + docId}, {"shop", shopText},
                            {"col", "products"}, {"doc_id", docId}, {"payload", payload.dump()},
                            {"deleted", false}});
            if (p.trackStock)
                moves.emplace_back(std::string(),
                        Json{{"shop", shopText}, {"product", docId}, {"delta", 20},
                                {"device", "seed"}, {"movementKey", "open-" + docId}});
        }
        server::RecordStore &store = s->app->store();
        store.createBatch(*server::findCollection("docs"), shopText, std::move(products));
        store.createBatch(*server::findCollection("stock_moves"), shopText, std::move(moves));
        return s;
    }();
    return *s;
}

// The longest gap between two runs of a zero-interval timer, which runs at every turn of the
// event loop, while `work` is awaited.
template<typename Work>
double longestStretchMs(Work &&work)
{
    double longest = 0;
    bench::TurnWatch watch(longest);
    work();
    watch.closeGap();
    return longest;
}

void BM_FirstPullLongestStretch(benchmark::State &state)
{
    StandIn &s = catalogueStandIn();
    double pullMs = 0, countMs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        std::unique_ptr<data::PosRepository> device = QCoro::waitFor(data::PosRepository::open(
                {&s.clock, &s.random, nullptr, data::serverSyncLinks(s.clock)},
                QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        data::PosRepository &shop = device->forShop(s.shop);
        shop.configureSync(s.url, s.token);
        std::optional<local_core::PullReport> report;
        pullMs = longestStretchMs([&] { report = QCoro::waitFor(shop.pullNow()); });
        if (!report || report->message || report->more) {
            state.SkipWithError("the pull did not bring everything");
            break;
        }
        // The count starts itself once the pull is complete, and leaves its mark.
        const QString mark = QStringLiteral("stock_reconciled_v1_") + s.shop;
        QElapsedTimer limit;
        limit.start();
        countMs = longestStretchMs([&] {
            while (!device->localDb().getMeta(mark) && limit.elapsed() < 300000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        });
        if (!device->localDb().getMeta(mark)) {
            state.SkipWithError("the stock was not counted");
            break;
        }
        shop.stopSync();
    }
    state.counters["pull_stretch_ms"] = pullMs;
    state.counters["count_stretch_ms"] = countMs;
    state.counters["longest_stretch_ms"] = std::max(pullMs, countMs);
}
BENCHMARK(BM_FirstPullLongestStretch)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Core, {}, [] {
        // The stand-in's keep-alive connections take seconds to wind down; with its store
        // closed nothing is left half-written, so leave at once.
        if (started)
            started->app->closeForExit();
        if (catalogueStarted)
            catalogueStarted->app->closeForExit();
        std::fflush(stdout);
        std::_Exit(0);
    });
}
