#pragma once

// The shop's base currency: every money field of the system is in it. Kip ("LAK") unless the
// shop chose baht ("THB"). This is the one process-wide value of the records layer: the sale
// screen sets it whenever it applies the shop configuration, and every amount text reads it.
// Starts as "LAK" at each start of the program. UI thread only.

#include "base/money.h"

#include <QString>

#include <optional>

namespace core {

class ShopCurrency
{
public:
    static inline const QString kip = QStringLiteral("LAK");
    static inline const QString baht = QStringLiteral("THB");

    static const QString &code();
    // "LAK" and "THB" are stored as given; anything else, none included, stores "LAK".
    static void setCode(const std::optional<QString> &code);
    static bool isKip() { return code() == kip; }
};

// `amount` in the shop's base currency, rounded once to its unit (half away from zero): where a
// figure worked out as a number (a price times a quantity, a stored amount) becomes money.
base::Money shopMoney(double amount);

// "₭" for a kip shop, else "ບາດ".
QString ccySign();
// "ກີບ" for a kip shop, else "ບາດ".
QString ccyWord();

} // namespace core
