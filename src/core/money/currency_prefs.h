#pragma once

// The device preferences of the shop's currencies, each declared once: the base currency the
// shop counts in ("base_currency", "LAK"), whether the counter takes foreign cash
// ("multi_currency", false) and the kip rate of each foreign currency ("rate_thb",
// "rate_usd", "rate_cny"; 0 when never set). The counter writes them whenever it applies the
// shop configuration. Any thread.

#include "base/pref_key.h"

#include <QString>

namespace core {

namespace currencyPrefs {
extern const base::PrefKey<QString> baseCurrency;
extern const base::PrefKey<bool> multiCurrency;
extern const base::PrefKey<double> rateThb;
extern const base::PrefKey<double> rateUsd;
extern const base::PrefKey<double> rateCny;
} // namespace currencyPrefs

} // namespace core
