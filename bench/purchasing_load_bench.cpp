// Loading the purchasing records: 10,000 records in 50 pages of 200 from the stand-in server
// on loopback, in this process.
//
//  - BM_GetsDecodedAlone: the 50 page requests one after another, each reply decoded as JSON:
//    the floor of any load.
//  - BM_Load: PurchasingApi::load(), which also collects the pages into one list and writes
//    the cached copy to a preferences file; `x_gets` is its time over BM_GetsDecodedAlone's in
//    the same run (the aim is at most 1.5).
//
// Run: build/bench/purchasing_load_bench

#include "base/clock.h"
#include "base/http.h"
#include "base/prefs.h"
#include "data/purchasing/purchasing_api.h"
#include "server/purchasing_book.h"
#include "server/record_store.h"
#include "server/server_app.h"
#include "bench/bench_main.h"

#include <QCoro/QCoroTask>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <benchmark/benchmark.h>

namespace {

using base::Json;

// With the server's page size of 200 this makes 50 pages. Both benchmarks compare the number of
// items they got with it, so a load that ends early is reported as an error and not as a fast
// time.
constexpr int kRecords = 10000;

// The one server both benchmarks load from, with the sign-in they use. It is created with new and
// not deleted; the exit step in main closes the app instead.
struct PurchasingShop
{
    QTemporaryDir dir;
    std::unique_ptr<server::ServerApp> app;
    int port = 0;
    std::string token;
    std::string shop;
};

// Stays null until purchasingShop() has fully succeeded once, so the exit step can tell whether
// there is a server to close without starting one.
PurchasingShop *purchasingStarted = nullptr;

// Throws both when no reply arrives and when the status is not 200, so the setup never goes on
// with a half-made account.
Json benchPost(httplib::Client &client, const std::string &path, const Json &body)
{
    const auto r = client.Post(path, body.dump(), "application/json");
    if (!r || r->status != 200)
        throw std::runtime_error("the server refused " + path);
    return Json::parse(r->body);
}

PurchasingShop &purchasingShop()
{
    // Runs at the first call only, and later calls get the same server. If a step throws, the
    // static stays unset and the next call starts again.
    static PurchasingShop *s = purchasingStarted = [] {
        auto *s = new PurchasingShop;
        server::ServerOptions options;
        // Port 0 lets the system pick a free port; the one to connect to is what start() returns.
        options.port = 0;
        options.dataDir = s->dir.path();
        options.passwordStrength = server::PasswordHasher::Strength::Minimal;
        options.purchasingPageSize = 200;
        s->app = std::make_unique<server::ServerApp>(options);
        s->port = s->app->start();
        httplib::Client client("127.0.0.1", s->port);
        // The account has to exist before the sign-in below, whose reply gives the token and the
        // shop the invoices are stored under.
        benchPost(client, "/api/collections/users/records",
                  {{"email", "buy@vexlo.local"}, {"password", "secret123"}, {"passwordConfirm", "secret123"}});
        const Json session = benchPost(client, "/api/collections/users/auth-with-password",
                                       {{"identity", "buy@vexlo.local"}, {"password", "secret123"}});
        s->token = session["token"].get<std::string>();
        s->shop = session["record"]["shopId"].get<std::string>();
        // Invoices with a line each, straight into the store in one transaction.
        s->app->store().transact(s->shop, {}, [](server::RecordStore::Batch &batch) {
            // The creation times are one millisecond apart, so no two are equal. The suppliers
            // repeat every 40 records, 250 invoices each: record 41 belongs to sup1.
            for (int i = 0; i < kRecords; ++i)
                batch.create(server::purchasingCollection(),
                             Json{{"kind", "invoice"}, {"revision", 1}, {"createdMs", 1735689600000 + i},
                                  {"supplierId", "sup" + std::to_string(i % 40)}, {"supplierName", "Supplier"},
                                  {"number", "B-" + std::to_string(i)}, {"total", 150000}, {"paid", 50000},
                                  {"credited", 0}, {"refunded", 0}, {"dueMs", 1738368000000}, {"status", "unpaid"},
                                  {"lines", Json::array({Json{{"lineId", "1"}, {"productId", "p1"}, {"name", "Rice"},
                                                              {"quantity", 10}, {"unitCost", 15000}}})}});
            return Json::object();
        });
        return s;
    }();
    return *s;
}

// Still 0 when the filter leaves that benchmark out, and BM_Load then shows no x_gets.
double getsSeconds = 0; // one pass of BM_GetsDecodedAlone, for the ratio

// Awaits each reply before asking for the next page, so the requests never overlap. Counting
// starts at page 1 and ends at the first reply whose "more" is false.
QCoro::Task<int> fetchPagesAlone(QNetworkAccessManager &nam, QString base, QByteArray token)
{
    int items = 0;
    for (int page = 1;; ++page) {
        base::HttpRequest req;
        req.url = QUrl(base + QStringLiteral("/api/purchasing?page=") + QString::number(page));
        req.setHeader("Authorization", token);
        req.timeoutMs = 25000;
        auto sending = base::send(nam, std::move(req));
        const base::HttpReply reply = co_await sending;
        const std::optional<Json> j = reply.json();
        // A reply that is not JSON gives -1, which can't equal kRecords, so the caller reports an
        // error.
        if (!j)
            co_return -1;
        items += int((*j)["items"].size());
        if (!(*j)["more"].get<bool>())
            co_return items;
    }
}

void BM_GetsDecodedAlone(benchmark::State &state)
{
    PurchasingShop &s = purchasingShop();
    QNetworkAccessManager nam;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(s.port);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        // Timed by hand as well, because BM_Load needs the mean as a plain number.
        const auto start = std::chrono::steady_clock::now();
        const int items = QCoro::waitFor(fetchPagesAlone(nam, base, QByteArray::fromStdString(s.token)));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (items != kRecords) {
            state.SkipWithError("the pages did not hold every record");
            break;
        }
    }
    if (runs)
        getsSeconds = total / runs;
}
// Real time, because this thread mostly waits while the server answers on others, which its own
// CPU time would miss.
BENCHMARK(BM_GetsDecodedAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

QCoro::Task<int> loadAll(data::PurchasingApi &api)
{
    auto loading = api.load();
    const Json result = co_await loading;
    co_return int(result["items"].size());
}

void BM_Load(benchmark::State &state)
{
    PurchasingShop &s = purchasingShop();
    // A new directory for each run, so the preferences file doesn't exist yet at the first load.
    QTemporaryDir dir;
    base::FilePrefs prefs(dir.filePath(QStringLiteral("prefs.json")));
    base::SystemClock clock;
    const QString token = QString::fromStdString(s.token);
    data::PurchasingApi api(QStringLiteral("http://127.0.0.1:%1").arg(s.port), QString::fromStdString(s.shop),
                            [token] { return std::optional(token); }, prefs, clock);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int items = QCoro::waitFor(loadAll(api));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (items != kRecords) {
            state.SkipWithError("the load did not hold every record");
            break;
        }
    }
    // For example, 3.0 s over 5 loads is 0.6 s each; against passes of 0.4 s that gives 1.5.
    if (runs && getsSeconds > 0)
        state.counters["x_gets"] = (total / runs) / getsSeconds;
}
// Registered after BM_GetsDecodedAlone, since benchmarks run in that order and the ratio needs its
// figure first.
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Core, {}, [] {
        if (purchasingStarted)
            purchasingStarted->app->closeForExit();
        // _Exit flushes no streams and runs no static destructors, so results still in the buffer
        // would be lost without this.
        std::fflush(stdout);
        std::_Exit(0);
    });
}
