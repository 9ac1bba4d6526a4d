#pragma once

// A cost or price per piece: a rate, not an amount. It may hold a fraction below the unit of
// its currency (a box of 24 bought for 1,812 baht is 75.5 baht a piece), so it is kept as the
// number it is; it becomes money only where it is multiplied by a quantity, rounded once
// there (half away from zero), as every sales figure makes a line's cost. Value type.

#include "base/money.h"

#include <QString>

namespace core {

class UnitCost
{
public:
    constexpr UnitCost() = default;
    explicit constexpr UnitCost(double perUnit)
        : _perUnit(perUnit)
    { }

    // The number stored maps and the catalogue carry.
    constexpr double perUnit() const { return _perUnit; }
    constexpr bool isPositive() const { return _perUnit > 0; }

    // `quantity` pieces at this cost, in `currency`, rounded once to its unit; past what money
    // holds it throws base::MoneyOverflow.
    base::Money of(double quantity, const QString &currency) const
    {
        return base::Money::fromDouble(_perUnit * quantity, currency);
    }

    friend constexpr bool operator==(UnitCost a, UnitCost b) { return a._perUnit == b._perUnit; }

private:
    double _perUnit = 0;
};

} // namespace core
