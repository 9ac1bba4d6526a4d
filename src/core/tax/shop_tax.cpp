#include "core/tax/shop_tax.h"

namespace core {

namespace {

TaxSettings &currentSettings()
{
    static TaxSettings settings;
    return settings;
}

} // namespace

const TaxSettings &ShopTax::current()
{
    return currentSettings();
}

void ShopTax::setCurrent(TaxSettings settings)
{
    currentSettings() = std::move(settings);
}

} // namespace core
