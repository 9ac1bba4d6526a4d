#pragma once

// Where kitchen slips go. A target names one printer this device reaches directly (Bluetooth,
// USB or the network); a route says where one stream of slips goes (this device's main
// printer, nowhere, along the main kitchen's route, or a target); the route set holds the
// main kitchen's route, one route per kitchen station and the three events that print
// kitchen slips at all. The JSON forms are shared by the stored preferences and the settings
// screens. Values only; any thread.

#include "base/json.h"
#include "base/prefs.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace core {

class PrintTarget
{
public:
    struct LanHost
    {
        QString host;
        int port = 9100;
    };
    struct UsbIds
    {
        QString vendorId;
        QString productId;
    };

    // `kind` is "bt", "usb" or "lan"; `address` is never empty.
    PrintTarget(QString kind, QString address, QString name = {})
        : _kind(std::move(kind))
        , _address(std::move(address))
        , _name(std::move(name))
    { }

    // None for anything but a map with a known kind and a non-blank address (trimmed).
    static std::optional<PrintTarget> fromJson(const base::Json &value);
    // "kind", "address" and "name", always all three.
    base::Json toJson() const;

    const QString &kind() const { return _kind; }
    const QString &address() const { return _address; }
    const QString &name() const { return _name; }

    // The name (the address when it has none), " · " and the kind as the user knows it.
    QString label() const;
    // Split at the last ":" past the first character; port 9100 when there is none or it is
    // not a number.
    LanHost lanHost() const;
    // The address split at ":": vendor id, then product id (empty when missing).
    UsbIds usbIds() const;

    // The same printer: kind and address; the name is only shown.
    bool operator==(const PrintTarget &other) const
    {
        return _kind == other._kind && _address == other._address;
    }

private:
    QString _kind;
    QString _address;
    QString _name;
};

class PrintRoute
{
public:
    enum class Mode {
        Same, // this device's main printer, through the common output path
        None, // nothing
        Kitchen, // the main kitchen's route (stations only)
        Target, // straight to `target()`
    };

    // The three routes without a target.
    static const PrintRoute &same();
    static const PrintRoute &none();
    static const PrintRoute &kitchen();
    static PrintRoute to(PrintTarget target) { return PrintRoute(Mode::Target, std::move(target)); }

    // `fallback` for anything but a map with a known mode (letter case counts) or a "target"
    // route whose target does not read. A target beside another mode is ignored.
    static PrintRoute fromJson(const base::Json &value, const PrintRoute &fallback = none());
    base::Json toJson() const;

    Mode mode() const { return _mode; }
    const std::optional<PrintTarget> &target() const { return _target; }
    bool isNone() const { return _mode == Mode::None; }
    static QString modeName(Mode mode);

    bool operator==(const PrintRoute &other) const
    {
        return _mode == other._mode && _target == other._target;
    }

private:
    explicit PrintRoute(Mode mode, std::optional<PrintTarget> target = std::nullopt)
        : _mode(mode)
        , _target(std::move(target))
    { }

    Mode _mode;
    std::optional<PrintTarget> _target;
};

// The route set of this device, loaded afresh by every user and saved whole after a change.
struct PrintRoutes
{
    PrintRoute kitchen = PrintRoute::none();
    // Station id to route, in the order saved; entries of stations that are gone stay unused.
    std::vector<std::pair<QString, PrintRoute>> stations;
    bool onPay = true; // after a payment at the counter
    bool onTable = true; // after a table round is saved
    bool onRemote = true; // for pending orders arriving from elsewhere

    // A device that never saved its routes in this form reads the older kitchen printer
    // keys, and nothing is written until the next save. Stored content never makes it fail:
    // an unreadable kitchen route is "none", an unreadable station route "kitchen", an
    // unreadable station map empty.
    static PrintRoutes load(const base::Prefs &prefs);
    // Every key, in order; `kitchen_printer_address` is kept only for a Bluetooth kitchen
    // printer (the printer settings read it to mark that printer) and removed otherwise.
    void save(base::Prefs &prefs) const;

    // The station's entry, or the "kitchen" route when it has none.
    PrintRoute stationRoute(const QString &stationId) const;
    // Replaces the station's entry, or adds it last.
    void setStation(const QString &stationId, PrintRoute route);
};

} // namespace core
