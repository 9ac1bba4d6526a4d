#pragma once

// The kitchen's device preferences, each declared once: the shop's kitchen stations as the
// counter and the kitchen screen last received them ("kitchen_stations", the JSON list, "[]"
// when none arrived), and the kitchen screen's own switches: the new-order sound
// ("kitchen_sound", on), printing each new order ("kitchen_auto_print", off) and the one
// station it shows ("kitchen_station_id", empty for all). Any thread.

#include "base/pref_key.h"

#include <QString>

namespace core {

namespace kitchenPrefs {
extern const base::PrefKey<QString> stationsJson;
extern const base::PrefKey<bool> sound;
extern const base::PrefKey<bool> autoPrint;
extern const base::PrefKey<QString> stationId;
} // namespace kitchenPrefs

} // namespace core
