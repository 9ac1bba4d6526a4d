/*
 * Tests how amounts are rounded, stored and shown. Tables of cases drive the pattern formatter and
 * Money::fromDouble, and plain tests cover grouping, percentages, conversion and overflow. An
 * amount in double form is rounded once, half away from zero, into whole units of its currency;
 * later sums work on those units, and the text shown comes from them. Results beyond the bound
 * must throw MoneyOverflow instead of turning into another amount.
 */
#include "base/money.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

struct FormatCase
{
    const char *name;
    double value;
    const char *pattern;
    const char *expected;
};

// An optional "#" decimal disappears when it is zero, while a "0" decimal stays: 7.0 gives "7.00"
// under "#,##0.00", but 1234.0 gives "1,234" under "#,##0.##". Rounding comes before grouping, so
// 999.995 carries to 1000.00 and shows as "1,000". A negative value that rounds to zero, such as
// -0.4, must lose its sign.
const FormatCase formatCases[] = {
        {"zeroWhole", 0.0, "#,###", "0"},
        {"grouped", 1234567.0, "#,###", "1,234,567"},
        {"wholeRoundsHalfUp", 2.5, "#,###", "3"},
        {"wholeRoundsHalfAwayNegative", -2.5, "#,###", "-3"},
        {"wholeRoundsDown", 1234.49, "#,###", "1,234"},
        {"negativeGrouped", -1234567.0, "#,##0", "-1,234,567"},
        {"minusZeroIsZero", -0.4, "#,###", "0"},
        {"decimalsDropped", 1234.0, "#,##0.##", "1,234"},
        {"oneDecimal", 1234.5, "#,##0.##", "1,234.5"},
        {"decimalHalfAway", 2.675, "#,##0.##", "2.68"},
        {"decimalHalfAwayNegative", -2.675, "#,##0.##", "-2.68"},
        {"smallFraction", 0.125, "#,##0.##", "0.13"},
        {"fixedDecimals", 7.0, "#,##0.00", "7.00"},
        {"fixedDecimalsRound", 9.0909, "#,##0.00", "9.09"},
        {"carryIntoWhole", 999.995, "#,##0.##", "1,000"},
        {"tinyValue", 1e-7, "#,##0.##", "0"},
        {"large", 400000000.0, "#,###", "400,000,000"},
        {"nanShowsZero", std::numeric_limits<double>::quiet_NaN(), "#,###", "0"},
};

class MoneyFormat : public testing::TestWithParam<FormatCase>
{};

TEST_P(MoneyFormat, Formats)
{
    const auto &c = GetParam();
    EXPECT_EQ(base::formatNumber(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected));
}

// The prefix makes these tests run as All/MoneyFormat, apart from the plain MoneyFormat tests
// below, so a filter for one set does not select the other. Case names become test names, so they
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, MoneyFormat, testing::ValuesIn(formatCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MoneyRound, HalvesAwayFromZero)
{
    EXPECT_EQ(base::roundHalfAway(0.5), 1.0);
    EXPECT_EQ(base::roundHalfAway(-0.5), -1.0);
    // The double nearest 1.005 lies slightly below it, so rounding its exact binary value would
    // give 1.0. The expected 1.01 follows the decimal digits as written.
    EXPECT_EQ(base::roundHalfAway(1.005, 2), 1.01);
    EXPECT_EQ(base::roundHalfAway(38.46, 0), 38.0);
    EXPECT_EQ(base::roundHalfAway(9.0909090909, 2), 9.09);
    EXPECT_EQ(base::roundHalfAway(12345678.5), 12345679.0);
}

