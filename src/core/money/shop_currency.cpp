#include "core/money/shop_currency.h"

namespace core {

namespace {

QString &currentCode()
{
    static QString code = ShopCurrency::kip;
    return code;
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

QString ccySign()
{
    return ShopCurrency::isKip() ? QStringLiteral("₭") : QStringLiteral("ບາດ");
}

QString ccyWord()
{
    return ShopCurrency::isKip() ? QStringLiteral("ກີບ") : QStringLiteral("ບາດ");
}

} // namespace core
