// A gate's ticket scan on the stand-in server: one shop holding 100 ticket documents and one
// holding 100,000 (a busy venue's season), served on loopback in this process.
//
//  - BM_ScanCheck/N: POST "/api/tickets/scan" mode "check" of a random ticket of the shop of
//    N tickets.
//  - BM_ScanRedeem/N: mode "redeem" of a random open ticket; the ticket is put back to
//    "valid" through the store between iterations, outside the time measured.
// `x_small` on the N = 100,000 runs is their time over the same benchmark's time with 100
// tickets in the same run: the lookup reads one row by its unique key, so it stays near 1.
//
// Run: build/bench/ticket_scan_bench

#include "base/json.h"
#include "base/ticket_code.h"
#include "server/collections.h"
#include "server/record_store.h"
#include "server/server_app.h"
#include "bench/bench_main.h"
#include "bench/server_bench_kit.h"

#include <QTemporaryDir>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

namespace {

using base::Json;

constexpr int kSeedBatch = 10000;

std::string benchTicketCode(int n)
{
    std::string body(9, '0');
    for (int i = 8; i >= 0 && n > 0; --i, n /= 32)
        body[size_t(i)] = base::kTicketAlphabet[size_t(n % 32)];
    return body + base::ticketCheckChar(body);
}

Json benchTicket(const std::string &code, const char *status)
{
    return Json{{"code", code}, {"typeId", "t1"}, {"typeName", "Adult"}, {"kind", "entry"}, {"price", 20000},
                {"issuedMs", 1735689600000}, {"status", status}, {"by", "Noy"}, {"batch", "B1"}};
}

struct Venue
{
    std::string token;
    std::string shop;
    int tickets = 0;
};

struct Server
{
    QTemporaryDir dir;
    std::unique_ptr<server::ServerApp> app;
    int port = 0;
    std::map<int, Venue> venues;
};

Server *running = nullptr;

Venue makeVenue(Server &s, int tickets)
{
    const bench::ShopOwner owner = bench::newShopOwner(s.port, "venue" + std::to_string(tickets) + "@vexlo.local");
    Venue v{owner.token, owner.shop, tickets};
    const server::CollectionSpec &docs = *server::findCollection("docs");
    for (int at = 0; at < tickets; at += kSeedBatch) {
        std::vector<std::pair<std::string, Json>> batch;
        for (int i = at; i < std::min(tickets, at + kSeedBatch); ++i) {
            const std::string code = benchTicketCode(i);
            batch.emplace_back(std::string(),
                               Json{{"doc_uid", v.shop + "/tickets/" + code}, {"shop", v.shop}, {"col", "tickets"},
                                    {"doc_id", code}, {"payload", benchTicket(code, "valid").dump()}});
        }
        s.app->store().createBatch(docs, v.shop, std::move(batch));
    }
    return v;
}

Server &benchServer()
{
    static Server *s = running = [] {
        auto *s = new Server;
        s->app = bench::startServer(s->dir.path(), s->port);
        for (int n : {100, 100000})
            s->venues[n] = makeVenue(*s, n);
        return s;
    }();
    return *s;
}

// Seconds per iteration of each benchmark with 100 tickets, for the ratio.
std::map<std::string, double> smallShopSeconds;

void runScan(benchmark::State &state, const char *name, bool redeem)
{
    Server &s = benchServer();
    const Venue &v = s.venues.at(int(state.range(0)));
    httplib::Client client("127.0.0.1", s.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const httplib::Headers headers = {{"Authorization", v.token}};
    const server::CollectionSpec &docs = *server::findCollection("docs");
    std::mt19937 pick(11);
    double seconds = 0;
    for (auto _ : state) {
        const std::string code = benchTicketCode(int(pick() % unsigned(v.tickets)));
        const Json body{{"code", code}, {"mode", redeem ? "redeem" : "check"}, {"gate", "G1"}};
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = client.Post("/api/tickets/scan", headers, body.dump(), "application/json");
        const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r || r->status != 200 || r->body.find("\"ok\"") == std::string::npos) {
            state.SkipWithError("the scan did not admit the ticket");
            break;
        }
        state.SetIterationTime(d);
        seconds += d;
        if (redeem) {
            const Json record = Json::parse(r->body);
            server::ListQuery q;
            q.collection = &docs;
            q.shop = v.shop;
            q.perPage = 1;
            q.skipTotal = true;
            q.filter = server::Filter::parse("doc_uid = " + Json(v.shop + "/tickets/" + code).dump());
            const auto page = s.app->store().list(q);
            s.app->store().update(docs, v.shop, page.items.at(0)["id"].get<std::string>(),
                                  Json{{"payload", benchTicket(code, "valid").dump()}});
        }
    }
    if (state.iterations() == 0 || seconds <= 0)
        return;
    const double per = seconds / double(state.iterations());
    if (v.tickets == 100)
        smallShopSeconds[name] = per;
    else if (smallShopSeconds.count(name))
        state.counters["x_small"] = per / smallShopSeconds[name];
}

void BM_ScanCheck(benchmark::State &state)
{
    runScan(state, "check", false);
}

void BM_ScanRedeem(benchmark::State &state)
{
    runScan(state, "redeem", true);
}

} // namespace

BENCHMARK(BM_ScanCheck)->Arg(100)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanRedeem)->Arg(100)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Core, {}, [] {
        if (running)
            running->app->closeForExit();
        std::fflush(stdout);
        std::_Exit(0);
    });
}
