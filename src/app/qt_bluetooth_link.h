#pragma once

// The platform's Bluetooth printer link: paired devices found by a short scan of the
// computer's adapter, one RFCOMM (serial port) connection to the chosen printer, and writes
// that complete when the socket has handed the bytes on. Without an adapter nothing is
// paired and connecting fails with a Lao message. The link itself is the "vexlo_bluetooth"
// module (base/module.h), loaded on the first scan or connection, so the program starts
// without Qt Bluetooth.

#include "base/module.h"
#include "core/print/transport/bluetooth_link.h"

#include <memory>

namespace app {

class QtBluetoothLink final : public core::BluetoothLink
{
public:
    // The link of the Bluetooth module of `modules`' folder.
    explicit QtBluetoothLink(base::Modules modules);
    ~QtBluetoothLink() override;

    QCoro::Task<QList<core::PairedPrinter>> pairedDevices() override;
    QCoro::Task<> connectTo(QString address, QString name) override;
    bool isConnected() const override;
    QString connectedAddress() const override;
    QString connectedName() const override;
    QCoro::Task<> write(QByteArray bytes) override;

private:
    // The module's link, loaded the first time; throws base::Error when the module is missing.
    core::BluetoothLink &link();

    base::Modules _modules;
    std::unique_ptr<core::BluetoothLink> _link;
};

} // namespace app
