/*
 * Rounds and formats numbers on their decimal digits, and keeps money as whole counts of units.
 * toDecimal splits a double into digits, roundDecimal rounds them, and roundHalfAway and
 * formatNumber build a number or a text from the result. Money takes that path where floating
 * point is involved; its sums, differences and format() stay in integers. decimals() sets the
 * scale for every conversion between units and amounts, and arithmetic results past kMaxUnits end
 * in MoneyOverflow.
 */
#include "base/money.h"

#include "base/log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace base {

namespace {

// The shortest decimal text that reads back as `v` (e.g. 2.675 -> "2.675"), split into
// digits and a decimal exponent: value = 0.d1d2d3... x 10^exp10.
struct Decimal
{
    bool negative = false;
    std::string digits; // no leading zeros; empty means zero
    int pointPos = 0;   // digits before the decimal point (may be <= 0 or > size)
};

// Reads the digits from the scientific form: 2.675 is written 2.675e+00 and gives digits 2675 with
// pointPos 1, while 0.05 is 5e-02 and gives digit 5 with pointPos -1. The value must be finite, as
// both callers ensure, because the text of an infinity has no exponent to read.
Decimal toDecimal(double v)
{
    Decimal d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, res.ptr);
    if (!s.empty() && s[0] == '-') {
        d.negative = true;
        s.erase(0, 1);
    }
    const auto e = s.find('e');
    const std::string mant = s.substr(0, e);
    const int exp = std::stoi(s.substr(e + 1));
    for (char c : mant)
        if (c != '.')
            d.digits.push_back(c);
    // Scientific form has one digit before the point, hence the one added to the exponent.
    d.pointPos = exp + 1;
    // Strip leading zeros (only "0" itself has them).
    while (!d.digits.empty() && d.digits.front() == '0') {
        d.digits.erase(0, 1);
        d.pointPos -= 1;
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.pointPos = 0;
    return d;
}

// Rounds to `decimals` places, half away from zero; returns whole part and fraction digits
// (exactly `decimals` of them).
void roundDecimal(const Decimal &d, int decimals, std::string &whole, std::string &frac)
{
    // Digit string aligned so that index pointPos is the first fractional digit.
    std::string all;
    int point = d.pointPos;
    // A value below one gets zeros in front, so that there is always a whole digit: 0.05 becomes
    // 005 with the point after the first 0.
    if (point <= 0) {
        all = std::string(size_t(-point) + 1, '0') + d.digits;
        point = 1;
    } else {
        all = d.digits;
        if (int(all.size()) < point)
            all.append(size_t(point - int(all.size())), '0');
    }
    // The digit at index keep is the first one dropped, and it alone decides the rounding. The
    // zeros appended below make sure it exists.
    const int keep = point + decimals;
    if (int(all.size()) < keep + 1)
        all.append(size_t(keep + 1 - int(all.size())), '0');
    const bool roundUp = all[size_t(keep)] >= '5';
    std::string kept = all.substr(0, size_t(keep));
    if (roundUp) {
        // Carries leftwards through nines. 9.99 to one place keeps 99, which turns to 00; the 1
        // put in front and the moved point give 10.0.
        int i = int(kept.size()) - 1;
        while (i >= 0) {
            if (kept[size_t(i)] == '9') {
                kept[size_t(i)] = '0';
                --i;
            } else {
                kept[size_t(i)] += 1;
                break;
            }
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            point += 1;
        }
    }
    whole = kept.substr(0, size_t(point));
    frac = kept.substr(size_t(point));
    const auto nz = whole.find_first_not_of('0');
    // The whole part comes back empty for a result below one; callers put the 0 back.
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
}

// Digits with a "," before each group of three from the right.
void appendGrouped(QString &out, const std::string &whole, bool grouped)
{
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1234 that is
        // before the 2, with three left.
        if (grouped && i > 0 && (whole.size() - i) % 3 == 0)
            out += u',';
        out += QChar(whole[i]);
    }
}

} // namespace

