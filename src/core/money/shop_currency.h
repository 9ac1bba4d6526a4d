#pragma once

// The shop's base currency: every money field of the system is in it. Kip ("LAK") unless the
// shop chose baht ("THB"). The code in force lives in core::ShopFinance; these are the pure
// helpers of a code.

#include "base/money.h"

#include <QString>

#include <optional>

namespace core {

struct ShopCurrency
{
    static inline const QString kip = QStringLiteral("LAK");
    static inline const QString baht = QStringLiteral("THB");

    // "LAK" and "THB" as given; anything else, none included, is "LAK".
    static QString known(const std::optional<QString> &code)
    {
        return (code && (*code == kip || *code == baht)) ? *code : kip;
    }
};

// `figure` in `currency`, rounded once to its unit (half away from zero): where a figure worked
// out as a number (a price times a quantity, a stored amount) becomes money.
base::Money shopMoney(double figure, const QString &currency);

// "₭" for kip, else "ບາດ".
QString ccySign(const QString &currency);
// "ກີບ" for kip, else "ບາດ".
QString ccyWord(const QString &currency);

} // namespace core
