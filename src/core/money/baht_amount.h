#pragma once

// An amount of baht to the satang: the baht part of a kip shop's figures (the baht split of a
// sale, the baht block of the dashboard, a credit's baht equivalent), which receipts and the
// dashboard show with up to two decimals. base::Money counts baht in whole units, as a baht
// shop's bills are kept; these figures keep their hundredths. Held as whole satang, so sums add
// exactly and refuse overflow as money does (base::MoneyOverflow); a figure worked out as a
// number is rounded once, half away from zero, where it is made. Value type; any thread.

#include "base/money.h"

#include <QString>

#include <compare>

namespace core {

class BahtAmount
{
public:
    BahtAmount() = default;

    static BahtAmount ofSatang(qint64 satang)
    {
        return BahtAmount(base::Money::ofUnits(satang, countedAs()));
    }
    // `baht` rounded half away from zero to the satang (on its decimal value: 2.675 is 2.68);
    // not a number gives zero, past what money holds throws base::MoneyOverflow.
    static BahtAmount fromDouble(double baht)
    {
        return BahtAmount(base::Money::fromDouble(base::roundHalfAway(baht, 2) * 100, countedAs()));
    }

    qint64 satang() const { return _satang.units(); }
    // The number stored maps carry, in baht.
    double toDouble() const { return base::roundHalfAway(double(_satang.units()) / 100, 2); }
    bool isZero() const { return _satang.isZero(); }
    bool isPositive() const { return _satang.isPositive(); }
    bool isNegative() const { return _satang.isNegative(); }

    BahtAmount operator-() const { return BahtAmount(-_satang); }
    BahtAmount operator+(const BahtAmount &other) const
    {
        return BahtAmount(_satang + other._satang);
    }
    BahtAmount operator-(const BahtAmount &other) const
    {
        return BahtAmount(_satang - other._satang);
    }
    BahtAmount &operator+=(const BahtAmount &other) { return *this = *this + other; }
    BahtAmount &operator-=(const BahtAmount &other) { return *this = *this - other; }
    friend bool operator==(const BahtAmount &a, const BahtAmount &b)
    {
        return a._satang == b._satang;
    }
    std::strong_ordering operator<=>(const BahtAmount &other) const
    {
        return _satang <=> other._satang;
    }

    // Grouped, up to two decimals, trailing zeros dropped ("12.5", "1,000", "0").
    QString format() const { return base::formatNumber(toDouble(), u"#,##0.##"); }

private:
    // The satang are counted as whole units of a currency of no decimals, so money's checked
    // arithmetic does the sums.
    static QString countedAs() { return QStringLiteral("LAK"); }

    explicit BahtAmount(base::Money satang)
        : _satang(std::move(satang))
    { }

    base::Money _satang;
};

} // namespace core
