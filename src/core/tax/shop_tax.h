#pragma once

// The tax settings in force for the shop on this device. The sale screen sets them whenever
// it applies the shop configuration; receipts read them. Starts as no tax, lump type
// "trade", VAT rate 10. UI thread only.

#include "core/tax/tax_settings.h"

namespace core {

class ShopTax
{
public:
    static const TaxSettings &current();
    static void setCurrent(TaxSettings settings);
};

} // namespace core
