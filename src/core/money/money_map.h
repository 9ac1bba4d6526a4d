#pragma once

// Amounts by currency code, each a base::Money in its own currency (a shift's foreign cash:
// "THB" -> 500 baht, "USD" -> 20.50 dollars), kept in the order the codes were first met.
// Stored maps hold each amount as its plain number. Value type; any thread.

#include "base/json.h"
#include "base/money.h"
#include "core/common/ordered_map.h"

namespace core {

using MoneyMap = OrderedMap<base::Money>;

// `amount` added to the entry of its currency (an absent entry starts at zero).
void addTo(MoneyMap &map, const base::Money &amount);

// {"THB": 500, "USD": 20.5}: the codes in the map's order, each amount as its number.
base::Json moneyMapJson(const MoneyMap &map);

} // namespace core
