/*
 * Ties each preference's stored name to one function that reads its JSON and one that writes it.
 */
#include "core/money/currency_prefs.h"

namespace core {

namespace currencyPrefs {

// Needs its own reader because the fallback is "LAK": whenever prefText yields no text, the shop
// counts in kip.
const base::PrefKey<QString> baseCurrency{QLatin1String("base_currency"),
        [](const std::optional<base::Json> &stored) { return base::prefText(stored).value_or(QStringLiteral("LAK")); },
        base::textJson};
const base::PrefKey<bool> multiCurrency{QLatin1String("multi_currency"), base::boolOr<false>, base::boolJson};
const base::PrefKey<double> rateThb{QLatin1String("rate_thb"), base::doubleOr0, base::doubleJson};
const base::PrefKey<double> rateUsd{QLatin1String("rate_usd"), base::doubleOr0, base::doubleJson};
const base::PrefKey<double> rateCny{QLatin1String("rate_cny"), base::doubleOr0, base::doubleJson};

} // namespace currencyPrefs

} // namespace core
