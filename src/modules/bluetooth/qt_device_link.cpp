// The "vexlo_bluetooth" module: the printers' Bluetooth link on Qt Bluetooth. Paired devices
// are found by a short scan of the computer's adapter, one RFCOMM (serial port) connection goes
// to the chosen printer, and writes complete when the socket has handed the bytes on.

#include "core/print/transport/bluetooth_link.h"

#include "base/error.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QCoro/QCoroSignal>
#include <QTimer>

#include <memory>

namespace {

constexpr int kScanMs = 8000;
constexpr int kConnectMs = 10000;
constexpr int kWriteMs = 10000;

// Constructs a local device for the default adapter on the spot, so the answer follows an adapter
// that was plugged in or removed since the last call.
bool hasAdapter()
{
    return QBluetoothLocalDevice().isValid();
}

class QtDeviceLink final : public core::BluetoothLink
{
public:
    QCoro::Task<QList<core::PairedPrinter>> pairedDevices() override;
    QCoro::Task<> connectTo(QString address, QString name) override;
    bool isConnected() const override;
    QString connectedAddress() const override { return isConnected() ? _address : QString(); }
    QString connectedName() const override { return isConnected() ? _name : QString(); }
    QCoro::Task<> write(QByteArray bytes) override;

private:
    std::unique_ptr<QBluetoothSocket> _socket;
    QString _address;
    QString _name;
};

QCoro::Task<QList<core::PairedPrinter>> QtDeviceLink::pairedDevices()
{
    QList<core::PairedPrinter> found;
    if (!hasAdapter())
        co_return found;
    QBluetoothLocalDevice local;
    QBluetoothDeviceDiscoveryAgent agent;
    // This limit covers the low energy half of the scan; the classic half has no such setting.
    agent.setLowEnergyDiscoveryTimeout(kScanMs);
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, &agent, &QBluetoothDeviceDiscoveryAgent::stop);
    agent.start(QBluetoothDeviceDiscoveryAgent::ClassicMethod | QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    stop.start(kScanMs);
    // A scan that could not start leaves the agent inactive and no finished signal would follow,
    // so waiting here without the check would never end.
    if (agent.isActive())
        co_await qCoro(&agent, &QBluetoothDeviceDiscoveryAgent::finished);
    for (const QBluetoothDeviceInfo &info : agent.discoveredDevices()) {
        // Paired and AuthorizedPaired both pass; devices that were merely seen nearby are dropped.
        if (local.pairingStatus(info.address()) == QBluetoothLocalDevice::Unpaired)
            continue;
        found.append({info.name(), info.address().toString()});
    }
    co_return found;
}

// The old connection is closed before the new one is tried. The new socket stays local until it is
// connected, so a failed attempt leaves _socket null; _address and _name then still hold the
// former printer, which is why their getters ask isConnected() first.
QCoro::Task<> QtDeviceLink::connectTo(QString address, QString name)
{
    if (!hasAdapter())
        throw base::Error(QStringLiteral("ເຄື່ອງນີ້ບໍ່ມີ Bluetooth"));
    _socket.reset();
    auto socket = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
    QBluetoothSocket *s = socket.get();
    s->connectToService(QBluetoothAddress(address), QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    QTimer timeout;
    timeout.setSingleShot(true);
    // Aborting drops the socket to UnconnectedState, which ends the loop below and leads to the
    // error.
    QObject::connect(&timeout, &QTimer::timeout, s, [s] { s->abort(); });
    timeout.start(kConnectMs);
    // stateChanged also fires for steps in between, such as service lookup and connecting, so the
    // state is tested again after each signal. A refusal inside connectToService skips the loop.
    while (s->state() != QBluetoothSocket::SocketState::ConnectedState
           && s->state() != QBluetoothSocket::SocketState::UnconnectedState)
        co_await qCoro(s, &QBluetoothSocket::stateChanged);
    if (s->state() != QBluetoothSocket::SocketState::ConnectedState)
        throw base::Error(QStringLiteral("ເຊື່ອມຕໍ່ເຄື່ອງພິມ Bluetooth ບໍ່ໄດ້"), s->errorString());
    _socket = std::move(socket);
    _address = address;
    _name = name;
}

bool QtDeviceLink::isConnected() const
{
    return _socket && _socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

QCoro::Task<> QtDeviceLink::write(QByteArray bytes)
{
    if (!isConnected())
        throw base::Error(QStringLiteral("ບໍ່ໄດ້ເຊື່ອມຕໍ່ເຄື່ອງພິມ Bluetooth"));
    // connectTo may reset _socket while this coroutine is suspended; the QPointer then turns null
    // instead of dangling.
    QPointer<QBluetoothSocket> s = _socket.get();
    if (s->write(bytes) != bytes.size())
        throw base::Error(QStringLiteral("ສົ່ງຂໍ້ມູນໄປເຄື່ອງພິມບໍ່ໄດ້"), s->errorString());
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.start(kWriteMs);
    // One write can be reported in several bytesWritten signals, so the loop runs until the buffer
    // is empty. The timer is looked at between signals, while the limit on the wait itself covers
    // a socket that goes silent.
    while (s && s->bytesToWrite() > 0 && timeout.isActive()
           && s->state() == QBluetoothSocket::SocketState::ConnectedState) {
        const auto written = co_await qCoro(s.data(), &QBluetoothSocket::bytesWritten, std::chrono::milliseconds(kWriteMs));
        if (!written)
            break;
    }
    // Bytes still queued count as a failure, although the printer may already have received the
    // first part.
    if (!s || s->bytesToWrite() > 0)
        throw base::Error(QStringLiteral("ສົ່ງຂໍ້ມູນໄປເຄື່ອງພິມບໍ່ໄດ້"));
}

} // namespace

extern "C" Q_DECL_EXPORT void *vexloMakeBluetoothLink()
{
    // Cast to the interface before it becomes void*, because the receiver can only cast back to
    // the same type the pointer had. Nothing here deletes the object.
    return static_cast<core::BluetoothLink *>(new QtDeviceLink);
}
