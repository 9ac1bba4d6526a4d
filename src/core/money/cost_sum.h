#pragma once

// The cost of a bill's goods as the store and the server keep it: each line's cost a piece (a
// rate, core::UnitCost, which may hold a fraction below the unit) times its pieces, added
// unrounded. It is no money: the orders' cost column and the order sent to the server have
// always held this number, so it is kept to the last digit. Money is made where a figure is
// shown, from the lines, each line's cost rounded once (core::UnitCost::of). Value type.

#include "core/money/unit_cost.h"

namespace core {

class CostSum
{
public:
    constexpr CostSum() = default;

    // Adds `pieces` at `perPiece`.
    constexpr void add(UnitCost perPiece, double pieces) { _figure += perPiece.perUnit() * pieces; }

    // The number the cost column and the server carry.
    constexpr double figure() const { return _figure; }

private:
    double _figure = 0;
};

} // namespace core
