#include "app/qt_bluetooth_link.h"

#include "base/error.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QCoro/QCoroSignal>
#include <QTimer>

namespace app {

namespace {

constexpr int kScanMs = 8000;
constexpr int kConnectMs = 10000;
constexpr int kWriteMs = 10000;

bool hasAdapter()
{
    return QBluetoothLocalDevice().isValid();
}

} // namespace

QtBluetoothLink::QtBluetoothLink() = default;
QtBluetoothLink::~QtBluetoothLink() = default;

QCoro::Task<QList<core::PairedPrinter>> QtBluetoothLink::pairedDevices()
{
    QList<core::PairedPrinter> found;
    if (!hasAdapter())
        co_return found;
    QBluetoothLocalDevice local;
    QBluetoothDeviceDiscoveryAgent agent;
    agent.setLowEnergyDiscoveryTimeout(kScanMs);
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, &agent, &QBluetoothDeviceDiscoveryAgent::stop);
    agent.start(QBluetoothDeviceDiscoveryAgent::ClassicMethod | QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    stop.start(kScanMs);
    if (agent.isActive())
        co_await qCoro(&agent, &QBluetoothDeviceDiscoveryAgent::finished);
    for (const QBluetoothDeviceInfo &info : agent.discoveredDevices()) {
        if (local.pairingStatus(info.address()) == QBluetoothLocalDevice::Unpaired)
            continue;
        found.append({info.name(), info.address().toString()});
    }
    co_return found;
}

QCoro::Task<> QtBluetoothLink::connectTo(QString address, QString name)
{
    if (!hasAdapter())
        throw base::Error(QStringLiteral("ເຄື່ອງນີ້ບໍ່ມີ Bluetooth"));
    _socket.reset();
    auto socket = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
    QBluetoothSocket *s = socket.get();
    s->connectToService(QBluetoothAddress(address), QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, s, [s] { s->abort(); });
    timeout.start(kConnectMs);
    while (s->state() != QBluetoothSocket::SocketState::ConnectedState
           && s->state() != QBluetoothSocket::SocketState::UnconnectedState)
        co_await qCoro(s, &QBluetoothSocket::stateChanged);
    if (s->state() != QBluetoothSocket::SocketState::ConnectedState)
        throw base::Error(QStringLiteral("ເຊື່ອມຕໍ່ເຄື່ອງພິມ Bluetooth ບໍ່ໄດ້"), s->errorString());
    _socket = std::move(socket);
    _address = address;
    _name = name;
}

bool QtBluetoothLink::isConnected() const
{
    return _socket && _socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

QCoro::Task<> QtBluetoothLink::write(QByteArray bytes)
{
    if (!isConnected())
        throw base::Error(QStringLiteral("ບໍ່ໄດ້ເຊື່ອມຕໍ່ເຄື່ອງພິມ Bluetooth"));
    QPointer<QBluetoothSocket> s = _socket.get();
    if (s->write(bytes) != bytes.size())
        throw base::Error(QStringLiteral("ສົ່ງຂໍ້ມູນໄປເຄື່ອງພິມບໍ່ໄດ້"), s->errorString());
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.start(kWriteMs);
    while (s && s->bytesToWrite() > 0 && timeout.isActive()
           && s->state() == QBluetoothSocket::SocketState::ConnectedState) {
        const auto written = co_await qCoro(s.data(), &QBluetoothSocket::bytesWritten, std::chrono::milliseconds(kWriteMs));
        if (!written)
            break;
    }
    if (!s || s->bytesToWrite() > 0)
        throw base::Error(QStringLiteral("ສົ່ງຂໍ້ມູນໄປເຄື່ອງພິມບໍ່ໄດ້"));
}

} // namespace app
