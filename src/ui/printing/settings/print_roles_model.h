#pragma once

// The state of the print roles page: which printer prints the counter's receipts (the main
// printer), where the kitchen slip and each kitchen station's slip go, and on which events
// kitchen slips print by themselves on this device. Every change is stored at once; a test
// prints a sample kitchen slip along a route. Event-loop thread.

#include "core/print/relay/kitchen_station.h"
#include "core/print/relay/print_routes.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace ui {

class PrintRolesModel : public QObject
{
    Q_OBJECT
public:
    // The switch keys, in the order shown.
    static inline const QString onPayKey = QStringLiteral("on-pay");
    static inline const QString onTableKey = QStringLiteral("on-table");
    static inline const QString onRemoteKey = QStringLiteral("on-remote");

    explicit PrintRolesModel(PrintingServices services, QObject *parent = nullptr);

    // Reads the route set, the main printer and the kitchen stations (none when
    // `kitchen_stations` does not read); emits loaded.
    void load();
    bool isLoaded() const { return _routes.has_value(); }

    const core::PrintRoutes &routes() const { return *_routes; }
    const std::optional<core::PrintTarget> &mainTarget() const { return _main; }
    const QList<core::KitchenStation> &stations() const { return _stations; }
    // The row whose test print runs: "k" for the kitchen slip, "s" + id for a station.
    const QString &busyKey() const { return _busy; }
    static QString stationBusyKey(const QString &stationId) { return QStringLiteral("s") + stationId; }

    QString routeText(const core::PrintRoute &route) const;
    // The main printer's label, or that none is chosen (a warning).
    QString mainText() const;
    bool mainWarns() const { return !_main.has_value(); }
    bool kitchenWarns() const { return isLoaded() && _routes->kitchen.isNone(); }
    // The station's name, or "ຈຸດ" when it has none.
    static QString stationTitle(const core::KitchenStation &station);
    // The route text of the station (its own route, else the kitchen slip's), then the
    // number of its categories.
    QString stationText(const core::KitchenStation &station) const;
    bool switchOn(const QString &key) const;

    // Stores the main printer and reads everything again; the confirmation to show.
    QString chooseMain(const core::PrintTarget &target);
    void setKitchen(core::PrintRoute route);
    void setStation(const QString &stationId, core::PrintRoute route);
    void setSwitch(const QString &key, bool on);

    // A sample slip along `route`: "kitchen" means the kitchen slip's route, and "none"
    // prints nothing but says so. Emits message with the outcome.
    QCoro::Task<> test(QString busyKey, core::PrintRoute route, QString stationName = {});
    QCoro::Task<> testKitchen();
    QCoro::Task<> testStation(core::KitchenStation station);

Q_SIGNALS:
    void loaded();
    void changed();
    void message(const QString &text, bool failed);

private:
    void save();

    PrintingServices _services;
    std::optional<core::PrintRoutes> _routes;
    std::optional<core::PrintTarget> _main;
    QList<core::KitchenStation> _stations;
    QString _busy;
};

} // namespace ui
