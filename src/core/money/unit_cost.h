#pragma once

// A cost or price per piece: a rate, not an amount. It may hold a fraction below the unit of
// its currency (a box of 24 bought for 1,812 baht is 75.5 baht a piece), so it is kept as the
// number it is; it becomes money only where it is multiplied by a quantity, rounded once
// there (half away from zero), as every sales figure makes a line's cost. Value type.

#include "base/money.h"
#include "core/money/stored_rate.h"

#include <QString>

namespace core {

class UnitCost : public StoredRate<UnitCost>
{
public:
    using StoredRate::StoredRate;

    // The number stored maps and the catalogue carry.
    constexpr double perUnit() const { return number(); }

    // `quantity` pieces at this cost, in `currency`, rounded once to its unit; past what money
    // holds it throws base::MoneyOverflow.
    base::Money of(double quantity, const QString &currency) const
    {
        return base::Money::fromDouble(number() * quantity, currency);
    }
};

} // namespace core
