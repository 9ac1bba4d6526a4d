// Cost of the tickets page's reload over a season's 100,000 stored tickets against reading
// their documents alone.
//
//  - DocsOnly: PosRepository::docs("tickets"), nothing else.
//  - LoadFiguresInside: what the page does when its tickets change: the documents read and
//    decoded into the page's map (TicketsModel::load), the day's figures (TicketStats::of) and
//    the inside list (ticketList with the inside filter).
// The reload should cost at most twice the reading of the documents.
//
// Run: build/bench/ticket_list_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/tickets/ticket.h"
#include "core/tickets/ticket_list.h"
#include "data/store/pos_repository.h"
#include "ui/tickets/tickets_model.h"
#include "bench/bench_main.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

using data::PosRepository;

constexpr int ticketCount = 100000;

struct TicketFixture
{
    TicketFixture()
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
        core::TicketType adult;
        adult.id = QStringLiteral("adult");
        adult.name = QStringLiteral("ຜູ້ໃຫຍ່");
        adult.price = 20000;
        const core::TicketType car = core::ticketPresets(core::TicketKind::Parking)[1];
        shop->atomically([&] {
            for (int i = 0; i < ticketCount; ++i) {
                // A season of 100 days, newest last; one ticket in a hundred a parked car.
                const qint64 at = clock.nowMs() - qint64(ticketCount - i) * 86400LL;
                core::Ticket t = core::Ticket::issue(i % 100 == 0 ? car : adult, QStringLiteral("B%1").arg(i / 10),
                        QStringLiteral("Noy"), at, i % 100 == 0 ? QStringLiteral("AB %1").arg(i) : QString(), random);
                if (i % 3 == 0 && i % 100 != 0)
                    t = t.used(at + 600000, QStringLiteral("Gate 1 · Noy"));
                shop->setDoc(QStringLiteral("tickets"), t.code, t.toJson());
            }
        });
        model = std::make_unique<ui::TicketsModel>(ui::TicketsModel::Setup{*shop, prefs, clock, QString(),
                [] { return std::optional<QString>(); }, QStringLiteral("Noy"), std::nullopt, 8000, &random});
    }

    QTemporaryDir dir;
    base::ManualClock clock{1750215600000};
    base::SeededRandom random{11};
    base::MemoryPrefs prefs;
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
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
        std::vector<base::Json> docs = f.shop->docs(QStringLiteral("tickets"));
        benchmark::DoNotOptimize(docs);
    }
}

void LoadFiguresInside(benchmark::State &state)
{
    TicketFixture &f = ticketFixture();
    for (auto _ : state) {
        f.model->load();
        const core::TicketStats stats = core::TicketStats::of(f.model->tickets(), f.clock.nowMs());
        const core::TicketList inside = core::ticketList(
                core::ticketPointers(f.model->tickets()), QString(), core::TicketFilter::Inside, f.clock.nowMs());
        benchmark::DoNotOptimize(stats);
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = double(core::TicketStats::of(f.model->tickets(), f.clock.nowMs()).inside);
}

BENCHMARK(DocsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFiguresInside)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
