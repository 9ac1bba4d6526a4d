#pragma once

// The shop's money settings on this device, as one object the composition root makes once and
// hands down by reference: the base currency and the tax settings in force. The sale screen
// sets them whenever it applies the shop configuration, the tax settings screen saves the tax,
// and every amount text, receipt and the configuration dialog read the same object, so a change
// shows everywhere at once. Starts as kip ("LAK"), no tax, lump type "trade", VAT rate 10 at each
// start of the program. UI thread only.

#include "core/money/shop_currency.h"
#include "core/tax/tax_settings.h"

namespace core {

class ShopFinance
{
public:
    ShopFinance() = default;
    ShopFinance(const ShopFinance &) = delete;
    ShopFinance &operator=(const ShopFinance &) = delete;

    // The base currency: "LAK" or "THB".
    const QString &code() const { return _code; }
    bool isKip() const { return _code == ShopCurrency::kip; }
    // "LAK" and "THB" are stored as given; anything else, none included, stores "LAK".
    void setCode(const std::optional<QString> &code) { _code = ShopCurrency::known(code); }
    // `figure`, worked out as a number, in the base currency, rounded once to its unit.
    base::Money money(double figure) const { return shopMoney(figure, _code); }
    // "₭" / "ບາດ" and "ກີບ" / "ບາດ" of the base currency.
    QString sign() const { return ccySign(_code); }
    QString word() const { return ccyWord(_code); }

    const TaxSettings &tax() const { return _tax; }
    void setTax(TaxSettings settings) { _tax = std::move(settings); }

private:
    QString _code = ShopCurrency::kip;
    TaxSettings _tax;
};

} // namespace core
