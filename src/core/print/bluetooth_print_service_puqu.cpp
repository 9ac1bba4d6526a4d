/*
 * Splits a picture into bands, turns each into packets with puquPackets and writes them over the
 * Bluetooth link, pausing so that the data goes out at a limited pace. Address and name come from
 * the link itself, so a printer has to be connected before printPuquImage runs. Nothing here opens
 * that connection.
 */
#include "core/print/bluetooth_print_service.h"
#include "core/print/print_prefs.h"
#include "core/print/escpos/puqu_protocol.h"

#include "base/error.h"

#include <cmath>

namespace core {

namespace {

constexpr int kBandRows = 60000;
constexpr qint64 kBytesPerSecond = 12000;

} // namespace

// A protocol stored for the address wins over the name: a stored value other than "puqu" gives
// false even when the name looks like one.
bool BluetoothPrintService::isPuquPrinter(
        const base::Prefs &prefs, const QString &address, const std::optional<QString> &name)
{
    if (const std::optional<QString> stored = printPrefs::btProto.read(prefs, address))
        return *stored == u"puqu";
    return looksLikePuqu(name);
}

// Ignores its argument and opens no link: it returns quietly when jobs are relayed and throws
// otherwise.
QCoro::Task<> BluetoothPrintService::ensureBtConnected(QString)
{
    if (!relays())
        throw base::Error(QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງເຄື່ອງພິມ — ໄປ ຕັ້ງຄ່າ > ເຄື່ອງພິມ: ເລືອກເຄື່ອງພິມ Bluetooth (BLE) "
                                         "ຫຼື ໃສ່ IP ເຄື່ອງພິມ LAN/WiFi"));
    co_return;
}

QCoro::Task<> BluetoothPrintService::writePuquCommand(QByteArray bytes)
{
    co_await _ctx.bluetooth.write(QByteArray(bytes.constData(), bytes.size()));
}

QCoro::Task<> BluetoothPrintService::printPuquImage(QImage picture)
{
    BluetoothLink &link = _ctx.bluetooth;
    const QString address = link.connectedAddress();
    const QString name = link.connectedName();
    const int height = picture.height();
    // A picture without rows still makes one job, which refuses it.
    for (int start = 0; start < std::max(height, 1); start += kBandRows) {
        const int rows = std::min(kBandRows, height - start);
        const QImage band = height <= kBandRows ? picture : picture.copy(0, start, picture.width(), rows);
        // Read for each band: a setting changed meanwhile holds for the rest.
        const int paper = puquPaperDots(name);
        const PuquAlign align = puquAlignOf(printPrefs::puquAlign.read(_ctx.prefs, address), name);
        // Millimetres become dots at 8 per mm, rounded to the nearest: 1.5 mm gives 12.
        const int offset = int(std::lround(printPrefs::puquOffsetMm.read(_ctx.prefs, address) * 8));
        const QList<QByteArray> packets = puquPackets(band, align, false, offset, paper);
        qint64 total = 0;
        for (qsizetype i = 0; i < packets.size(); ++i) {
            co_await link.write(packets[i]);
            total += packets[i].size();
            co_await base::delay(_ctx.clock, i == 0 ? 40 : 15);
        }
        // Waits for the band's bytes at the assumed rate plus 400 ms, at most 5 s: 24000 bytes
        // give 2400 ms.
        co_await base::delay(_ctx.clock, std::min<qint64>(total * 1000 / kBytesPerSecond + 400, 5000));
    }
}

} // namespace core
