/*
 * Cuts one order into the slips the kitchen prints and settles where each slip goes. listFrom
 * reads the stations; kitchenJobs walks them in list order, picks lines with itemInStation and
 * pairs each non-empty selection with a route from the route set. Lines that no station matched
 * form a last slip for the main kitchen. Nothing is kept between calls, so the result depends on
 * the arguments alone.
 */
#include "core/print/relay/kitchen_station.h"

#include "base/error.h"
#include "core/common/field_reader.h"

namespace core {

namespace {

// The text form of the entry; empty when it is missing or null.
QString textAt(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    return FieldReader::textOf(*it);
}

// Follows a "kitchen" route to the main kitchen's own route first, and only then applies the mode.
// In that order a station that follows a kitchen set to "none" still prints on the main printer in
// Manual mode, and gets no slip in Automatic mode.
PrintRoute resolve(const PrintRoute &route, const PrintRoutes &routes, KitchenPrintMode mode)
{
    PrintRoute out = route.mode() == PrintRoute::Mode::Kitchen ? routes.kitchen : route;
    if (mode == KitchenPrintMode::Manual && out.isNone())
        out = PrintRoute::same();
    return out;
}

// Copies the whole order so that the slip keeps its other fields; only "items" is replaced.
base::Json withItems(const base::Json &order, base::Json items)
{
    base::Json copy = order;
    copy["items"] = std::move(items);
    return copy;
}

} // namespace

QList<KitchenStation> KitchenStation::listFrom(const base::Json &value)
{
    QList<KitchenStation> out;
    if (!value.is_array())
        return out;
    for (const base::Json &e : value) {
        if (!e.is_object())
            continue;
        KitchenStation station;
        station.id = textAt(e, "id");
        if (station.id.isEmpty())
            continue;
        station.name = textAt(e, "name");
        const auto cats = e.find("categories");
        // A missing or null entry leaves the set empty: the station is listed but matches no line.
        if (cats != e.end() && !cats->is_null()) {
            if (!cats->is_array())
                throw base::DecodeError(QStringLiteral("ອ່ານສະຖານີຄົວບໍ່ໄດ້"),
                        QStringLiteral("kitchen station categories is not a list"));
            for (const base::Json &c : *cats)
                station.categories.insert(FieldReader::textOf(c));
        }
        out.append(std::move(station));
    }
    return out;
}

bool itemInStation(const base::Json &line, const QSet<QString> &categories)
{
    if (categories.isEmpty() || !line.is_object())
        return false;
    // Either category is enough: a line with addOnCat "grill" and product category "sauce" goes to
    // a station holding "grill" and also to one holding "sauce".
    const QString addOnCat = textAt(line, "addOnCat");
    if (!addOnCat.isEmpty() && categories.contains(addOnCat))
        return true;
    QString category;
    const auto product = line.find("product");
    if (product != line.end() && product->is_object())
        category = textAt(*product, "category");
    // Without a product map this looks up the empty text, which matches only a set that contains
    // it.
    return categories.contains(category);
}

QList<KitchenJob> kitchenJobs(const base::Json &order, const QList<KitchenStation> &stations,
        const PrintRoutes &routes, KitchenPrintMode mode, const std::optional<QString> &onlyStation)
{
    base::Json items = base::Json::array();
    if (const auto it = order.find("items"); it != order.end() && !it->is_null()) {
        if (!it->is_array())
            throw base::DecodeError(QStringLiteral("ອ່ານລາຍການໃບຄົວບໍ່ໄດ້"),
                    QStringLiteral("order items is not a list"));
        items = *it;
    }
    QList<KitchenJob> jobs;
    if (items.empty())
        return jobs;

    // The order goes out unsplit here. With no stations at all, a station id in `onlyStation` is
    // not looked at either.
    if (stations.isEmpty() || (onlyStation && onlyStation->isEmpty())) {
        PrintRoute route = resolve(routes.kitchen, routes, mode);
        if (!route.isNone())
            jobs.append({std::move(route), order, QString()});
        return jobs;
    }

    std::vector<bool> taken(items.size(), false);
    for (const KitchenStation &station : stations) {
        if (onlyStation && station.id != *onlyStation)
            continue;
        base::Json lines = base::Json::array();
        for (size_t i = 0; i < items.size(); ++i) {
            if (itemInStation(items[i], station.categories)) {
                lines.push_back(items[i]);
                taken[i] = true;
            }
        }
        if (lines.empty())
            continue;
        PrintRoute route = resolve(routes.stationRoute(station.id), routes, mode);
        if (route.isNone())
            continue; // its lines stay taken: this station's slips print nowhere
        base::Json slip = withItems(order, std::move(lines));
        if (!station.name.isEmpty())
            slip["stationName"] = station.name.toStdString();
        jobs.append({std::move(route), std::move(slip), station.name});
    }
    // Lines of the stations passed over were never marked as taken, so going on would print them
    // on the main kitchen's slip.
    if (onlyStation)
        return jobs;

    base::Json rest = base::Json::array();
    for (size_t i = 0; i < items.size(); ++i)
        if (!taken[i])
            rest.push_back(items[i]);
    if (!rest.empty()) {
        PrintRoute route = resolve(routes.kitchen, routes, mode);
        if (!route.isNone())
            jobs.append({std::move(route), withItems(order, std::move(rest)), QString()});
    }
    return jobs;
}

} // namespace core
