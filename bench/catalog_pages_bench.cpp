// 500 products in five groups drawn into catalogue pages and encoded as PNG, against encoding
// the same number of blank 1240 × 1754 pages as PNG in the same run. The catalogue should cost
// at most three times the blank pages.

#include "base/fonts.h"
#include "bench/bench_main.h"
#include "core/common/image_png.h"
#include "core/render/catalog_pages.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

namespace {

// Both benchmarks time work on the same generated product list. One times buildCatalogPngs as a
// whole; the other first works out a page count from the catalogue's step heights, untimed, then
// times filling and encoding that many blank images. Each reports its count as `pages`, and the
// two times compare fairly only while those counts agree.
QList<core::CatalogGroup> fiveHundredProducts()
{
    const QStringList names = {"ໂທລະສັບ ລຸ້ນໃໝ່", "ສາຍສາກ USB-C", "ຫູຟັງໄຮ້ສາຍ", "ແບັດເຕີຣີສຳຮອງ",
            "ຟິມກັນຮອຍ", "ເຄສໃສ"};
    QList<core::CatalogGroup> groups;
    for (int g = 0; g < 5; ++g) {
        core::CatalogGroup group{QString("ຍີ່ຫໍ້ %1").arg(g + 1), {}};
        for (int i = 0; i < 100; ++i) {
            // Ids run from "0-0" to "4-99", so none repeats across groups; the six names recur,
            // told apart within a group by the number after them.
            core::Product p(QString("%1-%2").arg(g).arg(i),
                    names[i % names.size()] + QString(" %1").arg(i), base::Money::fromDouble(150000 + 1000 * i, QStringLiteral("LAK")), "", "");
            // 34 of each group's 100 products also carry a dollar price, from 9.5 at i = 0 to
            // 108.5 at i = 99.
            if (i % 3 == 0) {
                p.priceCurrency = "USD";
                p.priceForeign = core::UnitCost(9.5 + i);
            }
            if (i % 4 == 0)
                p.specs = {{"RAM", "8GB"}, {"ROM", "256GB"}};
            group.products << p;
        }
        groups << group;
    }
    return groups;
}

void BM_CatalogPages500(benchmark::State &state)
{
    const QList<core::CatalogGroup> groups = fiveHundredProducts();
    qsizetype pages = 0;
    for (auto _ : state) {
        const QList<QByteArray> pngs = core::buildCatalogPngs(groups, {}, "ຮ້ານມືຖື ວຽງຈັນ",
                "020 5555 1234", QStringLiteral("LAK"), QDate(2026, 3, 7));
        pages = pngs.size();
        benchmark::DoNotOptimize(pngs);
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_CatalogPages500)->Unit(benchmark::kMillisecond);

void BM_BlankPagesBaseline(benchmark::State &state)
{
    const QList<core::CatalogGroup> groups = fiveHundredProducts();
    qsizetype pages = 0;
    {
        QList<double> heights;
        for (const core::CatalogStep &s : core::catalogSteps(groups, QStringLiteral("LAK")))
            heights << s.height;
        pages = core::catalogPaging(heights).size();
    }
    for (auto _ : state) {
        for (qsizetype k = 0; k < pages; ++k) {
            // Made and filled inside the timed loop, so the baseline includes the image's
            // allocation and fill.
            QImage page(1240, 1754, QImage::Format_ARGB32_Premultiplied);
            page.fill(Qt::white);
            benchmark::DoNotOptimize(core::encodePng(page));
        }
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_BlankPagesBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The fonts go in through runAll's afterApp hook, once the QGuiApplication exists and before
    // any benchmark draws text.
    return bench::runAll(argc, argv, bench::QtApp::Gui, [] { base::installAppFonts(); });
}
