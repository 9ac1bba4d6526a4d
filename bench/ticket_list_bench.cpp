// Cost of the tickets page over a season's 100,000 stored tickets (a thousand a day, one in a
// hundred a parked car) against reading their documents alone.
//
//  - DocsOnly: RepositoryDocuments::docs("tickets"), the whole season, nothing else: what
//    the page read before it read by day.
//  - LoadFiguresInside: what the page does when it opens and when its tickets change: the
//    day's tickets read and decoded into the page's map (TicketsModel::load), the day's
//    figures (TicketStats::of) and the inside list (ticketList with the inside filter).
//    It should take at most 100 ms.
//  - Search: a typed plate searched over every day (TicketsModel::search).
//  - OneTicketWritten: a gate's write of one ticket as the page follows it: the document
//    stored, the change delivered, that ticket read again, the figures and the inside list.
//
// Run: build/bench/ticket_list_bench [--benchmark_filter=...]

#include "core/tickets/ticket_list.h"
#include "ui/tickets/tickets_model.h"
#include "bench/bench_main.h"
#include "bench/ticket_bench_store.h"

#include <QCoreApplication>

#include <memory>

namespace {

constexpr int ticketCount = 100000;

struct TicketFixture
{
    TicketFixture()
    {
        const core::TicketType adult = bench::TicketBenchStore::adultType();
        const core::TicketType car = core::ticketPresets(core::TicketKind::Parking)[1];
        // A season of 100 days, newest last; one ticket in a hundred a parked car.
        store = std::make_unique<bench::TicketBenchStore>(1750215600000, 11, ticketCount, [&](int i, base::Random &random) {
            const qint64 at = 1750215600000 - qint64(ticketCount - i) * 86400LL;
            core::Ticket t = core::Ticket::issue(i % 100 == 0 ? car : adult, QStringLiteral("B%1").arg(i / 10),
                    QStringLiteral("Noy"), at, i % 100 == 0 ? QStringLiteral("AB %1").arg(i) : QString(), random);
            if (i % 3 == 0 && i % 100 != 0)
                t = t.used(at + 600000, QStringLiteral("Gate 1 · Noy"));
            return t;
        });
        model = std::make_unique<ui::TicketsModel>(
                ui::TicketsModel::Setup{*store->shop, store->prefs, store->clock, finance,
                        QString(), [] { return std::optional<QString>(); }, QStringLiteral("Noy"),
                        std::nullopt, 8000, &store->random});
    }

    core::ShopFinance finance; // kip
    std::unique_ptr<bench::TicketBenchStore> store;
    std::unique_ptr<ui::TicketsModel> model;
};

TicketFixture &ticketFixture()
{
    static TicketFixture f;
    return f;
}

void DocsOnly(benchmark::State &state)
{
    TicketFixture &f = ticketFixture();
    for (auto _ : state) {
        std::vector<base::Json> docs = f.store->shop->documents().docs(QStringLiteral("tickets"));
        benchmark::DoNotOptimize(docs);
    }
}

void LoadFiguresInside(benchmark::State &state)
{
    TicketFixture &f = ticketFixture();
    for (auto _ : state) {
        f.model->load();
        const core::TicketStats stats = core::TicketStats::of(f.model->tickets(), f.store->clock.nowMs());
        const core::TicketList inside = core::ticketList(
                core::ticketPointers(f.model->tickets()), QString(), core::TicketFilter::Inside, f.store->clock.nowMs());
        benchmark::DoNotOptimize(stats);
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = double(core::TicketStats::of(f.model->tickets(), f.store->clock.nowMs()).inside);
    state.counters["read"] = double(f.model->tickets().size());
}

void Search(benchmark::State &state)
{
    TicketFixture &f = ticketFixture();
    size_t hits = 0;
    for (auto _ : state) {
        const std::vector<core::Ticket> found = f.model->search(QStringLiteral("ab 9"));
        hits = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = double(hits);
}

void OneTicketWritten(benchmark::State &state)
{
    TicketFixture &f = ticketFixture();
    f.model->load();
    const core::Ticket first = f.model->tickets().begin().value();
    int n = 0;
    for (auto _ : state) {
        core::Ticket t = first;
        t.usedBy = QStringLiteral("Gate %1").arg(++n);
        f.store->shop->documents().setDoc(QStringLiteral("tickets"), t.code, t.toJson());
        QCoreApplication::processEvents(); // the change, then the model's read of that ticket
        QCoreApplication::processEvents();
        const core::TicketStats stats = core::TicketStats::of(f.model->tickets(), f.store->clock.nowMs());
        const core::TicketList inside = core::ticketList(
                core::ticketPointers(f.model->tickets()), QString(), core::TicketFilter::Inside, f.store->clock.nowMs());
        benchmark::DoNotOptimize(stats);
        benchmark::DoNotOptimize(inside);
    }
    if (f.model->tickets().value(first.code).usedBy != QStringLiteral("Gate %1").arg(n))
        state.SkipWithError("the written ticket did not reach the page");
}

BENCHMARK(DocsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFiguresInside)->Unit(benchmark::kMillisecond);
BENCHMARK(Search)->Unit(benchmark::kMillisecond);
BENCHMARK(OneTicketWritten)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
