/*
 * Makes money of a worked-out figure and picks the Lao sign or word for a code. Only "LAK" is
 * tested for, so every other code gets the baht text.
 */
#include "core/money/shop_currency.h"

namespace core {

base::Money shopMoney(double figure, const QString &currency)
{
    return base::Money::fromDouble(figure, currency);
}

QString ccySign(const QString &currency)
{
    return currency == ShopCurrency::kip ? QStringLiteral("₭") : QStringLiteral("ບາດ");
}

QString ccyWord(const QString &currency)
{
    return currency == ShopCurrency::kip ? QStringLiteral("ກີບ") : QStringLiteral("ບາດ");
}

} // namespace core
