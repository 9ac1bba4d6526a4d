// What the print station's check of a relayed raw job costs beside sending the same job to a
// network printer on loopback: a 30-line receipt of text lines, a QR picture and the cut, as
// the printer test sheets build them. Both run in one program run, so the two figures compare.

#include "bench/bench_main.h"
#include "core/print/escpos/escpos.h"
#include "core/print/escpos/escpos_check.h"
#include "core/print/escpos/escpos_text.h"
#include "core/print/transport/net_print_io.h"
#include "support/print_devices.h"

#include <QCoro/QCoroTask>

#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

QByteArray thirtyLineReceipt()
{
    using core::escpos::LineStyle;
    core::escpos::TextBuilder out;
    out.textLine(QStringLiteral("VEXLO PLONDI"), LineStyle::title());
    for (int i = 1; i <= 30; ++i)
        out.textLine(QStringLiteral("%1 Item number %1   x2   %2").arg(i).arg(i * 12500), LineStyle::body());
    QImage qr(264, 264, QImage::Format_Grayscale8);
    qr.fill(255);
    for (int y = 0; y < qr.height(); y += 8)
        for (int x = (y / 8) % 2 * 8; x < qr.width(); x += 16)
            for (int k = 0; k < 8; ++k)
                qr.scanLine(y + k)[x] = 0;
    out.rasterImage(qr);
    out.feed(4);
    out.cut();
    return out.bytes();
}

// A printer on loopback that takes every connection and drops what it reads.
std::unique_ptr<QTcpServer> sink;

void startSink()
{
    sink = std::make_unique<QTcpServer>();
    sink->listen(QHostAddress::LocalHost, 0);
    QObject::connect(sink.get(), &QTcpServer::newConnection, sink.get(), [] {
        while (QTcpSocket *s = sink->nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

void BM_CheckThirtyLineReceipt(benchmark::State &state)
{
    const QByteArray job = thirtyLineReceipt();
    const core::escpos::RawJobLimits limits = core::escpos::RawJobLimits::forPaper(QStringLiteral("80mm"));
    for (auto _ : state) {
        const core::escpos::RawJobCheck check = core::escpos::checkRawJob(job, limits);
        if (!check.accepted())
            state.SkipWithError("the receipt was refused");
        benchmark::DoNotOptimize(check.commands.size());
    }
    state.SetBytesProcessed(state.iterations() * job.size());
}
BENCHMARK(BM_CheckThirtyLineReceipt)->Unit(benchmark::kMicrosecond);

// The send includes the printer's 400 ms settle time, as every job to a network printer does.
void BM_SendThirtyLineReceiptToLoopback(benchmark::State &state)
{
    const QByteArray job = thirtyLineReceipt();
    const int port = sink->serverPort();
    for (auto _ : state) {
        const bool sent = QCoro::waitFor(core::sendToNetworkPrinter(QStringLiteral("127.0.0.1"), port, job, testsupport::loopbackNet(), testsupport::systemClock()));
        if (!sent)
            state.SkipWithError("the loopback printer took nothing");
    }
}
BENCHMARK(BM_SendThirtyLineReceiptToLoopback)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Gui, startSink, [] { sink.reset(); });
}
