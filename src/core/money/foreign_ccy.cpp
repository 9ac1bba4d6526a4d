/*
 * Keeps one table of currencies, from which symbols and price texts are looked up by code.
 */
#include "core/money/foreign_ccy.h"

#include "base/money.h"
#include "core/money/currency_prefs.h"

namespace core {

const QList<ForeignCcy> &ForeignCcy::all()
{
    // Rows hold the address of a rate preference, not its value, so the table never goes stale
    // when a rate changes.
    static const QList<ForeignCcy> table = {
            {QStringLiteral("THB"), QString(), QStringLiteral("ບາດ"), &currencyPrefs::rateThb},
            {QStringLiteral("USD"), QStringLiteral("$"), QStringLiteral("ໂດລາ"),
                    &currencyPrefs::rateUsd},
            {QStringLiteral("CNY"), QStringLiteral("¥"), QStringLiteral("ຢວນ"),
                    &currencyPrefs::rateCny},
    };
    return table;
}

QString ccySymbol(const QString &code)
{
    for (const ForeignCcy &c : ForeignCcy::all())
        if (c.code == code)
            return c.symbol;
    return QStringLiteral("₭");
}

QString fmtForeign(const QString &code, UnitCost piece)
{
    // formatMoney: "#,##0.##" for a price with a fraction (or not a number), else "#,###".
    const QString text = base::formatMoney(piece.perUnit());
    const QString symbol = ccySymbol(code);
    // Among the rows only baht has an empty symbol, so 12.5 in "THB" goes on to the loop and gives
    // "12.5 ບາດ".
    if (!symbol.isEmpty())
        return symbol + text;
    for (const ForeignCcy &c : ForeignCcy::all())
        if (c.code == code)
            return text + u' ' + c.laoWord;
    return text;
}

} // namespace core
