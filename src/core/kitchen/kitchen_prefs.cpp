/*
 * Ties each preference key to two functions, one that turns the stored JSON, which may be absent,
 * into a typed value with its default, and one that turns the value back into JSON.
 */
#include "core/kitchen/kitchen_prefs.h"

namespace core {

namespace kitchenPrefs {

const base::PrefKey<QString> stationsJson{QLatin1String("kitchen_stations"),
        [](const std::optional<base::Json> &stored) { return base::prefText(stored).value_or(QStringLiteral("[]")); },
        base::textJson};
const base::PrefKey<bool> sound{QLatin1String("kitchen_sound"), base::boolOr<true>, base::boolJson};
const base::PrefKey<bool> autoPrint{QLatin1String("kitchen_auto_print"), base::boolOr<false>, base::boolJson};
const base::PrefKey<QString> stationId{QLatin1String("kitchen_station_id"), base::textOrEmpty, base::textJson};

} // namespace kitchenPrefs

} // namespace core
