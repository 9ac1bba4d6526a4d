// Cost of a gate's offline scan on a device holding a season's 100,000 tickets against one
// store write of a ticket.
//
//  - SetDoc: one ticket document written whole (RepositoryDocuments::setDoc), nothing else.
//  - OfflineScan: what the gate does when the server gives no answer: the typed or scanned
//    text read (parseTicketQr), the device's verdict from its loaded tickets (localVerdict over
//    the page's map of 100,000), and the admitted ticket written "used".
//  - PageScanOffline: the same through the tickets page's model (TicketsModel::onCode) with no
//    server set, its busy state and signals included.
// An offline scan should cost at most twice the write.
//
// Run: build/bench/gate_scan_bench [--benchmark_filter=...]

#include "support/async_test.h"
#include "ui/tickets/tickets_model.h"
#include "bench/bench_main.h"
#include "bench/ticket_bench_store.h"

#include <QHash>

#include <memory>

namespace {

constexpr int ticketCount = 100000;

struct GateFixture
{
    GateFixture()
    {
        const core::TicketType adult = bench::TicketBenchStore::adultType();
        store = std::make_unique<bench::TicketBenchStore>(1750215600000, 13, ticketCount, [&](int i, base::Random &random) {
            core::Ticket t = core::Ticket::issue(adult, QStringLiteral("B%1").arg(i / 10), QStringLiteral("Noy"),
                    1750215600000 - qint64(ticketCount - i) * 1000, QString(), random);
            tickets.insert(t.code, t);
            codes.push_back(t.code);
            return t;
        });
        shop = store->shop;
    }
    // The next ticket not admitted yet, as its QR payload.
    QString nextPayload() { return core::ticketQr(shop->shopId(), codes[next++ % codes.size()]); }

    core::ShopFinance finance; // kip
    std::unique_ptr<bench::TicketBenchStore> store;
    data::PosRepository *shop = nullptr;
    QHash<QString, core::Ticket> tickets;
    std::vector<QString> codes;
    size_t next = 0;
};

GateFixture &gateFixture()
{
    static GateFixture f;
    return f;
}

void SetDoc(benchmark::State &state)
{
    GateFixture &f = gateFixture();
    const core::Ticket t = f.tickets.value(f.codes.front()).used(f.store->clock.nowMs(), QStringLiteral("Gate · Noy"));
    const base::Json doc = t.toJson();
    for (auto _ : state)
        f.shop->documents().setDoc(QStringLiteral("tickets"), t.code, doc);
}

void OfflineScan(benchmark::State &state)
{
    GateFixture &f = gateFixture();
    const core::TicketLookup lookup = [&f](const QString &code) -> std::optional<core::Ticket> {
        const auto it = f.tickets.constFind(code);
        return it == f.tickets.constEnd() ? std::nullopt : std::optional(*it);
    };
    for (auto _ : state) {
        const QString text = f.nextPayload();
        const std::optional<std::pair<QString, QString>> parsed = core::parseTicketQr(text);
        if (!parsed || core::localVerdict(lookup, text, f.shop->shopId()) != core::ScanVerdict::Ok) {
            state.SkipWithError("no valid ticket left");
            break;
        }
        core::Ticket used = f.tickets.value(parsed->second).used(f.store->clock.nowMs(), QStringLiteral("Gate · Noy"));
        base::Json doc = used.toJson();
        doc["offline"] = true;
        f.shop->documents().setDoc(QStringLiteral("tickets"), used.code, doc);
        f.tickets.insert(used.code, std::move(used));
    }
}

void PageScanOffline(benchmark::State &state)
{
    GateFixture &f = gateFixture();
    ui::TicketsModel model({*f.shop, f.store->prefs, f.store->clock, f.finance, QString(),
            [] { return std::optional<QString>(); }, QStringLiteral("Noy"), std::nullopt, 8000,
            &f.store->random});
    for (auto _ : state)
        testsupport::run(model.onCode(f.nextPayload()));
}

BENCHMARK(SetDoc)->Unit(benchmark::kMillisecond);
BENCHMARK(OfflineScan)->Unit(benchmark::kMillisecond);
BENCHMARK(PageScanOffline)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