TEST(MoneyFormat, MoneyPicksPatternByFraction)
{
    // A whole amount shows no decimals, and 12.5 shows only the one it needs, without padding to
    // "12.50".
    EXPECT_EQ(base::formatMoney(15000.0), QStringLiteral("15,000"));
    EXPECT_EQ(base::formatMoney(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(base::formatMoney(0.0), QStringLiteral("0"));
}

TEST(MoneyFormat, IntegersGroupExactly)
{
    // Past 2^53 a double would lose the last digits; whole numbers are grouped from their digits.
    EXPECT_EQ(base::formatInteger(qint64(0)), QStringLiteral("0"));
    EXPECT_EQ(base::formatInteger(qint64(999)), QStringLiteral("999"));
    EXPECT_EQ(base::formatInteger(qint64(-1000)), QStringLiteral("-1,000"));
    // The lowest qint64 has no positive counterpart, so its digits cannot be had by simply
    // negating it first.
    EXPECT_EQ(base::formatInteger(std::numeric_limits<qint64>::min()),
            QStringLiteral("-9,223,372,036,854,775,808"));
    // This value is above the qint64 range, so it must stay unsigned all the way to the text.
    EXPECT_EQ(base::formatInteger(std::numeric_limits<quint64>::max()),
            QStringLiteral("18,446,744,073,709,551,615"));
}

struct MadeCase
{
    const char *name;
    double amount;
    const char *currency;
    qint64 units;
    const char *shown;
};

const MadeCase madeCases[] = {
        {"kipWhole", 9005.0, "LAK", 9005, "9,005"},
        {"kipHalfUp", 1000.5, "LAK", 1001, "1,001"},
        {"kipHalfAwayNegative", -1000.5, "LAK", -1001, "-1,001"},
        {"kipBelowHalf", 9005.4, "LAK", 9005, "9,005"},
        {"bahtWhole", 12.6, "THB", 13, "13"},
        {"dollarCents", 2.675, "USD", 268, "2.68"},
        {"dollarSmall", 0.05, "USD", 5, "0.05"},
        {"notANumber", std::numeric_limits<double>::quiet_NaN(), "LAK", 0, "0"},
};

class MoneyMade : public testing::TestWithParam<MadeCase>
{};

TEST_P(MoneyMade, RoundsOnceToTheUnit)
{
    const MadeCase &c = GetParam();
    const base::Money m = base::Money::fromDouble(c.amount, QString::fromLatin1(c.currency));
    EXPECT_EQ(m.units(), c.units);
    EXPECT_EQ(m.format(), QString::fromUtf8(c.shown));
    // What is stored reads back as the same amount.
    EXPECT_EQ(base::Money::fromDouble(m.toDouble(), m.currency()), m);
}

INSTANTIATE_TEST_SUITE_P(Cases, MoneyMade, testing::ValuesIn(madeCases),
        [](const testing::TestParamInfo<MadeCase> &i) { return std::string(i.param.name); });

TEST(MoneyArithmetic, PercentAndRateRoundOnceWhereMade)
{
    const base::Money total = base::Money::ofUnits(10006, QStringLiteral("LAK"));
    const base::Money off = total.percent(10); // 1,000.6
    EXPECT_EQ(off.units(), 1001);
    // Only the discount is rounded. The rest is a whole-number subtraction, 10006 - 1001 = 9005,
    // so discount and remainder still add up to the total.
    EXPECT_EQ((total - off).units(), 9005);
    EXPECT_EQ((total - off).toDouble(), 9005.0);
    // 3 baht at 651.5 kip each: 1,954.5 kip, once.
    const base::Money baht = base::Money::ofUnits(3, QStringLiteral("THB"));
    // Rounding the rate first would give 3 x 652 = 1956, so the product has to be rounded, not its
    // factors.
    EXPECT_EQ(baht.converted(651.5, QStringLiteral("LAK")).units(), 1955);
    EXPECT_EQ(base::Money::ofUnits(-5, QStringLiteral("LAK")).atLeastZero().units(), 0);
    EXPECT_LT(off, total);
    // Zero takes the currency of what is added to it.
    EXPECT_EQ((base::Money() + baht).currency(), QStringLiteral("THB"));
}

// A product, sum or conversion past what money holds is refused with a typed error, never
// wrapped or rounded into another amount; at the bound itself it still works.
TEST(MoneyArithmetic, ResultsPastTheBoundAreRefused)
{
    const QString lak = QStringLiteral("LAK");
    const base::Money top = base::Money::ofUnits(base::Money::kMaxUnits, lak);
    const base::Money one = base::Money::ofUnits(1, lak);
    // Made outside any EXPECT_THROW, so ofUnits has to accept this extreme; the refusal is
    // expected from the arithmetic done on it.
    const base::Money huge = base::Money::ofUnits(std::numeric_limits<qint64>::max(), lak);
    struct Case
    {
        const char *what;
        // Each case is a callable so that its arithmetic runs inside EXPECT_THROW and not while
        // the table is being built. The lambdas capture the locals above by reference, which
        // outlive the table.
        std::function<base::Money()> make;
    };
    // Some of these would look harmless if computed carelessly: 2^32 x 2^32 is 2^64, which wraps
    // to 0 in 64 bits.
    const Case refused[] = {
            {"sum past the bound", [&] { return top + one; }},
            {"difference past the bound", [&] { return -top - one; }},
            {"sum that would wrap", [&] { return huge + huge; }},
            {"negation of the lowest", [&] { return -base::Money::ofUnits(std::numeric_limits<qint64>::min(), lak); }},
            {"product past the bound", [&] { return base::Money::ofUnits(1LL << 32, lak).times(double(1LL << 32)); }},
            {"percent past the bound", [&] { return top.percent(200); }},
            {"conversion past the bound", [&] { return top.converted(30000, QStringLiteral("USD")); }},
            {"amount past the bound", [&] { return base::Money::fromDouble(1e300, lak); }},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.make(), base::MoneyOverflow);
    }
    // Evaluated left to right, this steps down from the bound and back onto it, so no intermediate
    // result passes it.
    EXPECT_EQ((top - one + one).units(), base::Money::kMaxUnits);
    EXPECT_EQ((-top).units(), -base::Money::kMaxUnits);
    EXPECT_EQ(base::Money::ofUnits(3, lak).times(1e9).units(), 3000000000LL);
    // Infinity reads as zero, as NaN does in the table above, whereas the finite 1e300 is refused.
    EXPECT_EQ(base::Money::fromDouble(std::numeric_limits<double>::infinity(), lak).units(), 0);
}

} // namespace
