#pragma once

// Amounts for tests that read as the figures they stand for (kip(500000), baht(300)), and
// readable base::Money in GoogleTest failure messages ("9,005 LAK").

#include "base/money.h"

#include <ostream>

namespace base {

inline void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.format().toStdString() << ' ' << m.currency().toStdString();
}

} // namespace base

namespace testmoney {

// The shop's base currency in most tests.
inline const QString lak = QStringLiteral("LAK");

inline base::Money kip(qint64 units)
{
    return base::Money::ofUnits(units, QStringLiteral("LAK"));
}

inline base::Money baht(qint64 units)
{
    return base::Money::ofUnits(units, QStringLiteral("THB"));
}

// `amount` in `currency`, rounded to its unit as a stored number is read.
inline base::Money money(double amount, const char *currency)
{
    return base::Money::fromDouble(amount, QString::fromLatin1(currency));
}

} // namespace testmoney
