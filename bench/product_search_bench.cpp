// One keystroke of the product search on a catalogue of 50,000 products: a query typed letter
// by letter and then deleted again. ProductSearch (texts lower-cased once per catalogue
// revision, narrowing while the query grows) against a plain scan that lower-cases every name
// and barcode at every keystroke. Each iteration is the whole typing and deleting sequence;
// the per-keystroke figure is the "per_key" counter.

#include "core/sale/product_search.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QStringList>

namespace {

QList<core::Product> catalogue()
{
    static const QList<core::Product> products = [] {
        QList<core::Product> out;
        const QStringList words = {"Coffee", "Latte", "Green Tea", "Coke", "Water", "Beer Lao",
                "Noodle", "Rice", "Shirt", "Phone Case", "Charger", "Sticky Rice"};
        out.reserve(50000);
        for (int i = 0; i < 50000; ++i) {
            core::Product p(QStringLiteral("p%1").arg(i),
                    QStringLiteral("%1 %2").arg(words[i % words.size()]).arg(i), base::Money::ofUnits(10000, QStringLiteral("LAK")), "Drink", "");
            p.barcode = QStringLiteral("885%1").arg(i, 8, 10, QLatin1Char('0'));
            if (i % 10 == 0)
                p.variants = {core::ProductVariant(
                        "L", "Red", 3, QStringLiteral("V%1").arg(i), base::Money(), base::Money())};
            out << p;
        }
        return out;
    }();
    return products;
}

QStringList keystrokes()
{
    const QString query = QStringLiteral("latte 12");
    QStringList keys;
    for (int n = 1; n <= query.size(); ++n)
        keys << query.left(n);
    for (int n = query.size() - 1; n >= 0; --n)
        keys << query.left(n);
    return keys;
}

qsizetype plainScan(const QList<core::Product> &products, const QString &query)
{
    const QString q = query.trimmed().toLower();
    qsizetype hits = 0;
    for (const core::Product &p : products)
        if (core::productMatches(p, q))
            ++hits;
    return hits;
}

void BM_SearchKeystrokes(benchmark::State &state)
{
    const QList<core::Product> products = catalogue();
    const QStringList keys = keystrokes();
    core::ProductSearch search;
    search.setCatalogue(products, 1); // made once per catalogue revision, outside the typing
    for (auto _ : state)
        for (const QString &k : keys)
            benchmark::DoNotOptimize(search.search(k).size());
    state.counters["per_key"] = benchmark::Counter(double(state.iterations() * keys.size()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SearchKeystrokes)->Unit(benchmark::kMillisecond);

void BM_PlainScanKeystrokes(benchmark::State &state)
{
    const QList<core::Product> products = catalogue();
    const QStringList keys = keystrokes();
    for (auto _ : state)
        for (const QString &k : keys)
            benchmark::DoNotOptimize(plainScan(products, k));
    state.counters["per_key"] = benchmark::Counter(double(state.iterations() * keys.size()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainScanKeystrokes)->Unit(benchmark::kMillisecond);

void BM_CatalogueRevision(benchmark::State &state)
{
    const QList<core::Product> products = catalogue();
    quint64 rev = 0;
    for (auto _ : state) {
        core::ProductSearch search;
        search.setCatalogue(products, ++rev);
        benchmark::DoNotOptimize(search.search(QString()).size());
    }
}
BENCHMARK(BM_CatalogueRevision)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
