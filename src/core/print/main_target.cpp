/*
 * Keeps the main printer in the preferences and turns a typed network address into a print target.
 * mainTargetFrom tries the network host first and the Bluetooth address second, and setMainTarget
 * removes keys to suit that order. The USB keys are written and cleared here but play no part in
 * mainTargetFrom.
 */
#include "core/print/main_target.h"

namespace core {

namespace {

// Stored key names: after a change, values saved under the old name are no longer found.
const QString kNetIp = QStringLiteral("net_printer_ip");
const QString kNetPort = QStringLiteral("net_printer_port");
const QString kBtAddress = QStringLiteral("printer_address");
const QString kBtName = QStringLiteral("printer_name");
const QString kUsbName = QStringLiteral("usb_printer_name");
const QString kUsbVid = QStringLiteral("usb_printer_vid");
const QString kUsbPid = QStringLiteral("usb_printer_pid");

void clearUsb(base::Prefs &prefs)
{
    prefs.remove(kUsbName);
    prefs.remove(kUsbVid);
    prefs.remove(kUsbPid);
}

} // namespace

std::optional<PrintTarget> mainTargetFrom(const base::Prefs &prefs)
{
    const QString host = prefs.getString(kNetIp).trimmed();
    if (!host.isEmpty()) {
        const qint64 port = prefs.getInt(kNetPort, 9100);
        return PrintTarget(QStringLiteral("lan"), host + u':' + QString::number(port), host);
    }
    const QString address = prefs.getString(kBtAddress).trimmed();
    if (!address.isEmpty())
        return PrintTarget(QStringLiteral("bt"), address, prefs.getString(kBtName, QStringLiteral("Bluetooth")));
    return std::nullopt;
}

void setMainTarget(base::Prefs &prefs, const PrintTarget &target)
{
    // Saving a USB printer leaves the network and Bluetooth keys as they were; saving either of
    // the others clears the USB keys.
    if (target.kind() == u"usb") {
        const PrintTarget::UsbIds ids = target.usbIds();
        prefs.setString(kUsbName, target.name());
        prefs.setString(kUsbVid, ids.vendorId);
        prefs.setString(kUsbPid, ids.productId);
        return;
    }
    clearUsb(prefs);
    if (target.kind() == u"lan") {
        const PrintTarget::LanHost lan = target.lanHost();
        prefs.setString(kNetIp, lan.host);
        prefs.setInt(kNetPort, lan.port);
        return;
    }
    // Without this the old host would still win in mainTargetFrom. The port may stay, since it is
    // read only when there is a host.
    prefs.remove(kNetIp);
    prefs.setString(kBtAddress, target.address());
    prefs.setString(kBtName, target.name());
}

TypedAddress typedNetworkAddress(const QString &text)
{
    const QString typed = text.trimmed();
    // Blank input is no error: it yields neither a target nor a message.
    if (typed.isEmpty())
        return {};
    const qsizetype colon = typed.indexOf(u':');
    const QString host = colon < 0 ? typed : typed.left(colon);
    if (host.isEmpty())
        return {std::nullopt, QStringLiteral("ໃສ່ IP ເຄື່ອງພິມກ່ອນ ເຊັ່ນ 192.168.1.100")};
    if (colon >= 0) {
        bool ok = false;
        const int port = typed.mid(colon + 1).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return {std::nullopt, QStringLiteral("ພອດບໍ່ຖືກ — ໃສ່ເລກ 1 ຫາ 65535 (ປົກກະຕິ 9100)")};
    }
    const QString address = colon < 0 ? typed + QStringLiteral(":9100") : typed;
    return {PrintTarget(QStringLiteral("lan"), address, host), {}};
}

} // namespace core
