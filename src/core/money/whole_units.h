#pragma once

// An amount counted in whole units of the shop's currency, held where that currency is not
// known yet: a preference read when the counter opens (the car-wash commission per bill), which
// becomes money at the sale in the currency then in force. Kip and baht, the currencies a shop
// keeps, count in whole units, so the money made is the figure held. A stored figure is rounded
// once, half away from zero (as base::Money rounds), where it is read; one no money can be
// (past base::Money::kMaxUnits) or not a number reads as none. Value type; any thread.

#include "base/money.h"

#include <QString>

namespace core {

class WholeUnits
{
public:
    constexpr WholeUnits() = default;

    static WholeUnits ofUnits(qint64 units) { return WholeUnits(units); }
    static WholeUnits fromDouble(double figure)
    {
        try {
            return WholeUnits(base::Money::fromDouble(figure, QStringLiteral("LAK")).units());
        } catch (const base::MoneyOverflow &) {
            return {};
        }
    }

    constexpr qint64 units() const { return _units; }
    constexpr bool isPositive() const { return _units > 0; }
    // The number a stored preference or map carries.
    double toDouble() const { return double(_units); }
    // These units as money of `currency`; past what money holds (a currency counted in
    // hundredths) it throws base::MoneyOverflow.
    base::Money in(const QString &currency) const
    {
        return base::Money::fromDouble(double(_units), currency);
    }

    friend constexpr bool operator==(WholeUnits a, WholeUnits b) { return a._units == b._units; }

private:
    explicit constexpr WholeUnits(qint64 units)
        : _units(units)
    { }

    qint64 _units = 0;
};

} // namespace core
