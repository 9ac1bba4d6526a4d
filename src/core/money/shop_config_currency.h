#pragma once

// The step of applying the shop configuration that the whole program depends on: the base
// currency. It runs whenever config/main arrives or changes, sets the shop's ShopFinance code
// from `baseCurrency` (absent or unknown: kip) and keeps the device preference
// `base_currency` equal to it, so the next start shows amounts in the right currency before the
// configuration has loaded. UI thread only.

#include "base/json.h"

namespace base {
class Prefs;
}

namespace core {

class ShopFinance;

void applyShopCurrency(const base::Json &config, base::Prefs &prefs, ShopFinance &finance);

} // namespace core
