/*
 * Turns text, a line feed and a paper cut into ESC/POS bytes and hands each to the link's raw
 * write as a single awaited call. A failed write therefore throws through to whoever awaits the
 * print step. The link for a computer with no adapter overrides only the raw operations, so these
 * helpers fail through its write too.
 */
#include "core/print/transport/bluetooth_link.h"

#include "base/error.h"

#include <algorithm>

namespace core {

namespace {

// A computer without Bluetooth: nothing paired, nothing connected, writes refused.
class NoBluetooth final : public BluetoothLink
{
public:
    QCoro::Task<QList<PairedPrinter>> pairedDevices() override { co_return QList<PairedPrinter>{}; }
    QCoro::Task<> connectTo(QString, QString) override
    {
        throw base::Error(QStringLiteral("ເຄື່ອງນີ້ບໍ່ມີ Bluetooth"));
        // Never reached, but it makes this a coroutine: the error surfaces where the task is
        // awaited, not at the call.
        co_return;
    }
    bool isConnected() const override { return false; }
    QString connectedAddress() const override { return {}; }
    QString connectedName() const override { return {}; }
    QCoro::Task<> write(QByteArray) override
    {
        throw base::Error(QStringLiteral("ບໍ່ໄດ້ເຊື່ອມຕໍ່ເຄື່ອງພິມ Bluetooth"));
        co_return;
    }
};

} // namespace

QCoro::Task<> BluetoothLink::printText(QString text, int size, int align)
{
    static const char modes[] = {0x00, 0x08, 0x38};
    QByteArray line("\x1B\x21", 2); // ESC ! mode
    // A size outside 0 to 2 is clamped before indexing, so 5 prints as 2.
    line += modes[std::clamp(size, 0, 2)];
    line += QByteArray("\x1B\x61", 2) + char(std::clamp(align, 0, 2)); // ESC a n
    line += text.toUtf8();
    line += '\n';
    co_await write(line);
}

QCoro::Task<> BluetoothLink::newLine()
{
    co_await write(QByteArray("\n"));
}

QCoro::Task<> BluetoothLink::cut()
{
    // The explicit length keeps the final zero byte, which would otherwise end the string early.
    co_await write(QByteArray("\x1D\x56\x42\x00", 4)); // GS V 66 0: feed and cut
}

std::unique_ptr<BluetoothLink> BluetoothLink::makeAbsent()
{
    return std::make_unique<NoBluetooth>();
}

} // namespace core
