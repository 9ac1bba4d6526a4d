#pragma once

// Splitting an order into kitchen slips. Each kitchen station prepares the lines of its
// product categories; a line of several stations' categories is printed at each of them, and
// the lines no station takes go to the main kitchen's slip. Each slip carries its route,
// already resolved from the route set. Pure functions over the order's JSON map; any thread.

#include "base/json.h"
#include "core/print/relay/print_routes.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace core {

struct KitchenStation
{
    QString id; // never empty: the key of the station's route
    QString name;
    QSet<QString> categories;

    // The stations of a `kitchen_stations` list: elements without an id are skipped, other
    // keys ignored. Anything but a list gives none; a "categories" entry that is present and
    // not a list throws DecodeError.
    static QList<KitchenStation> listFrom(const base::Json &value);
};

// One slip to print.
struct KitchenJob
{
    PrintRoute route; // never "none"
    base::Json order; // the order map with this slip's lines as "items"
    QString stationName; // empty for the main kitchen
};

// Who asked for the slips: a person asking prints also what the routes send nowhere, on the
// main printer, and sees the first failure.
enum class KitchenPrintMode {
    Automatic,
    Manual,
};

// The line's add-on category ("addOnCat": the category of the dish it was added to) or its
// product's category is among `categories`; an empty set and a line that is no map never match.
bool itemInStation(const base::Json &line, const QSet<QString> &categories);

// The slips of `order` in printing order: station by station, then the main kitchen's.
// `onlyStation` keeps that station's slip alone; the empty text asks for one slip of every
// line on the kitchen route. A station whose route is "none" still takes its lines, which then
// print nowhere. An "items" entry that is not a list throws DecodeError.
QList<KitchenJob> kitchenJobs(const base::Json &order, const QList<KitchenStation> &stations,
        const PrintRoutes &routes, KitchenPrintMode mode,
        const std::optional<QString> &onlyStation = std::nullopt);

} // namespace core
