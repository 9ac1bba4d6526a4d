#pragma once

// The shop's money settings on this device, as one object the composition root makes once and
// hands down by reference: the tax settings in force. The sale screen sets them whenever it
// applies the shop configuration, the tax settings screen when it saves them, and receipts and
// the configuration dialog read the same object, so a change shows everywhere at once. Starts
// as no tax, lump type "trade", VAT rate 10 at each start of the program. (The base currency is
// still ShopCurrency's.) UI thread only.

#include "core/tax/tax_settings.h"

namespace core {

class ShopFinance
{
public:
    ShopFinance() = default;
    ShopFinance(const ShopFinance &) = delete;
    ShopFinance &operator=(const ShopFinance &) = delete;

    const TaxSettings &tax() const { return _tax; }
    void setTax(TaxSettings settings) { _tax = std::move(settings); }

private:
    TaxSettings _tax;
};

} // namespace core
