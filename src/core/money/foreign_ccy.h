#pragma once

// The foreign currencies a product can be priced in, and amount texts in them ("$12.5",
// "¥100", "1,234 ບາດ"). The rate preference of each row holds its exchange rate to kip; the
// payment dialog and the product editors read it. Stateless; any thread.

#include "base/pref_key.h"
#include "core/money/unit_cost.h"

#include <QList>
#include <QString>

namespace core {

struct ForeignCcy
{
    QString code;
    QString symbol; // empty for baht, which is written after the amount as a word
    QString laoWord;
    const base::PrefKey<double> *rate; // its kip rate (core/money/currency_prefs.h)

    // "THB", "USD", "CNY", in that order.
    static const QList<ForeignCcy> &all();
};

// The symbol of a currency in the table; "₭" for any other code, "LAK" included.
QString ccySymbol(const QString &code);

// A price of one piece in that currency, which may hold a fraction below the unit money counts
// (12.5 baht): the symbol then the price ("$25"), or for baht the price, a blank and "ບາດ".
// Grouped, with up to two decimals only when it has a fraction.
QString fmtForeign(const QString &code, UnitCost piece);

} // namespace core
