// What is looked up for the picture cache after a pull, at a large shop's catalogue size:
// the pictures of the whole catalogue (what followed every pull, a sale's included) against
// those of the products the pull wrote. The lookup runs on the event loop, so its cost is
// how long the window waits on it.
//
//  - BM_EveryProductsPictures: the network pictures of all 20,000 products (a third have one),
//    every product decoded.
//  - BM_WrittenProductsPictures/N: the pictures of the N products a pull wrote (1: the stock
//    change of a sale; 200: one turn of a first pull's lookup, which takes its products 200 at
//    a time) with the shop configuration's and the promotions'.
// At exit it prints each lookup's time and the ratio of the whole catalogue's to a sale's (the
// aim: a sale's under 100 ms, a first pull's turn too).
//
// Run: build/bench/image_lookup_bench

#include "base/clock.h"
#include "base/random.h"
#include "core/catalogue/product.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "local_core/store/pulls_store.h"
#include "bench/bench_main.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

using base::Json;
using data::PosRepository;

const QString kPictureShop = QStringLiteral("shop1");
constexpr int kPictureProducts = 20000;

QString pictureProductId(int i)
{
    return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
}

struct PictureShop
{
    PictureShop()
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(kPictureShop);
        local_core::LocalDb &store = device->localDb();
        store.atomically([&] {
            for (int i = 0; i < kPictureProducts; ++i) {
                core::Product p(pictureProductId(i), QStringLiteral("Product %1").arg(i), base::Money::fromDouble(15000 + i, QStringLiteral("LAK")),
                        i % 3 == 0 ? QStringLiteral("Drink") : QStringLiteral("Food"), QString());
                p.barcode = QStringLiteral("885%1").arg(i, 8, 10, QLatin1Char('0'));
                if (i % 3 == 0)
                    p.image = QStringLiteral("https://img.example/p/%1.jpg").arg(i);
                if (i % 10 == 0)
                    p.units = {core::ProductUnit(QStringLiteral("Box"),
                            base::Money::ofUnits(150000, QStringLiteral("LAK")), 12, QString())};
                Json j = p.toJson();
                j.erase("stock");
                store.pulls().applyRemoteProduct(kPictureShop, p.id, j);
            }
        });
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{1};
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
};

PictureShop &pictureShop()
{
    static PictureShop s;
    return s;
}

std::map<int, double> g_lookupMs; // products looked up (0: the whole catalogue) -> mean ms

void BM_EveryProductsPictures(benchmark::State &state)
{
    PictureShop &s = pictureShop();
    double totalMs = 0;
    qsizetype urls = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QStringList found;
        for (const core::Product &p : s.shop->catalogue().loadProducts(QStringLiteral("LAK"), PosRepository::Ingredients::Include))
            if (p.image.startsWith(QLatin1String("http")))
                found << p.image;
        found << s.shop->catalogue().shopImageUrls();
        totalMs += double(t.nsecsElapsed()) / 1e6;
        urls = found.size();
    }
    g_lookupMs[0] = totalMs / double(state.iterations());
    state.counters["urls"] = double(urls);
}
BENCHMARK(BM_EveryProductsPictures)->Unit(benchmark::kMillisecond);

void BM_WrittenProductsPictures(benchmark::State &state)
{
    PictureShop &s = pictureShop();
    const int n = int(state.range(0));
    int round = 0;
    double totalMs = 0;
    for (auto _ : state) {
        QStringList ids;
        for (int k = 0; k < n; ++k)
            ids << pictureProductId((round * 7919 + k * 97) % kPictureProducts);
        ++round;
        QElapsedTimer t;
        t.start();
        QStringList found = s.shop->catalogue().productImageUrls(ids, QStringLiteral("LAK"));
        found << s.shop->catalogue().shopImageUrls();
        benchmark::DoNotOptimize(found.size());
        totalMs += double(t.nsecsElapsed()) / 1e6;
    }
    g_lookupMs[n] = totalMs / double(state.iterations());
}
BENCHMARK(BM_WrittenProductsPictures)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Core, {}, [] {
        if (g_lookupMs.count(0) && g_lookupMs.count(1) && g_lookupMs[1] > 0)
            std::printf("pictures after a pull at 20,000 products: the whole catalogue %.2f ms, a sale's "
                        "product %.3f ms (%.0fx less), a first pull's turn of 200 %.2f ms\n",
                    g_lookupMs[0], g_lookupMs[1], g_lookupMs[0] / g_lookupMs[1],
                    g_lookupMs.count(200) ? g_lookupMs[200] : 0.0);
        std::fflush(stdout);
    });
}
