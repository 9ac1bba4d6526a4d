/*
 * Adds amounts into a map keyed by currency code and writes that map out as a JSON object. A code
 * met for the first time starts from zero in its own currency, so both sides of the addition share
 * one currency: THB 500 plus THB 20 gives 520.
 */
#include "core/money/money_map.h"

namespace core {

void addTo(MoneyMap &map, const base::Money &amount)
{
    const QString &code = amount.currency();
    map.insert(code, map.value(code, base::Money::ofUnits(0, code)) + amount);
}

base::Json moneyMapJson(const MoneyMap &map)
{
    base::Json out = base::Json::object();
    for (const auto &[code, amount] : map)
        out[base::toStd(code)] = base::jReal(amount.toDouble());
    return out;
}

} // namespace core
