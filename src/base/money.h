#pragma once

// Money and number text, in one place. Rounding is half away from zero on the decimal value
// the number stands for (2.675 rounds to 2.68), not the C library's ties-to-even on the
// binary value. Every screen, receipt and document formats amounts through here.

#include "base/error.h"

#include <QString>
#include <QStringView>

#include <compare>

namespace base {

// An amount past what money may hold (Money::kMaxUnits): a product, sum or conversion that
// would leave it is refused with this instead of wrapping or losing digits.
class MoneyOverflow : public Error
{
public:
    MoneyOverflow();
};

// An amount of money: a whole count of its currency's unit plus the currency. Kip and baht are
// counted in whole units, the dollar and the yuan in hundredths. A value made from a double
// (a percentage, a rate, a typed field) is rounded once, half away from zero, to the unit;
// after that it adds and compares exactly, so what a screen shows, what a check compares and
// what is stored are one number. Stored maps keep plain numbers: toDouble() gives the number
// JSON carries and fromDouble() reads it back. Value type; any thread.
class Money
{
public:
    // The largest amount in units that arithmetic gives: every amount up to it is a double
    // exactly, so what is stored and sent as a JSON number reads back the same. A result past
    // it, either side of zero, throws MoneyOverflow (times, percent, converted, fromDouble,
    // sums, differences, negation).
    static constexpr qint64 kMaxUnits = (qint64(1) << 53) - 1;

    // Zero kip.
    Money() = default;

    // `units` whole units of `currency`'s smallest counted unit (kip: 1 kip; dollar: 1 cent).
    static Money ofUnits(qint64 units, const QString &currency);
    // `amount` in `currency`, rounded half away from zero to the unit; not a number and the
    // infinities give zero, a finite amount past kMaxUnits throws MoneyOverflow.
    static Money fromDouble(double amount, const QString &currency);
    // Decimal places of the unit: 0 for "LAK", "THB" and unknown codes, 2 for "USD", "CNY".
    static int decimals(const QString &currency);

    qint64 units() const { return _units; }
    const QString &currency() const { return _currency; }
    // The amount as the number stored maps and the server carry.
    double toDouble() const;

    bool isZero() const { return _units == 0; }
    bool isNegative() const { return _units < 0; }
    bool isPositive() const { return _units > 0; }
    Money abs() const { return _units < 0 ? -*this : *this; }
    // This amount, or zero when it is below zero.
    Money atLeastZero() const { return {_units < 0 ? 0 : _units, _currency}; }

    // `percent` per cent of this amount, rounded once.
    Money percent(double percent) const;
    // This amount times `factor`, rounded once (a quantity, a share).
    Money times(double factor) const;
    // This amount at `rate` units of `to` per unit of this currency, rounded once in `to`.
    Money converted(double rate, const QString &to) const;

    // Amounts of one currency; adding or comparing two currencies is a programmer's mistake
    // (logged, and the right-hand side is taken as if it were of this currency).
    Money operator-() const;
    Money operator+(const Money &other) const;
    Money operator-(const Money &other) const;
    Money &operator+=(const Money &other) { return *this = *this + other; }
    Money &operator-=(const Money &other) { return *this = *this - other; }
    friend bool operator==(const Money &a, const Money &b)
    {
        return a._units == b._units && (a._units == 0 || a._currency == b._currency);
    }
    std::strong_ordering operator<=>(const Money &other) const;

    // Grouped by thousands with the currency's decimals: "9,005", "-1,000", "12.50".
    QString format() const;

private:
    Money(qint64 units, QString currency)
        : _units(units)
        , _currency(std::move(currency))
    { }
    void checkSame(const Money &other) const;

    qint64 _units = 0;
    QString _currency = QStringLiteral("LAK");
};

// Rounds half away from zero to `decimals` places (0..9).
double roundHalfAway(double value, int decimals = 0);

// Formats with a decimal pattern of the forms "#,###", "#,##0", "#,##0.##", "#,##0.00",
// "0.0#": a "," in the whole part groups by thousands, "0"s set the minimum digits, "#"s
// after the point allow further decimals that are dropped when zero. "#,###" shows zero as
// "0". Not-a-number and infinities show as "0".
QString formatNumber(double value, QStringView pattern);

// The money pattern the screens use: "#,##0.##" when the amount has a fraction, else "#,###".
QString formatMoney(double value);

// A whole number grouped by thousands ("-1,234,567"), exact over the whole 64-bit range.
QString formatInteger(qint64 value);
QString formatInteger(quint64 value);

// Whole amount, grouped ("#,###").
inline QString formatWhole(double value) { return formatNumber(value, u"#,###"); }

} // namespace base
