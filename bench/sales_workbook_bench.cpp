// The sales workbook of 20,000 orders (pages of 150 read through the document facade from a
// real store, every sheet built and encoded, no pauses), beside reading the same pages
// through the facade alone: the cost of the workbook over the reading it cannot avoid.

#include "base/clock.h"
#include "base/random.h"
#include "bench/bench_main.h"
#include "core/docstore/firebase_firestore.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/images/file_share.h"
#include "data/images/share_ui.h"
#include "data/store/pos_repository.h"
#include "docs/excel_service.h"
#include "local_core/savepoint.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using base::Json;

// Saving always picks one file in the bench's folder.
class BenchShareUi : public data::ShareUi
{
public:
    explicit BenchShareUi(QString path) : _path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> askSavePath(QString, QString) override { co_return QString(_path); }
    // The calls after the path is chosen finish at once, so no dialog or share target adds waiting
    // to a timed export.
    QCoro::Task<> fileSaved(QString) override { co_return; }
    QCoro::Task<> shareFiles(QStringList, QString) override { co_return; }
    QCoro::Task<> shareText(QString) override { co_return; }

private:
    QString _path;
};

// 08:00 local time on the first day of the exported range. Orders follow one minute apart, so the
// last one (i = 19,999) falls almost 14 days later, about 15 March, well inside the range that
// ends on 31 March.
const qint64 kBenchDay = QDateTime(QDate(2026, 3, 1), QTime(8, 0)).toMSecsSinceEpoch();

struct SalesFixture
{
    SalesFixture()
    {
        repo = QCoro::waitFor(data::PosRepository::open({&clock, &random}, dir.filePath(QStringLiteral("pos.db"))));
        data::PosRepository &shop = repo->forShop(QStringLiteral("s1"));
        // One savepoint spans all 20,000 saves, so seeding does not pay for a commit per order.
        local_core::Savepoint tx(repo->localDb().database());
        for (int i = 0; i < 20'000; ++i) {
            Json items = Json::array();
            // Three lines per order, with product numbers wrapping at 300: order 299 holds p299,
            // p0 and p1. Quantities 1, 2 and 3 give 10,000 + 20,000 + 30,000, which is the 60,000
            // stored as the order's total.
            for (int l = 0; l < 3; ++l)
                items.push_back({{"product", {{"id", "p" + std::to_string((i + l) % 300)},
                                              {"name", "Item " + std::to_string((i + l) % 300)},
                                              {"cost", 4000.0}}},
                                 {"quantity", 1 + l},
                                 {"totalPrice", 10000.0 * (1 + l)}});
            shop.orders().saveOrderMap({{"id", "o" + std::to_string(i)},
                    {"dateMs", kBenchDay + qint64(i) * 60'000}, {"finalAmount", 60000.0},
                    {"totalAmount", 60000.0}, {"paymentMethod", i % 3 ? "Cash" : "QR"},
                    {"cashierName", "Noy"}, {"orderType", "dine_in"}, {"items", items}});
        }
        tx.release();
        backend = std::make_shared<data::RepoFsBackend>(*repo);
        firestore.useBackend(backend);
        // The ids p0 to p299 are the ones the order lines use, so each line has its product in the
        // input. The cost here, 4500, differs from the 4000 stored on the lines.
        for (int p = 0; p < 300; ++p) {
            core::Product product;
            product.id = QStringLiteral("p%1").arg(p);
            product.cost = core::UnitCost(4500);
            input.products << product;
        }
        input.start = QDate(2026, 3, 1);
        input.end = QDate(2026, 3, 31);
        input.shopName = QStringLiteral("Bench");
        input.showProfit = true;
    }

    // Members are destroyed in reverse order, so the folder, clock and random source must stay
    // declared before the repository that is opened with them.
    QTemporaryDir dir;
    // Forty days after the first order, so "now" is past both the last order and the end of the
    // range.
    base::ManualClock clock{kBenchDay + 40LL * 86'400'000};
    base::SeededRandom random{5};
    std::unique_ptr<data::PosRepository> repo;
    std::shared_ptr<data::RepoFsBackend> backend;
    core::FirebaseFirestore firestore;
    docs::SalesWorkbookInput input;
};

SalesFixture &salesFixture()
{
    // Built on the first call and shared by both benchmarks, so the seeding runs once and both
    // read the same orders.
    static SalesFixture f;
    return f;
}

void BM_SalesWorkbookExport(benchmark::State &state)
{
    SalesFixture &f = salesFixture();
    BenchShareUi ui(f.dir.filePath(QStringLiteral("out.xlsx")));
    data::FileShare share(&ui, f.dir.path());
    docs::ExcelService excel(
            share, f.clock, f.firestore, base::Modules(QCoreApplication::applicationDirPath()));
    excel.setPagePauseMs(0);
    for (auto _ : state) {
        int read = 0;
        QCoro::waitFor(excel.exportAllOrders(QStringLiteral("s1"), f.input, [&](int n) { read = n; }));
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_SalesWorkbookExport)->Unit(benchmark::kMillisecond);

QCoro::Task<int> readAllPages()
{
    core::Query::Where from;
    // Both bounds are inclusive and in local time; the upper one is the last millisecond of 31
    // March, so that whole day counts.
    from.isGreaterThanOrEqualTo = Json(QDateTime(QDate(2026, 3, 1), QTime(0, 0)).toMSecsSinceEpoch());
    core::Query::Where to;
    to.isLessThanOrEqualTo = Json(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999)).toMSecsSinceEpoch());
    const core::Query orders = salesFixture().firestore
                                   .collection(QStringLiteral("shops"))
                                   .doc(QStringLiteral("s1"))
                                   .collection(QStringLiteral("orders"))
                                   .where(QStringLiteral("dateMs"), from)
                                   .where(QStringLiteral("dateMs"), to)
                                   .orderBy(QStringLiteral("dateMs"))
                                   .limit(150);
    std::optional<core::DocumentSnapshot> last;
    int read = 0;
    for (;;) {
        // Each page starts after the last document of the one before, which relies on the dateMs
        // order; the seeded dates are all different, so no tie can blur the cut.
        const core::Query q = last ? orders.startAfterDocument(*last) : orders;
        auto getting = q.get();
        const core::QuerySnapshot page = co_await getting;
        // Needed when the total is a multiple of 150: 300 orders would give two full pages and
        // then an empty one, which has no last document to take.
        if (page.isEmpty())
            break;
        read += page.size();
        last = page.docs().back();
        // A short page is the last: 20,000 orders make 133 full pages and one of 50, and no
        // further query is sent.
        if (page.size() < 150)
            break;
    }
    co_return read;
}

void BM_SamePagesThroughTheFacade(benchmark::State &state)
{
    // Seeds the store before timing starts; otherwise the first iteration would include it when
    // this benchmark runs alone.
    salesFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(readAllPages()));
}
BENCHMARK(BM_SamePagesThroughTheFacade)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Core, {}, [] {
        // The fixture is a static, so its members would otherwise keep the backend until after
        // main has returned.
        salesFixture().backend.reset();
        salesFixture().firestore.useBackend(nullptr);
    });
}
