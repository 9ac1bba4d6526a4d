#include "core/money/shop_currency.h"

#include "base/service_registry.h"

namespace core {

namespace {

struct CurrencyPart
{
    QString code = ShopCurrency::kip;
};

QString &currentCode()
{
    return base::ServiceRegistry::current().part<CurrencyPart>().code;
}

} // namespace

const QString &ShopCurrency::code()
{
    return currentCode();
}

void ShopCurrency::setCode(const std::optional<QString> &code)
{
    currentCode() = (code && (*code == kip || *code == baht)) ? *code : kip;
}

base::Money shopMoney(double amount)
{
    return base::Money::fromDouble(amount, ShopCurrency::code());
}

QString ccySign()
{
    return ShopCurrency::isKip() ? QStringLiteral("₭") : QStringLiteral("ບາດ");
}

QString ccyWord()
{
    return ShopCurrency::isKip() ? QStringLiteral("ກີບ") : QStringLiteral("ບາດ");
}

} // namespace core
