#pragma once

// A rate kept as the number it is: a cost or price per piece, a discount's percent points or
// amount per unit. It may hold a fraction below the unit of any currency (75.5 baht a piece,
// 12.5 %), so it is no money: it stays the number a stored map carries, and an edit writes back
// what it read; money is made of it where it is applied. Value type.
//
// Each kind of rate derives StoredRate of itself (`class UnitCost : public StoredRate<UnitCost>`),
// names its number as its callers read it and adds what only it does. The kinds are distinct
// types: none converts into another, or compares with another, so a discount rate is never
// passed as a cost.

namespace core {

template <class Kind>
class StoredRate
{
public:
    constexpr StoredRate() = default;
    explicit constexpr StoredRate(double number)
        : _number(number)
    { }

    constexpr bool isPositive() const { return _number > 0; }

    friend constexpr bool operator==(StoredRate a, StoredRate b) { return a._number == b._number; }

protected:
    // The number itself, which each kind hands out under its own name.
    constexpr double number() const { return _number; }

private:
    double _number = 0;
};

} // namespace core
