/*
 * Holds which printer each kind of slip goes to, and lets a page change, describe and test those
 * routes. load() reads routes, main printer and kitchen stations from the preferences; the route
 * and switch setters do nothing before it. Those setters change _routes in memory, signal and
 * save, while choosing the main printer writes the preference directly and loads again. Tests send
 * a slip over the chosen route and report the result through message().
 */
#include "ui/printing/settings/print_roles_model.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/json.h"
#include "base/prefs.h"
#include "core/kitchen/kitchen_prefs.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/transport/main_target.h"

#include <QPointer>

namespace ui {

PrintRolesModel::PrintRolesModel(PrintingServices services, QObject *parent)
    : QObject(parent)
    , _services(services)
{ }

void PrintRolesModel::load()
{
    base::Prefs &prefs = *_services.prefs;
    core::PrintRoutes routes = core::PrintRoutes::load(prefs);
    QList<core::KitchenStation> stations;
    // Only the station list is guarded: routes and main printer still load when its text is not
    // valid.
    try {
        const QString text = core::kitchenPrefs::stationsJson.read(prefs);
        stations = core::KitchenStation::listFrom(base::parseJson(text.toUtf8()));
    } catch (const std::exception &) {
        stations.clear(); // a list that does not read shows no stations
    }
    // Members are replaced only after the reading above is done, so listeners see one consistent
    // set when loaded is emitted.
    _routes = std::move(routes);
    _main = core::mainTargetFrom(prefs);
    _stations = std::move(stations);
    Q_EMIT loaded();
}

QString PrintRolesModel::routeText(const core::PrintRoute &route) const
{
    switch (route.mode()) {
    case core::PrintRoute::Mode::Same:
        // The main printer's label is added in brackets when one is chosen; without one the text
        // only says "same as the receipt".
        return _main ? QStringLiteral("ເຄື່ອງດຽວກັບໃບບິນ (") + _main->label() + u')'
                     : QStringLiteral("ເຄື່ອງດຽວກັບໃບບິນ");
    case core::PrintRoute::Mode::None:
        return QStringLiteral("ບໍ່ພິມ");
    case core::PrintRoute::Mode::Kitchen:
        return QStringLiteral("ຕາມໃບຄົວ");
    case core::PrintRoute::Mode::Target:
        return route.target() ? route.target()->label() : QStringLiteral("-");
    }
    return QStringLiteral("-");
}

QString PrintRolesModel::mainText() const
{
    return _main ? _main->label() : QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກ");
}

QString PrintRolesModel::stationTitle(const core::KitchenStation &station)
{
    return station.name.isEmpty() ? QStringLiteral("ຈຸດ") : station.name;
}

QString PrintRolesModel::stationText(const core::KitchenStation &station) const
{
    // Needs a finished load(), as _routes is used without a check. A station with 3 categories and
    // a route of None reads "ບໍ່ພິມ · 3 ໝວດ".
    return routeText(_routes->stationRoute(station.id)) + QStringLiteral(" · ")
            + QString::number(station.categories.size()) + QStringLiteral(" ໝວດ");
}

bool PrintRolesModel::switchOn(const QString &key) const
{
    if (!isLoaded())
        return false;
    if (key == onPayKey)
        return _routes->onPay;
    if (key == onTableKey)
        return _routes->onTable;
    // An unknown key counts as off.
    return key == onRemoteKey && _routes->onRemote;
}

QString PrintRolesModel::chooseMain(const core::PrintTarget &target)
{
    core::setMainTarget(*_services.prefs, target);
    // Reads everything again, so _main and the texts built from it follow the new choice; loaded
    // is emitted a second time.
    load();
    return QStringLiteral("ໃບບິນ: ") + target.label();
}

void PrintRolesModel::setKitchen(core::PrintRoute route)
{
    if (!isLoaded())
        return;
    _routes->kitchen = std::move(route);
    Q_EMIT changed();
    save();
}

void PrintRolesModel::setStation(const QString &stationId, core::PrintRoute route)
{
    if (!isLoaded())
        return;
    _routes->setStation(stationId, std::move(route));
    Q_EMIT changed();
    save();
}

void PrintRolesModel::setSwitch(const QString &key, bool on)
{
    if (!isLoaded())
        return;
    if (key == onPayKey)
        _routes->onPay = on;
    else if (key == onTableKey)
        _routes->onTable = on;
    else if (key == onRemoteKey)
        _routes->onRemote = on;
    else
        return;
    // Not reached for an unknown key, which returns above without a signal or a save.
    Q_EMIT changed();
    save();
}

void PrintRolesModel::save()
{
    if (_routes)
        _routes->save(*_services.prefs);
}

// The parameters are taken by value because they must outlive the caller's arguments while the
// coroutine is suspended.
QCoro::Task<> PrintRolesModel::test(QString busyKey, core::PrintRoute route, QString stationName)
{
    // Resolved before the check below, so a station that follows the kitchen is also refused when
    // the kitchen itself is set to None.
    if (route.mode() == core::PrintRoute::Mode::Kitchen && isLoaded())
        route = _routes->kitchen;
    if (route.isNone()) {
        Q_EMIT message(QStringLiteral("ຕັ້ງເປັນ \"ບໍ່ພິມ\" ຢູ່"), false);
        co_return;
    }
    QPointer<PrintRolesModel> self(this);
    _busy = busyKey;
    Q_EMIT changed();
    QString outcome;
    bool failed = false;
    try {
        core::BluetoothPrintService service(_services.printContext());
        co_await service.testRoute(std::move(route), std::move(stationName));
        outcome = QStringLiteral("✅ ສົ່ງໃບທົດສອບແລ້ວ");
    } catch (const std::exception &e) {
        outcome = QStringLiteral("❌ ພິມບໍ່ອອກ: ") + base::errorText(e);
        failed = true;
    }
    // The model may be destroyed during the print; its members and signals must not be touched
    // then.
    if (!self)
        co_return;
    _busy.clear(); // the first test to end clears the mark, whichever row it was
    Q_EMIT changed();
    Q_EMIT message(outcome, failed);
}

QCoro::Task<> PrintRolesModel::testKitchen()
{
    if (!isLoaded())
        co_return;
    co_await test(QStringLiteral("k"), _routes->kitchen);
}

QCoro::Task<> PrintRolesModel::testStation(core::KitchenStation station)
{
    if (!isLoaded())
        co_return;
    // The station's route is looked up now, so the test uses the current setting, not one from
    // when the row was drawn.
    co_await test(stationBusyKey(station.id), _routes->stationRoute(station.id), station.name);
}

} // namespace ui

#include "moc_print_roles_model.cpp"
