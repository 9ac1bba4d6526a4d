/*
 * Carries the base currency from the configuration into the finance object and from there into the
 * device preference. A configuration that is no object, or whose field is absent or null, leaves
 * the code empty, which `setCode` turns into "LAK".
 */
#include "core/money/shop_config_currency.h"

#include "base/prefs.h"
#include "core/common/field_reader.h"
#include "core/money/currency_prefs.h"
#include "core/money/shop_finance.h"

#include <optional>

namespace core {

void applyShopCurrency(const base::Json &config, base::Prefs &prefs, ShopFinance &finance)
{
    std::optional<QString> code;
    if (config.is_object()) {
        auto it = config.find("baseCurrency");
        if (it != config.end() && !it->is_null())
            code = FieldReader::textOf(*it);
    }
    finance.setCode(code);
    // Written from `finance.code()` after `setCode`, not from the raw field: a configured "USD" is
    // stored as "LAK".
    currencyPrefs::baseCurrency.write(prefs, finance.code());
}

} // namespace core
