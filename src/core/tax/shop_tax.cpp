/*
 * Keeps one TaxSettings inside the current service registry, so setCurrent replaces the very
 * object that current hands out by reference.
 */
#include "core/tax/shop_tax.h"

#include "base/service_registry.h"

namespace core {

namespace {

struct TaxPart
{
    TaxSettings settings;
};

TaxSettings &currentSettings()
{
    return base::ServiceRegistry::current().part<TaxPart>().settings;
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