// Going through the decimal text makes 2.675 round to 2.68; the stored binary value lies slightly
// below 2.675 and would round to 2.67.
double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // A count outside 0 to 9 is brought to the nearer end, not refused.
    decimals = std::clamp(decimals, 0, 9);
    std::string whole, frac;
    const Decimal d = toDecimal(value);
    roundDecimal(d, decimals, whole, frac);
    std::string text = (whole.empty() ? std::string("0") : whole);
    if (!frac.empty())
        text += "." + frac;
    double out = std::stod(text);
    return d.negative ? -out : out;
}

QString formatNumber(double value, QStringView pattern)
{
    if (!std::isfinite(value))
        value = 0;
    const qsizetype dot = pattern.indexOf(u'.');
    const QStringView intPart = dot < 0 ? pattern : pattern.left(dot);
    const QStringView fracPart = dot < 0 ? QStringView() : pattern.mid(dot + 1);
    const bool grouped = intPart.contains(u',');
    int minInt = int(intPart.count(u'0'));
    const int minFrac = int(fracPart.count(u'0'));
    // Each character after the point allows one decimal place, whether 0 or #.
    const int maxFrac = int(fracPart.size());

    const Decimal d = toDecimal(value);
    std::string whole, frac;
    roundDecimal(d, maxFrac, whole, frac);
    // Drops optional zeros only: 12.5 under "#,##0.##" is rounded to 12.50 and shown as 12.5,
    // while "#,##0.00" keeps both places.
    while (int(frac.size()) > minFrac && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    if (minInt == 0)
        minInt = 1; // "#,###" shows zero as "0"
    // Padding comes before grouping, so added zeros are grouped like other digits.
    if (int(whole.size()) < minInt)
        whole.insert(0, size_t(minInt - int(whole.size())), '0');

    QString out;
    // Judged after rounding, so -0.004 at two places shows as 0 and not -0.
    const bool isZero = whole.find_first_not_of('0') == std::string::npos
            && frac.find_first_not_of('0') == std::string::npos;
    if (d.negative && !isZero)
        out += u'-';
    appendGrouped(out, whole, grouped);
    if (!frac.empty()) {
        out += u'.';
        out += QString::fromLatin1(frac.data(), qsizetype(frac.size()));
    }
    return out;
}

// Uses the integer's own digits; a double, as formatNumber takes, cannot hold every count past
// 2^53.
QString formatInteger(quint64 value)
{
    QString out;
    appendGrouped(out, std::to_string(value), true);
    return out;
}

QString formatInteger(qint64 value)
{
    // The magnitude as unsigned, so the most negative value does not overflow.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    QString out;
    if (value < 0)
        out += u'-';
    appendGrouped(out, std::to_string(magnitude), true);
    return out;
}

QString formatMoney(double value)
{
    if (!std::isfinite(value) || value != std::trunc(value))
        return formatNumber(value, u"#,##0.##");
    return formatNumber(value, u"#,###");
}

namespace {

qint64 scaleOf(int decimals)
{
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return scale;
}

qint64 checkedUnits(qint64 units)
{
    // The limit is the same on both sides of zero.
    if (units > Money::kMaxUnits || units < -Money::kMaxUnits)
        throw MoneyOverflow();
    return units;
}

// A count of units worked out in floating point, to the nearest whole one (halves away from
// zero on the decimal value the double stands for); past kMaxUnits it throws.
qint64 roundedUnits(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = roundHalfAway(value, 0);
    // Tested before the cast, because converting a double outside the qint64 range is undefined.
    if (!(std::fabs(rounded) <= double(Money::kMaxUnits)))
        throw MoneyOverflow();
    return qint64(rounded);
}

} // namespace

MoneyOverflow::MoneyOverflow() : Error(QStringLiteral("ຈຳນວນເງິນເກີນກຳນົດ"), QStringLiteral("money overflow")) {}

int Money::decimals(const QString &currency)
{
    // Codes are matched exactly, capitals included. Changing the places of a currency changes what
    // existing unit counts of it mean.
    return currency == u"USD" || currency == u"CNY" ? 2 : 0;
}

Money Money::ofUnits(qint64 units, const QString &currency)
{
    return {units, currency};
}

Money Money::fromDouble(double amount, const QString &currency)
{
    if (!std::isfinite(amount))
        return {0, currency};
    const int places = decimals(currency);
    // Rounded on the decimal value first, so 2.675 dollars are 268 cents, not 267.
    const double rounded = roundHalfAway(amount, places);
    // The product can land just beside a whole number, as 1.15 * 100 gives 114.99999999999999;
    // roundedUnits brings it to 115.
    return {roundedUnits(rounded * double(scaleOf(places))), currency};
}

double Money::toDouble() const
{
    const int places = decimals(_currency);
    if (places == 0)
        return double(_units);
    // Through the decimal text, so 1,234 cents read 12.34 exactly as typed.
    return roundHalfAway(double(_units) / double(scaleOf(places)), places);
}

Money Money::percent(double percent) const
{
    // Five per cent of 50 units is 250 / 100 = 2.5, kept as 3.
    return {roundedUnits(double(_units) * percent / 100.0), _currency};
}

Money Money::times(double factor) const
{
    return {roundedUnits(double(_units) * factor), _currency};
}

Money Money::converted(double rate, const QString &to) const
{
    // The rate applies to whole amounts, not units, as the two currencies may differ in scale:
    // 1,250 cents at 20,000 kip a dollar is 12.5 * 20,000 = 250,000 kip.
    return fromDouble(toDouble() * rate, to);
}

void Money::checkSame(const Money &other) const
{
    // Zero passes in any currency, so a total can start from a default Money, which is zero kip. A
    // mismatch is only logged, and the caller carries on with the bare counts.
    BASE_CHECK(_units == 0 || other._units == 0 || _currency == other._currency, return);
}

Money Money::operator-() const
{
    // Checked before negating, since the lowest qint64 has no positive counterpart.
    return {-checkedUnits(_units), _currency};
}

Money Money::operator+(const Money &other) const
{
    checkSame(other);
    qint64 sum = 0;
    // A wrapped sum could fall back inside the limit, so 64-bit overflow is caught before the
    // narrower check.
    if (__builtin_add_overflow(_units, other._units, &sum))
        throw MoneyOverflow();
    // A zero left side takes the other's currency: zero kip plus 500 cents is 500 cents in
    // dollars.
    return {checkedUnits(sum), _units == 0 ? other._currency : _currency};
}

Money Money::operator-(const Money &other) const
{
    checkSame(other);
    qint64 difference = 0;
    if (__builtin_sub_overflow(_units, other._units, &difference))
        throw MoneyOverflow();
    return {checkedUnits(difference), _units == 0 ? other._currency : _currency};
}

std::strong_ordering Money::operator<=>(const Money &other) const
{
    checkSame(other);
    return _units <=> other._units;
}

QString Money::format() const
{
    const int places = decimals(_currency);
    const quint64 magnitude = _units < 0 ? 0 - quint64(_units) : quint64(_units);
    const quint64 scale = quint64(scaleOf(places));
    QString out;
    if (_units < 0)
        out += u'-';
    appendGrouped(out, std::to_string(magnitude / scale), true);
    if (places > 0) {
        std::string frac = std::to_string(magnitude % scale);
        // Restores the zeros that to_string leaves out: 1,205 cents split into 12 and 5, shown as
        // 12.05.
        frac.insert(0, size_t(places) - frac.size(), '0');
        out += u'.';
        out += QString::fromLatin1(frac.data(), qsizetype(frac.size()));
    }
    return out;
}

} // namespace base
