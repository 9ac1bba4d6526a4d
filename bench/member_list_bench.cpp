// Cost of the member list over 20,000 members against decoding their documents alone.
//
//  - DecodeOnly: every stored member document read and decoded, nothing else.
//  - RebuildAfterAChange: one member's points changed, then what the member screen does on a
//    change: the members read again in name order and the shown list with both cards made.
//  - SearchKeystroke: what a keystroke in the search does: the list and cards made again from
//    the members already read, filtered by "08".
// A rebuild should cost at most twice the decoding; a keystroke at most half of a rebuild.
//
// Run: build/bench/member_list_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/random.h"
#include "core/membership/member.h"
#include "data/membership/member_book.h"
#include "data/store/pos_repository.h"
#include "ui/members/member_views.h"
#include "bench/bench_main.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

using data::PosRepository;

constexpr int memberCount = 20000;

struct MemberFixture
{
    MemberFixture()
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
        shop->atomically([&] {
            for (int i = 0; i < memberCount; ++i)
                shop->documents().setDoc(data::MemberBook::kMembers, QStringLiteral("m%1").arg(i),
                        base::Json{{"name", QStringLiteral("Member %1").arg(i).toStdString()},
                                {"phone",
                                        QStringLiteral("020%1")
                                                .arg(i, 5, 10, QLatin1Char('0'))
                                                .toStdString()},
                                {"points", i % 500}, {"freeSpins", i % 3},
                                {"isWholesale", i % 7 == 0}, {"rewardHistory", base::Json::array()},
                                {"shopId", "shop1"}});
        });
        book = std::make_unique<data::MemberBook>(*shop, clock, QStringLiteral("LAK"));
        members = book->members();
    }

    QTemporaryDir dir;
    base::ManualClock clock{1735689600000};
    base::SeededRandom random{5};
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
    std::unique_ptr<data::MemberBook> book;
    std::vector<core::Member> members;
};

MemberFixture &memberFixture()
{
    static MemberFixture f;
    return f;
}

void DecodeOnly(benchmark::State &state)
{
    MemberFixture &f = memberFixture();
    for (auto _ : state) {
        std::vector<core::Member> out;
        for (const base::Json &doc : f.shop->documents().docs(data::MemberBook::kMembers))
            out.push_back(core::Member::fromFirestore(
                    base::jString(doc, "id"), doc, QStringLiteral("LAK")));
        benchmark::DoNotOptimize(out);
    }
}

void RebuildAfterAChange(benchmark::State &state)
{
    MemberFixture &f = memberFixture();
    for (auto _ : state) {
        f.shop->documents().incField(data::MemberBook::kMembers, QStringLiteral("m77"),
                QStringLiteral("points"), base::Json(1));
        f.members = f.book->members();
        const ui::MemberListView view = ui::MemberListView::build(f.members, QString());
        benchmark::DoNotOptimize(view);
    }
}

void SearchKeystroke(benchmark::State &state)
{
    MemberFixture &f = memberFixture();
    for (auto _ : state) {
        const ui::MemberListView view = ui::MemberListView::build(f.members, QStringLiteral("08"));
        benchmark::DoNotOptimize(view);
    }
}

BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildAfterAChange)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Gui);
}
