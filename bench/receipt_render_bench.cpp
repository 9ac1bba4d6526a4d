// A 30-line Lao sale drawn to a receipt PNG, against a baseline that draws the same texts at
// the same places with plain QPainter::drawText on an equal image, thresholded and encoded
// the same way. The kit should cost at most twice the baseline and stay under 20 ms.
// BM_ReceiptToPrinterBytes is the whole way of a receipt to a network printer, from the sale to
// the printer's job (under 10 ms; at exit its ratio to the baseline is printed), beside the
// same job made through the PNG and back, as a relay's receiver makes it.

#include "base/fonts.h"
#include "bench/bench_main.h"
#include "core/common/image_png.h"
#include "core/money/shop_currency.h"
#include "core/print/escpos/escpos.h"
#include "core/render/receipt_image.h"
#include "core/sale/cart_item.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <cstdio>

namespace {

core::ReceiptRequest thirtyLineSale()
{
    const QString &lak = core::ShopCurrency::kip;
    const QStringList names = {"ເຂົ້າຜັດໄກ່ ໃສ່ໄຂ່ດາວ", "ຕຳໝາກຫຸ່ງ ປາແດກ", "ກາເຟລາວເຢັນ",
            "ເຝີ ຊີ້ນງົວ ພິເສດ", "ນ້ຳໝາກພ້າວ", "ລາບໄກ່ ແລະ ເຂົ້າໜຽວ"};
    core::Order o;
    o.id = "INV-1734250000000";
    o.cashierName = "ນາງ ແສງ";
    o.orderType = "Dine-in";
    o.queueNumber = 12;
    o.date = core::DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 1), QTime(12, 30)));
    double total = 0;
    for (int i = 0; i < 30; ++i) {
        core::Product p(QString::number(i), names[i % names.size()], base::Money::fromDouble(15000 + 1000 * i, QStringLiteral("LAK")),
                i % 2 ? "Drink" : "Food", "");
        core::CartItem line(p, "Normal", "", {}, 1 + i % 3,
                p.priceM.times(double(1 + i % 3)));
        if (i % 4 == 0)
            line.note = "ບໍ່ເຜັດ";
        total += line.totalPrice.toDouble();
        o.items.append(line);
    }
    o.totalAmount = core::shopMoney(total, lak);
    o.finalAmount = core::shopMoney(total, lak);
    o.paymentMethod = "Cash";
    o.amountReceived = core::shopMoney(total + 50000, lak);
    core::ReceiptRequest r;
    r.order = o;
    r.shopName = "ຮ້ານອາຫານ ວຽງຈັນ";
    r.address = "ບ້ານ ສີສະເກດ, ເມືອງ ຈັນທະບູລີ";
    r.phone = "020 5555 1234";
    return r;
}

void BM_ReceiptPng(benchmark::State &state)
{
    const core::ReceiptRequest r = thirtyLineSale();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::buildReceiptPng(r));
}
BENCHMARK(BM_ReceiptPng)->Unit(benchmark::kMillisecond);

double g_bytesMs = 0;
double g_throughPngMs = 0;
double g_baselineMs = 0;
qsizetype g_jobBytes = 0;
QByteArray g_jobSum;

// The network printer's way: the picture drawn, thresholded as the PNG would be, the job.
void BM_ReceiptToPrinterBytes(benchmark::State &state)
{
    const core::ReceiptRequest r = thirtyLineSale();
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        const QImage picture = core::buildReceiptPicture(r).toImage();
        benchmark::DoNotOptimize(core::escpos::receiptJob(3, core::thresholdedImage(picture), std::nullopt));
    }
    if (state.iterations() > 0)
        g_bytesMs = double(t.nsecsElapsed()) / 1e6 / double(state.iterations());
    // The job's size and checksum at exit: two builds compared make the same bytes.
    const QByteArray job =
            core::escpos::receiptJob(3, core::thresholdedImage(core::buildReceiptPicture(r).toImage()), std::nullopt);
    g_jobBytes = job.size();
    g_jobSum = QCryptographicHash::hash(job, QCryptographicHash::Sha256).toHex().left(16);
}
BENCHMARK(BM_ReceiptToPrinterBytes)->Unit(benchmark::kMillisecond);

// The same job made as the relay's receiver makes it: from the PNG, read back.
void BM_ReceiptToPrinterBytesThroughPng(benchmark::State &state)
{
    const core::ReceiptRequest r = thirtyLineSale();
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        const std::optional<QImage> picture = core::decodeUiImage(core::buildReceiptPng(r));
        if (!picture) {
            state.SkipWithError("the receipt did not read back");
            break;
        }
        benchmark::DoNotOptimize(core::escpos::receiptJob(3, *picture, std::nullopt));
    }
    if (state.iterations() > 0)
        g_throughPngMs = double(t.nsecsElapsed()) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_ReceiptToPrinterBytesThroughPng)->Unit(benchmark::kMillisecond);

void BM_PlainDrawTextBaseline(benchmark::State &state)
{
    const core::Picture picture = core::buildReceiptPicture(thirtyLineSale());
    struct Placed
    {
        QString text;
        QFont font;
        QRectF rect;
    };
    QList<Placed> texts;
    for (const core::DrawItem &item : picture.items())
        if (item.kind == core::DrawItem::Kind::Text)
            texts.append({item.text.text(), item.text.style().font(), item.rect});
    const QSize size(int(picture.size().width()), int(std::ceil(picture.size().height())));
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const Placed &t : texts) {
            painter.setFont(t.font);
            painter.drawText(t.rect, Qt::TextWordWrap, t.text);
        }
        painter.end();
        benchmark::DoNotOptimize(core::imageToPng(std::move(image)));
    }
    if (state.iterations() > 0)
        g_baselineMs = double(t.nsecsElapsed()) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_PlainDrawTextBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Gui, [] { base::installAppFonts(); }, [] {
        if (g_bytesMs > 0 && g_baselineMs > 0)
            std::printf("receipt to printer bytes: %.2f ms (aim < 10; %.2f ms through the PNG), "
                        "%.2fx the plain drawText baseline\n",
                    g_bytesMs, g_throughPngMs, g_bytesMs / g_baselineMs);
        if (g_jobBytes > 0)
            std::printf("printer job: %lld bytes, SHA-256 %s…\n", static_cast<long long>(g_jobBytes), g_jobSum.constData());
        std::fflush(stdout);
    });
}
namespace {
void BM_PictureOnly(benchmark::State &state)
{
    const core::ReceiptRequest r = thirtyLineSale();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::buildReceiptPicture(r));
}
BENCHMARK(BM_PictureOnly)->Unit(benchmark::kMillisecond);
void BM_PaintOnly(benchmark::State &state)
{
    const core::Picture p = core::buildReceiptPicture(thirtyLineSale());
    for (auto _ : state)
        benchmark::DoNotOptimize(p.toImage());
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond);
void BM_PngOnly(benchmark::State &state)
{
    const QImage img = core::buildReceiptPicture(thirtyLineSale()).toImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::imageToPng(img));
}
BENCHMARK(BM_PngOnly)->Unit(benchmark::kMillisecond);
}
