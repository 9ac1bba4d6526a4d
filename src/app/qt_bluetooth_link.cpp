/*
 * Forwards Bluetooth printing to a link that comes from a separately loaded module. Scanning and
 * connecting load the module on demand, while the state queries and writing only use a link that
 * already exists.
 */
#include "app/qt_bluetooth_link.h"

#include "base/error.h"

namespace app {

namespace {

constexpr const char *kBluetoothModule = "vexlo_bluetooth";
constexpr const char *kBluetoothLinkFactory = "vexloMakeBluetoothLink";

} // namespace

QtBluetoothLink::QtBluetoothLink(base::Modules modules)
    : _modules(std::move(modules))
{}

QtBluetoothLink::~QtBluetoothLink() = default;

core::BluetoothLink &QtBluetoothLink::link()
{
    // If loading throws, `_link` stays empty, so the next scan or connection tries again.
    if (!_link)
        _link = _modules.make<core::BluetoothLink>(
                QString::fromLatin1(kBluetoothModule), kBluetoothLinkFactory);
    return *_link;
}

QCoro::Task<QList<core::PairedPrinter>> QtBluetoothLink::pairedDevices()
{
    co_return co_await link().pairedDevices();
}

QCoro::Task<> QtBluetoothLink::connectTo(QString address, QString name)
{
    co_await link().connectTo(std::move(address), std::move(name));
}

bool QtBluetoothLink::isConnected() const
{
    // Asking for the state must not load the module; without a link the answer is simply "not
    // connected".
    return _link && _link->isConnected();
}

QString QtBluetoothLink::connectedAddress() const
{
    return _link ? _link->connectedAddress() : QString();
}

QString QtBluetoothLink::connectedName() const
{
    return _link ? _link->connectedName() : QString();
}

QCoro::Task<> QtBluetoothLink::write(QByteArray bytes)
{
    if (!_link)
        throw base::Error(QStringLiteral("ບໍ່ໄດ້ເຊື່ອມຕໍ່ເຄື່ອງພິມ Bluetooth"));
    co_await _link->write(std::move(bytes));
}

} // namespace app
