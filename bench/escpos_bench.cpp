// Encoding a long receipt picture as the printer's column image, beside Qt's own conversion of
// the same picture to one bit per pixel (the cost the encoder is measured against).

#include "core/print/escpos/escpos.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// A 576 x 2,000 black-and-white receipt: text-like stripes and a block.
QImage receiptPicture()
{
    QImage img(576, 2000, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 20; y < 1800; y += 36)
        for (int x = 16; x < 560; x += 23)
            p.drawRect(x, y, 14 + (x * 7 + y) % 9, 18);
    p.drawRect(188, 1820, 200, 160);
    p.end();
    return img;
}

void BM_ColumnImage(benchmark::State &state)
{
    const QImage img = receiptPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::escpos::columnImage(img));
}
BENCHMARK(BM_ColumnImage)->Unit(benchmark::kMillisecond);

void BM_QtMonoConversion(benchmark::State &state)
{
    const QImage img = receiptPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(img.convertToFormat(QImage::Format_Mono));
}
BENCHMARK(BM_QtMonoConversion)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
