/*
 * Converts printer targets and routes to and from JSON and keeps the route set in the device's
 * preferences. Loading goes through the fromJson functions, where a value that does not read
 * becomes a fallback instead of an error, and saving through the matching toJson functions.
 * Whether the kitchen route key is set decides if load reads the present keys or derives a set
 * from the older ones.
 */
#include "core/print/relay/print_routes.h"

#include "base/json_reader.h"
#include "core/common/field_reader.h"
#include "core/print/print_prefs.h"

namespace core {

namespace {

// Compares against modeName, so reading and writing share one spelling. A new mode has to be added
// to this list as well as to that switch, or its stored routes would not read back.
std::optional<PrintRoute::Mode> modeFrom(const QString &text)
{
    using Mode = PrintRoute::Mode;
    for (Mode m : {Mode::Same, Mode::None, Mode::Kitchen, Mode::Target})
        if (text == PrintRoute::modeName(m))
            return m;
    return std::nullopt;
}

} // namespace

std::optional<PrintTarget> PrintTarget::fromJson(const base::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const QString kind = base::jAnyText(value, "kind");
    const QString address = base::jAnyText(value, "address").trimmed();
    // The kind must match exactly, so "USB" gives none, while the address is judged and kept after
    // trimming.
    if (address.isEmpty() || (kind != u"bt" && kind != u"usb" && kind != u"lan"))
        return std::nullopt;
    return PrintTarget(kind, address, base::jAnyText(value, "name"));
}

base::Json PrintTarget::toJson() const
{
    return base::Json{{"kind", _kind.toStdString()}, {"address", _address.toStdString()},
            {"name", _name.toStdString()}};
}

QString PrintTarget::label() const
{
    QString kindText = QStringLiteral("Bluetooth");
    if (_kind == u"usb")
        kindText = QStringLiteral("USB");
    else if (_kind == u"lan")
        kindText = QStringLiteral("LAN/WiFi");
    return (_name.isEmpty() ? _address : _name) + QStringLiteral(" · ") + kindText;
}

// "printer:9101" gives host "printer" and port 9101, and "printer:abc" gives "printer" and 9100. A
// text with no colon, or with its only colon in front, is taken whole as the host.
PrintTarget::LanHost PrintTarget::lanHost() const
{
    const qsizetype i = _address.lastIndexOf(QLatin1Char(':'));
    if (i <= 0)
        return {_address, 9100};
    bool ok = false;
    const int port = _address.mid(i + 1).toInt(&ok);
    return {_address.left(i), ok ? port : 9100};
}

PrintTarget::UsbIds PrintTarget::usbIds() const
{
    const QStringList parts = _address.split(QLatin1Char(':'));
    // value() returns empty text past the end of the list, so "1a2b" gives an empty product id;
    // anything after a second colon is ignored.
    return {parts.value(0), parts.value(1)};
}

const PrintRoute &PrintRoute::same()
{
    // Built once on the first call, which the language makes thread-safe; the reference stays
    // valid until the program exits.
    static const PrintRoute route(Mode::Same);
    return route;
}

const PrintRoute &PrintRoute::none()
{
    static const PrintRoute route(Mode::None);
    return route;
}

const PrintRoute &PrintRoute::kitchen()
{
    static const PrintRoute route(Mode::Kitchen);
    return route;
}

QString PrintRoute::modeName(Mode mode)
{
    // There is no default case, so a compiler can warn when a mode is added without a name.
    switch (mode) {
    case Mode::Same:
        return QStringLiteral("same");
    case Mode::None:
        return QStringLiteral("none");
    case Mode::Kitchen:
        return QStringLiteral("kitchen");
    case Mode::Target:
        return QStringLiteral("target");
    }
    return {};
}

PrintRoute PrintRoute::fromJson(const base::Json &value, const PrintRoute &fallback)
{
    if (!value.is_object())
        return fallback;
    const std::optional<Mode> mode = modeFrom(base::jAnyText(value, "mode"));
    if (!mode)
        return fallback;
    // Decided before the target is looked at, so a broken target matters only to a "target" route.
    if (*mode != Mode::Target)
        return PrintRoute(*mode);
    const auto it = value.find("target");
    if (it == value.end())
        return fallback;
    if (std::optional<PrintTarget> target = PrintTarget::fromJson(*it))
        return to(std::move(*target));
    return fallback;
}

base::Json PrintRoute::toJson() const
{
    base::Json json{{"mode", modeName(_mode).toStdString()}};
    if (_target)
        json["target"] = _target->toJson();
    return json;
}

PrintRoutes PrintRoutes::load(const base::Prefs &prefs)
{
    PrintRoutes routes;
    // Tests that the key is present, not what it holds: a saved route that no longer reads must
    // not bring the older printer keys back.
    if (!printPrefs::kitchenRoute.isSet(prefs)) {
        const QString old = printPrefs::kitchenBtAddress.read(prefs).value_or(QString()).trimmed();
        const bool autoPrint = printPrefs::oldAutoPrintOrders.read(prefs);
        // An older printer address becomes a Bluetooth target that prints on payment; table and
        // remote orders follow the old automatic switch.
        if (!old.isEmpty()) {
            routes.kitchen = PrintRoute::to(
                    PrintTarget(QStringLiteral("bt"), old, QStringLiteral("ເຄື່ອງຄົວ")));
            routes.onPay = true;
            routes.onTable = autoPrint;
            routes.onRemote = autoPrint;
        } else if (autoPrint) {
            // Automatic printing without a kitchen printer went with the main printer, so slips go
            // there for table and remote orders, whose defaults stay true, but not on payment.
            routes.kitchen = PrintRoute::same();
            routes.onPay = false;
        }
        return routes;
    }

    // Every value of a stored station map reads (the fallback covers the rest), so only text
    // that is no JSON object leaves the stations empty.
    const std::optional<base::Json> stations =
            base::tryParseJson(printPrefs::stationRoutes.read(prefs).toUtf8());
    if (stations && stations->is_object()) {
        // A station entry that does not read follows the main kitchen, so its lines share that
        // route instead of going nowhere.
        for (const auto &[id, value] : stations->items())
            routes.setStation(
                    QString::fromStdString(id), PrintRoute::fromJson(value, PrintRoute::kitchen()));
    }

    const std::optional<base::Json> kitchen =
            base::tryParseJson(printPrefs::kitchenRoute.read(prefs).toUtf8());
    // Text that is no JSON and JSON without a readable route end the same way, as fromJson also
    // falls back to "none".
    routes.kitchen = kitchen ? PrintRoute::fromJson(*kitchen) : PrintRoute::none();
    routes.onPay = printPrefs::kitchenOnPay.read(prefs);
    routes.onTable = printPrefs::kitchenOnTable.read(prefs);
    routes.onRemote = printPrefs::kitchenOnRemote.read(prefs);
    return routes;
}

void PrintRoutes::save(base::Prefs &prefs) const
{
    // Once this key is set, load stops looking at the older keys, so the station map and the event
    // switches have to be written along with it.
    printPrefs::kitchenRoute.write(prefs, QString::fromUtf8(base::dumpJson(kitchen.toJson())));
    // Built from nothing and written even when empty, so entries dropped from `stations` also
    // leave the stored map.
    base::Json map = base::Json::object();
    for (const auto &[id, route] : stations)
        map[id.toStdString()] = route.toJson();
    printPrefs::stationRoutes.write(prefs, QString::fromUtf8(base::dumpJson(map)));
    printPrefs::kitchenOnPay.write(prefs, onPay);
    printPrefs::kitchenOnTable.write(prefs, onTable);
    printPrefs::kitchenOnRemote.write(prefs, onRemote);
    if (kitchen.mode() == PrintRoute::Mode::Target && kitchen.target()
            && kitchen.target()->kind() == u"bt")
        printPrefs::kitchenBtAddress.write(prefs, kitchen.target()->address());
    else
        printPrefs::kitchenBtAddress.clear(prefs);
}

// Returns a copy, which stays valid when setStation later grows or changes the list.
PrintRoute PrintRoutes::stationRoute(const QString &stationId) const
{
    for (const auto &[id, route] : stations)
        if (id == stationId)
            return route;
    return PrintRoute::kitchen();
}

// Replacing in place keeps the entry's position and keeps ids unique, which matters because
// stationRoute stops at the first match.
void PrintRoutes::setStation(const QString &stationId, PrintRoute route)
{
    for (auto &entry : stations) {
        if (entry.first == stationId) {
            entry.second = std::move(route);
            return;
        }
    }
    stations.emplace_back(stationId, std::move(route));
}

} // namespace core
