// One 800-pixel parcel label: drawing and encoding it, against encoding its finished picture
// alone (the least a label on paper costs). Drawing should stay within a few encodings.

#include "bench/bench_main.h"
#include "core/common/image_png.h"
#include "core/online/shipping_label.h"
#include "core/render/shipping_label_image.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

core::ShippingLabel benchLabel()
{
    core::ShippingLabel l;
    l.orderNo = QStringLiteral("1234PQ");
    // Lao script stacks vowel and tone marks on its consonants, so the drawing includes real text
    // shaping and not only plain Latin letters.
    l.recipient = QStringLiteral("ນາງ ແກ້ວ ມະນີວົງ");
    l.recipientPhone = QStringLiteral("020 5555 1234");
    l.address = QStringLiteral("ບ້ານໂພນສະອາດ, ໄຊເສດຖາ");
    l.province = QStringLiteral("ນະຄອນຫຼວງວຽງຈັນ");
    l.courierName = QStringLiteral("ອານຸສິດ");
    l.courierBranch = QStringLiteral("ໂພນສະອາດ");
    l.senderName = QStringLiteral("Noy Shop");
    l.senderPhone = QStringLiteral("020 7777 8888");
    l.itemsText = QStringLiteral("Shirt (M) ×2, Cup ×1");
    l.trackUrl = QStringLiteral("https://shop.example/o/sf-wxyz1234pq");
    l.isCod = true;
    // The amount takes the label's own default currency, which is not set here.
    l.codAmount = base::Money::ofUnits(130000, l.currency);
    return l;
}

void BM_DrawAndEncodeLabel(benchmark::State &state)
{
    // Built once outside the loop, so only drawing and encoding are timed.
    const core::ShippingLabel label = benchLabel();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::buildShippingLabelPng(label, 800));
}
BENCHMARK(BM_DrawAndEncodeLabel)->Unit(benchmark::kMillisecond);

void BM_EncodeFinishedLabel(benchmark::State &state)
{
    // Draws the same label at the same width and decodes it back to pixels before the loop, so the
    // timed part is the encoding alone, on the picture the other benchmark produces.
    const QImage image = QImage::fromData(core::buildShippingLabelPng(benchLabel(), 800), "PNG");
    for (auto _ : state)
        benchmark::DoNotOptimize(core::imageToPng(image));
}
BENCHMARK(BM_EncodeFinishedLabel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt's fonts need a QGuiApplication, and a label is mostly text.
    return bench::runAll(argc, argv, bench::QtApp::Gui);
}
