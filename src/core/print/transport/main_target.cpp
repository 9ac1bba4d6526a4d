/*
 * Maps the main printer between preference keys and a target, and parses a typed network address
 * into one. Reading tries the network host before the Bluetooth address, so storing has to clear
 * whatever would outrank the new choice. USB keys are written here but never consulted when the
 * main printer is read.
 */
#include "core/print/transport/main_target.h"
#include "core/print/print_prefs.h"

namespace core {

namespace {

void clearUsb(base::Prefs &prefs)
{
    printPrefs::usbName.clear(prefs);
    printPrefs::usbVid.clear(prefs);
    printPrefs::usbPid.clear(prefs);
}

} // namespace

std::optional<PrintTarget> mainTargetFrom(const base::Prefs &prefs)
{
    const QString host = printPrefs::netIp.read(prefs);
    if (!host.isEmpty()) {
        const qint64 port = printPrefs::netPort.read(prefs);
        return PrintTarget(QStringLiteral("lan"), host + u':' + QString::number(port), host);
    }
    // A stored address of blanks only counts as no printer.
    const QString address = printPrefs::btAddress.read(prefs).value_or(QString()).trimmed();
    if (!address.isEmpty())
        return PrintTarget(QStringLiteral("bt"), address, printPrefs::btName.read(prefs));
    return std::nullopt;
}

void setMainTarget(base::Prefs &prefs, const PrintTarget &target)
{
    if (target.kind() == u"usb") {
        const PrintTarget::UsbIds ids = target.usbIds();
        printPrefs::usbName.write(prefs, target.name());
        printPrefs::usbVid.write(prefs, ids.vendorId);
        printPrefs::usbPid.write(prefs, ids.productId);
        // Returning here leaves the network and Bluetooth keys alone, so the receipt printer stays
        // as it was.
        return;
    }
    clearUsb(prefs);
    if (target.kind() == u"lan") {
        const PrintTarget::LanHost lan = target.lanHost();
        printPrefs::netIp.write(prefs, lan.host);
        printPrefs::netPort.write(prefs, lan.port);
        return;
    }
    // A host left here would win over the Bluetooth printer on the next read. The stored port may
    // stay, since it is read only with a host.
    printPrefs::netIp.clear(prefs);
    printPrefs::btAddress.write(prefs, target.address());
    printPrefs::btName.write(prefs, target.name());
}

TypedAddress typedNetworkAddress(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    const qsizetype colon = typed.indexOf(u':');
    const QString host = colon < 0 ? typed : typed.left(colon);
    if (host.isEmpty())
        return {std::nullopt, QStringLiteral("ໃສ່ IP ເຄື່ອງພິມກ່ອນ ເຊັ່ນ 192.168.1.100")};
    if (colon >= 0) {
        bool ok = false;
        const int port = typed.mid(colon + 1).toInt(&ok);
        // Everything after the first colon must be the number, so "printer:", "printer:0" and
        // "printer:91:00" are all refused.
        if (!ok || port < 1 || port > 65535)
            return {std::nullopt, QStringLiteral("ພອດບໍ່ຖືກ — ໃສ່ເລກ 1 ຫາ 65535 (ປົກກະຕິ 9100)")};
    }
    const QString address = colon < 0 ? typed + QStringLiteral(":9100") : typed;
    return {PrintTarget(QStringLiteral("lan"), address, host), {}};
}

} // namespace core
