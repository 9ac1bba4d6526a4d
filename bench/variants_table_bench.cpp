// One keystroke in a stock entry of the variants table: the summary, the row's group head and
// the report follow each key, so the cost must not grow with the whole table. Compare the
// 240-row table (10 shoe sizes × 24 eye values) with the 24-row one in the same run.

#include "core/catalogue/variants/variants_editor_state.h"
#include "ui/catalogue/variants_editor.h"
#include "bench/bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

void keystrokeInStock(benchmark::State &state, int sizes)
{
    const core::VariantPreset &shoes = core::variantPresets().at(1);
    const core::VariantPreset &eyes = core::variantPresets().at(2);
    int reports = 0;
    ui::VariantsEditor editor({}, [&reports](const auto &) { ++reports; }, {}, {});
    editor.resize(1200, 800);
    editor.state().addValues(core::VariantAxis::A, shoes.values.mid(0, sizes).join(u','));
    editor.state().setUseB(true);
    editor.state().addValues(core::VariantAxis::B, eyes.values.join(u','));
    editor.changed();
    editor.show();
    QCoreApplication::processEvents();

    const QString key = core::variantRowKey(shoes.values.at(0), eyes.values.at(0));
    auto *row = editor.findChild<QWidget *>(QStringLiteral("vrow-") + key);
    auto *stock = row->findChild<QLineEdit *>(QStringLiteral("stock"));
    stock->setFocus();
    for (auto _ : state) {
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QApplication::sendEvent(stock, &digit);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(stock, &back);
    }
    state.counters["rows"] = static_cast<double>(editor.state().active().size());
    benchmark::DoNotOptimize(reports);
}

void BM_StockKeystroke24(benchmark::State &state)
{
    keystrokeInStock(state, 1);
}
void BM_StockKeystroke240(benchmark::State &state)
{
    keystrokeInStock(state, 10);
}

BENCHMARK(BM_StockKeystroke24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StockKeystroke240)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Widgets);
}
