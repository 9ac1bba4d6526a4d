#pragma once

// The platform's Bluetooth printer link: paired devices found by a short scan of the
// computer's adapter, one RFCOMM (serial port) connection to the chosen printer, and writes
// that complete when the socket has handed the bytes on. Without an adapter nothing is
// paired and connecting fails with a Lao message.

#include "core/print/transport/bluetooth_link.h"

#include <QPointer>

#include <memory>

class QBluetoothSocket;

namespace app {

class QtBluetoothLink final : public core::BluetoothLink
{
public:
    QtBluetoothLink();
    ~QtBluetoothLink() override;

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

} // namespace app
