/*
 * Holds the printer settings in memory for a page and writes accepted changes to the preferences
 * at once. load() fills the Bluetooth, network, USB and density values, and loadRelay() separately
 * fills the relay switches and name. Setters write the preference before they update the matching
 * member and emit changed(). The typed network fields differ: they stay in memory until
 * saveNetPrinter() has checked them. Some settings are stored under the main Bluetooth printer's
 * address, so loadMainProto() has to run again when that printer changes.
 */
#include "ui/printing/settings/printer_settings_model.h"

#include "base/error.h"
#include "base/prefs.h"
#include "core/common/num_input.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/transport/main_target.h"
#include "core/print/transport/net_print_io.h"
#include "core/print/print_prefs.h"
#include "core/print/relay/print_relay.h"
#include "core/print/relay/print_routes.h"

#include <QPointer>
#include <QtDebug>

namespace ui {

namespace {

// Used when no permissions object is passed in: each answer is Granted, so load() finds no denial.
class GrantingPermissions final : public PrinterPermissions
{
public:
    QCoro::Task<QList<Status>> request() override
    {
        co_return QList<Status>(4, Status::Granted);
    }
};

// Keeps "no device" (nullopt) apart from a device whose name is empty (an empty string).
std::optional<QString> nameOf(const std::optional<core::PairedPrinter> &device)
{
    if (!device)
        return std::nullopt;
    return device->name;
}

} // namespace

std::unique_ptr<PrinterPermissions> PrinterPermissions::granting()
{
    return std::make_unique<GrantingPermissions>();
}

// The position in this list is the stored density level, 0 to 3, and setDensity() takes its upper
// bound from the size. Reordering the labels would change which label belongs to a saved level.
const QStringList &PrinterSettingsModel::densityLabels()
{
    static const QStringList labels{QStringLiteral("ຄ່າໂຮງງານ"), QStringLiteral("ເຂັ້ມ"), QStringLiteral("ເຂັ້ມຫຼາຍ"),
        QStringLiteral("ເຂັ້ມສຸດ")};
    return labels;
}

// A permissions object passed in stays the caller's and must outlive the model. With null the
// model makes and owns one; _permissions then reads _ownPermissions, so _ownPermissions has to be
// declared first in the class.
PrinterSettingsModel::PrinterSettingsModel(PrintingServices services, PrinterPermissions *permissions, QObject *parent)
    : QObject(parent)
    , _services(services)
    , _ownPermissions(permissions ? nullptr : PrinterPermissions::granting())
    , _permissions(permissions ? permissions : _ownPermissions.get())
{ }

// Asks for permissions, lists the paired devices, then reads the preferences. A call made while
// another load runs returns at once. A denial, or an exception from either waiting step, does not
// end the load: the exception is logged and the preferences are still read.
QCoro::Task<> PrinterSettingsModel::load()
{
    if (_busy)
        co_return;
    QPointer<PrinterSettingsModel> self(this);
    _busy = true;
    Q_EMIT changed();

    // One answer other than Granted is enough to set this; a request that throws leaves it as it
    // was.
    bool denied = false;
    try {
        const QList<PrinterPermissions::Status> answers = co_await _permissions->request();
        for (PrinterPermissions::Status s : answers)
            denied = denied || s != PrinterPermissions::Status::Granted;
    } catch (const std::exception &e) {
        qWarning().noquote() << "Permission request failed: " << base::errorText(e);
    }
    // The model can be destroyed during the wait. The locals live on in the coroutine, but no
    // member may be touched before this check.
    if (!self)
        co_return;

    core::BluetoothLink &link = *_services.bluetooth;
    // Gathered in locals, so the previous list stays in place until the new one is ready. If
    // listing fails, these stay empty and false and replace the old values below.
    QList<core::PairedPrinter> devices;
    bool connected = false;
    try {
        devices = co_await link.pairedDevices();
        if (!self)
            co_return;
        connected = link.isConnected();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error getting devices: " + base::errorText(e);
    }
    if (!self)
        co_return;

    const base::Prefs &prefs = *_services.prefs;
    const std::optional<QString> mainAddress = core::printPrefs::btAddress.read(prefs);
    const std::optional<QString> kitchenAddress = core::printPrefs::kitchenBtAddress.read(prefs);
    _ipText = core::printPrefs::netIp.read(prefs);
    _winPrinterName = core::printPrefs::systemPrinter.read(prefs);
    _portText = QString::number(core::printPrefs::netPort.read(prefs));
    _usbVid = core::printPrefs::usbVid.read(prefs);
    _usbPid = core::printPrefs::usbPid.read(prefs);
    const int density = static_cast<int>(core::printPrefs::density.read(prefs));
    // Sent once the text fields hold the stored values; _busy is still true at this point.
    Q_EMIT fieldsChanged();

    // A stored address that is not among the paired devices gives nullopt. The preference is left
    // alone, so a later load finds the printer again once it is listed.
    auto find = [&devices](const std::optional<QString> &address) -> std::optional<core::PairedPrinter> {
        if (!address)
            return std::nullopt;
        for (const core::PairedPrinter &d : devices)
            if (d.address == *address)
                return d;
        return std::nullopt;
    };
    _mainDevice = find(mainAddress);
    _kitchenDevice = find(kitchenAddress);
    // find() refers to devices, so both lookups must come before this move.
    _devices = std::move(devices);
    _btConnected = connected;
    _permDenied = denied;
    _netActive = !_ipText.isEmpty();
    _density = density;
    _busy = false;
    loadMainProto();
    Q_EMIT changed();
}

// Reloads the values that belong to the current main printer, so _mainDevice must be set or reset
// before the call. Without a main device _mainIsPuqu is false.
void PrinterSettingsModel::loadMainProto()
{
    const base::Prefs &prefs = *_services.prefs;
    const QString address = _mainDevice ? _mainDevice->address : QString();
    const std::optional<QString> name = nameOf(_mainDevice);
    _mainIsPuqu = _mainDevice && core::BluetoothPrintService::isPuquPrinter(prefs, address, name);
    _puquAlign = core::puquAlignOf(core::printPrefs::puquAlign.read(prefs, address), name);
    _puquOffsetMm = core::printPrefs::puquOffsetMm.read(prefs, address);
    // An unset paper value stays nullopt, which keeps it apart from a stored 0.
    const std::optional<qint64> paper = core::printPrefs::puquPaper.read(prefs, address);
    _puquPaper = paper ? std::optional<int>(static_cast<int>(*paper)) : std::nullopt;
    _puquDarkness = static_cast<int>(core::printPrefs::puquDarkness.read(prefs, address));
}

// The two switches are read before the wait but assigned together with the name after it, so a
// listener sees all three change with one signal.
QCoro::Task<> PrinterSettingsModel::loadRelay()
{
    QPointer<PrinterSettingsModel> self(this);
    base::Prefs &prefs = *_services.prefs;
    const bool send = core::printPrefs::relaySend.read(prefs);
    const bool station = core::printPrefs::relayStation.read(prefs);
    const QString name = co_await core::PrintRelay::deviceName(prefs, *_services.secure);
    if (!self)
        co_return;
    _relaySend = send;
    _relayStation = station;
    _relayName = name;
    Q_EMIT changed();
}

// Keeps the typed text without storing it. Equal text returns early, so writing the same value
// back causes no further signal.
void PrinterSettingsModel::setIpText(const QString &text)
{
    if (text == _ipText)
        return;
    _ipText = text;
    Q_EMIT changed();
}

QString PrinterSettingsModel::deviceText(const core::PairedPrinter &device)
{
    return device.name.isEmpty() ? device.address : device.name;
}

// Compared by address, since a device's name can be empty.
bool PrinterSettingsModel::isMain(const core::PairedPrinter &device) const
{
    return _mainDevice && _mainDevice->address == device.address;
}

bool PrinterSettingsModel::isKitchen(const core::PairedPrinter &device) const
{
    return _kitchenDevice && _kitchenDevice->address == device.address;
}

// USB counts only when both ids are present, and an IP field holding just spaces does not count.
bool PrinterSettingsModel::otherMethodsConfigured() const
{
    return !_winPrinterName.isEmpty() || (!_usbVid.isEmpty() && !_usbPid.isEmpty()) || !_ipText.trimmed().isEmpty();
}

// The device must be replaced before loadMainProto(), which would otherwise load the values of the
// previous printer.
void PrinterSettingsModel::setMainPrinter(const core::PairedPrinter &device)
{
    core::printPrefs::btAddress.write(*_services.prefs, device.address);
    _mainDevice = device;
    loadMainProto();
    Q_EMIT changed();
    Q_EMIT message(QStringLiteral("ຕັ້ງເຄື່ອງພິມຮັບເງິນ: ") + device.name, false);
}

void PrinterSettingsModel::clearMainPrinter()
{
    core::printPrefs::btAddress.clear(*_services.prefs);
    _mainDevice.reset();
    loadMainProto();
    Q_EMIT changed();
}

// The kitchen printer is held in two places, the Bluetooth address preference and the kitchen
// route, and both are written here so that they agree. The route set is loaded, changed and saved
// as a whole, which keeps its other routes.
void PrinterSettingsModel::setKitchenPrinter(const core::PairedPrinter &device)
{
    base::Prefs &prefs = *_services.prefs;
    core::printPrefs::kitchenBtAddress.write(prefs, device.address);
    core::PrintRoutes routes = core::PrintRoutes::load(prefs);
    routes.kitchen = core::PrintRoute::to(core::PrintTarget(QStringLiteral("bt"), device.address, device.name));
    routes.save(prefs);
    _kitchenDevice = device;
    Q_EMIT changed();
    Q_EMIT message(QStringLiteral("ຕັ້ງເຄື່ອງພິມເຂົ້າຄົວ: ") + device.name, false);
}

void PrinterSettingsModel::clearKitchenPrinter()
{
    base::Prefs &prefs = *_services.prefs;
    core::printPrefs::kitchenBtAddress.clear(prefs);
    core::PrintRoutes routes = core::PrintRoutes::load(prefs);
    // Only a route to a Bluetooth target is removed. A kitchen route that points to a printer of
    // another kind, or has another mode, stays as it is.
    if (routes.kitchen.mode() == core::PrintRoute::Mode::Target && routes.kitchen.target()
            && routes.kitchen.target()->kind() == u"bt") {
        routes.kitchen = core::PrintRoute::none();
        routes.save(prefs);
    }
    _kitchenDevice.reset();
    Q_EMIT changed();
}

// The choice is stored under the main printer's address and so belongs to that printer; without
// one there is nothing to store it under.
void PrinterSettingsModel::setMainProto(bool puqu)
{
    if (!_mainDevice)
        return;
    core::printPrefs::btProto.write(*_services.prefs, _mainDevice->address, puqu ? QStringLiteral("puqu") : QStringLiteral("escpos"));
    _mainIsPuqu = puqu;
    Q_EMIT changed();
}

QStringList PrinterSettingsModel::systemPrinters() const
{
    return core::listSystemPrinters(*_services.printing);
}

// An empty name is a valid choice: it is stored like the others and, as the message says, stands
// for the default printer.
void PrinterSettingsModel::setWinPrinter(const QString &name)
{
    core::printPrefs::systemPrinter.write(*_services.prefs, name);
    _winPrinterName = name;
    Q_EMIT changed();
    Q_EMIT message(name.isEmpty() ? QStringLiteral("ໃຊ້ເຄຣື່ອງພິມພ໌ Default") : QStringLiteral("ຕັ້ງເຄື່ອງພິມ: ") + name,
            false);
}

// Checks the typed address and port and stores them. An empty address also returns true, as it
// turns network printing off. On false nothing has been written and _netActive keeps its value.
bool PrinterSettingsModel::saveNetPrinter()
{
    base::Prefs &prefs = *_services.prefs;
    const QString address = _ipText.trimmed();
    if (address.isEmpty()) {
        // Only the stored IP is cleared; the stored port stays.
        core::printPrefs::netIp.clear(prefs);
        _netActive = false;
        Q_EMIT changed();
        Q_EMIT message(QStringLiteral("ປິດເຄື່ອງພິມ network (ກັບໄປໃຊ້ Bluetooth/PDF)"), false);
        return true;
    }
    // Thousands separators are allowed in the port; the typed-address check then holds the
    // host and the port range, as on the print roles page.
    const QString portText = _portText.trimmed();
    // A port that parses is rebuilt as plain digits, so "9,100" is passed on as "9100". Text that
    // does not parse goes on as typed, and an empty port as "-", so there is always something
    // after the colon for typedNetworkAddress() to judge.
    const std::optional<qint64> parsed = core::tryParseInt(portText);
    const core::TypedAddress typed = core::typedNetworkAddress(
            address + u':' + (parsed ? QString::number(*parsed) : (portText.isEmpty() ? QStringLiteral("-") : portText)));
    if (!typed.target) {
        Q_EMIT message(typed.error, true);
        return false;
    }
    // Host and port are taken from the checked target, not from the raw fields.
    const core::PrintTarget::LanHost lan = typed.target->lanHost();
    core::printPrefs::netIp.write(prefs, lan.host);
    core::printPrefs::netPort.write(prefs, lan.port);
    _netActive = true;
    Q_EMIT changed();
    Q_EMIT message(QStringLiteral("ບັນທຶກເຄື່ອງພິມ network: ") + lan.host + u':' + QString::number(lan.port), false);
    return true;
}

// Puts the host into the same fields the user types in, so saveNetPrinter() applies the same
// check. fieldsChanged() goes out first, so the new values are announced even if saving is
// refused.
bool PrinterSettingsModel::useLan(const QString &host)
{
    _ipText = host;
    _portText = QStringLiteral("9100");
    Q_EMIT fieldsChanged();
    return saveNetPrinter();
}

QCoro::Task<> PrinterSettingsModel::discoverLan()
{
    // One search at a time: a second call returns without a signal while the first is waiting.
    if (_discovering)
        co_return;
    QPointer<PrinterSettingsModel> self(this);
    _discovering = true;
    Q_EMIT changed();
    // One await, outside a conditional expression (GCC mis-builds a co_await in one).
    core::NetConnector &net = *_services.net;
    QStringList hosts = co_await core::discoverNetworkPrinters(net);
    if (!self)
        co_return;
    // The new result replaces the earlier hosts even when it is empty.
    _foundHosts = std::move(hosts);
    _discovering = false;
    Q_EMIT changed();
    if (_foundHosts.isEmpty())
        Q_EMIT message(QStringLiteral("ບໍ່ພົບເຄື່ອງພິມ — ເປີດເຄື່ອງພິມ ແລະ ໃຫ້ຢູ່ WiFi ດຽວກັບເຄື່ອງນີ້ (ຫຼື ໃສ່ IP ເອງ)"), false);
}

// A nullopt argument leaves that switch alone. Sending and being the station exclude each other:
// with station stored as true, passing only send = true ends with send true and station false.
// Turning one off does not turn the other on.
QCoro::Task<> PrinterSettingsModel::setRelay(std::optional<bool> send, std::optional<bool> station)
{
    QPointer<PrinterSettingsModel> self(this);
    base::Prefs &prefs = *_services.prefs;
    if (send) {
        core::printPrefs::relaySend.write(prefs, *send);
        if (*send)
            core::printPrefs::relayStation.write(prefs, false);
    }
    if (station) {
        core::printPrefs::relayStation.write(prefs, *station);
        if (*station)
            core::printPrefs::relaySend.write(prefs, false);
    }
    // Reads the stored values back, so the members follow the preferences. loadRelay() also
    // returns when the model is gone, hence the second check of self.
    co_await loadRelay();
    if (!self)
        co_return;
    if (send.value_or(false))
        Q_EMIT message(QStringLiteral("ງານພິມຂອງເຄື່ອງນີ້ ຈະສົ່ງໄປສະຖານີພິມ"), false);
    if (station.value_or(false))
        Q_EMIT message(QStringLiteral("ເຄື່ອງນີ້ເປັນສະຖານີພິມແລ້ວ — ເປີດໜ້າຂາຍໄວ້ ເພື່ອຮັບງານ"), false);
}

// The name is taken by value so that it lives as long as the coroutine. No member is used after
// the wait, so no check is needed here.
QCoro::Task<> PrinterSettingsModel::renameRelay(QString name)
{
    core::printPrefs::relayDeviceName.write(*_services.prefs, name.trimmed());
    co_await loadRelay();
}

void PrinterSettingsModel::setDensity(int level)
{
    // The level is used as an index into the labels; with four of them, -1 and 4 are ignored
    // without a signal.
    if (level < 0 || level >= densityLabels().size())
        return;
    core::printPrefs::density.write(*_services.prefs, level);
    _density = level;
    Q_EMIT changed();
    // Level 0 is the factory value and has its own message; the higher levels ask for a new print
    // to see the effect.
    Q_EMIT message(level > 0 ? QStringLiteral("ຕັ້ງຄວາມເຂັ້ມແລ້ວ — ພິມບິນໃໝ່ເພື່ອເຫັນຜົນ") : QStringLiteral("ໃຊ້ຄ່າໂຮງງານຂອງເຄື່ອງພິມ"),
            false);
}

} // namespace ui

#include "moc_printer_settings_model.cpp"
