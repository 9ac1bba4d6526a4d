/*
 * Checks what a promotion takes off a bill, when it runs, and how it is read from stored JSON. The
 * engine gets promotions, cart lines, a subtotal and a clock, and answers with a money discount
 * and a count of free units. It adds up the parts of every promotion that applies, rounds that sum
 * once and caps it at the subtotal. The reader is lenient with dates, weekday entries and the
 * switch, but throws on figures of the wrong type. All times are local and fixed, so the results
 * do not depend on the day the tests run.
 */
#include "core/checkout/promotion.h"

#include "base/clock.h"
#include "core/checkout/promotion_engine.h"
#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDateTime>

using namespace core;

namespace {

// Wednesday 4 March 2026, local (Asia/Vientiane) time.
qint64 localMs(int y, int m, int d, int h = 10, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms)).toMSecsSinceEpoch();
}

// The promotion covers 2026, which contains the engine test's clock, and has no minimum or
// weekdays. A case therefore fails for the rule it names and not because the promotion is not
// running. An empty target means the whole bill.
Promotion promo(const QString &type, double value, const QString &target = {})
{
    Promotion p;
    p.type = type;
    p.discountValue = DiscountRate(value);
    p.targetProductId = target;
    p.startDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    p.endDate = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    return p;
}

// The unit price is derived from the total, so qty must not be zero. The exact total is passed as
// well, because a price such as 1,005 / 2 has no whole value in kip.
CartItem promoLine(const char *productId, qint64 qty, double total)
{
    return CartItem(Product(productId, productId, testmoney::money(total / double(qty), "LAK"), "Drink", ""), "M", "", {},
            qty, base::Money::fromDouble(total, ShopCurrency::kip));
}

} // namespace

TEST(PromotionEngine, DiscountsAndFreeUnits)
{
    base::ManualClock clock(localMs(2026, 3, 4));
    struct Case
    {
        const char *name;
        QList<Promotion> promotions;
        QList<CartItem> lines;
        double subtotal;
        // This already includes the worth of the free units counted in the next field; the two are
        // not added together.
        double discount;
        qint64 free;
    };
    Promotion minimum = promo(Promotion::amount, 5000);
    minimum.minOrderAmount = testmoney::kip(100000);
    // A minimum stored with a fraction is read as the money it shows, rounded once.
    const auto storedMinimum = [&clock](double figure) {
        base::Json doc = promo(Promotion::amount, 5000).toJson();
        doc["minOrderAmount"] = figure;
        return Promotion::fromJson(doc, testmoney::lak, clock);
    };
    // Three units of x at 10,000 and one of y. Discounts on x can be told from discounts on the
    // bill because 10% gives 3,000 for one and 4,000 for the other.
    const QList<CartItem> threeX = {promoLine("x", 3, 30000), promoLine("y", 1, 10000)};
    // An amount with a target counts per unit, 3 x 5,000 = 15,000, and without one it counts once.
    // Buy one get one frees half the units rounded down: 5 units give 2, worth 50,000 / 5 each, so
    // 20,000. 150% of 20,000 would be 30,000 and is capped. In the rounding cases, three parts of
    // 100.5 rounded singly would give 303 instead of 302. Freeing a unit of 1,005 / 2 at a rounded
    // price of 503 would give 1,006 over two lines instead of 1,005. 3 x 2.5 is 7.5, so 8.
    const Case cases[] = {
            {"AmountPerTargetUnit", {promo(Promotion::amount, 5000, "x")}, threeX, 40000, 15000,
                    0},
            {"AmountOncePerBill", {promo(Promotion::amount, 5000)}, threeX, 40000, 5000, 0},
            {"PercentAndAmountAddUp",
                    {promo(Promotion::percent, 10), promo(Promotion::amount, 2000)},
                    {promoLine("y", 1, 50000)}, 50000, 7000, 0},
            {"PercentOnTargetLine", {promo(Promotion::percent, 10, "x")}, threeX, 40000, 3000, 0},
            {"BuyOneGetOne", {promo(Promotion::buyOneGetOne, 0, "x")}, {promoLine("x", 5, 50000)},
                    50000, 20000, 2},
            {"BuyOneGetOneSingleUnit", {promo(Promotion::buyOneGetOne, 0, "x")},
                    {promoLine("x", 1, 10000)}, 10000, 0, 0},
            {"BuyOneGetOneWithoutTarget", {promo(Promotion::buyOneGetOne, 0)},
                    {promoLine("x", 4, 40000)}, 40000, 0, 0},
            {"BelowMinimumSkipped", {minimum}, {promoLine("y", 1, 99999)}, 99999, 0, 0},
            {"AtMinimumApplies", {minimum}, {promoLine("y", 1, 100000)}, 100000, 5000, 0},
            {"CappedAtSubtotal", {promo(Promotion::percent, 150)}, {promoLine("y", 1, 20000)}, 20000,
                    20000, 0},
            {"UnknownTypeAddsNothing", {promo(QStringLiteral("bogus"), 9000)},
                    {promoLine("y", 1, 20000)}, 20000, 0, 0},
            {"NoLines", {promo(Promotion::amount, 5000)}, {}, 0, 0, 0},
            // 10% of three lines of 1,005 is 301.5 in all: the sum is rounded, not each part.
            // 10% of three lines of 1,005 is 301.5 in all: the sum is rounded, not each part.
            {"PartsRoundedOnceAsASum", {promo(Promotion::percent, 10, "x")},
                    {promoLine("x", 1, 1005), promoLine("x", 1, 1005), promoLine("x", 1, 1005)}, 3015, 302, 0},
            // Two promotions' parts of 100.5 add up to 201 before the sum is rounded.
            {"PromotionsAddUpBeforeTheSumIsRounded", {promo(Promotion::percent, 10), promo(Promotion::percent, 10)},
                    {promoLine("y", 1, 1005)}, 1005, 201, 0},
            // Free units on two lines: 1,005 / 2 = 502.5 twice is 1,005.
            {"FreeUnitsOfLinesAddUpBeforeTheSumIsRounded", {promo(Promotion::buyOneGetOne, 0, "x")},
                    {promoLine("x", 2, 1005), promoLine("x", 2, 1005)}, 2010, 1005, 2},
            {"AmountPerUnitWithAFraction", {promo(Promotion::amount, 2.5, "x")},
                    {promoLine("x", 2, 2000), promoLine("x", 1, 1000)}, 3000, 8, 0},
            {"StoredMinimumRoundsUpAndIsMissedByAKip", {storedMinimum(99999.5)},
                    {promoLine("y", 1, 99999)}, 99999, 0, 0},
            {"StoredMinimumMetToTheKip", {storedMinimum(99999.5)}, {promoLine("y", 1, 100000)},
                    100000, 5000, 0},
            {"StoredMinimumRoundsDownAndIsMet", {storedMinimum(100000.4)},
                    {promoLine("y", 1, 100000)}, 100000, 5000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const base::Money subtotal = testmoney::money(c.subtotal, "LAK");
        // Both calls get the same arguments, since the discount and the free count come from
        // separate functions and must agree on which promotions apply.
        EXPECT_EQ(PromotionEngine::calculateDiscount(c.promotions, c.lines, subtotal, clock),
                testmoney::money(c.discount, "LAK"));
        EXPECT_EQ(PromotionEngine::calculateFreeItems(c.promotions, c.lines, subtotal, clock),
                c.free);
    }
}

TEST(Promotion, RunsOnWholeDaysAndWeekdays)
{
    // The start and end are given times in the middle of the day, so that the checks below would
    // fail if the bounds were compared as moments and not as whole days.
    Promotion p = promo(Promotion::amount, 1000);
    p.startDate = QDateTime(QDate(2026, 3, 4), QTime(15, 0));
    p.endDate = QDateTime(QDate(2026, 3, 8), QTime(9, 0));
    auto at = [](int d, int h, int m = 0, int s = 0, int ms = 0) {
        return QDateTime::fromMSecsSinceEpoch(localMs(2026, 3, d, h, m, s, ms));
    };
    EXPECT_TRUE(p.runsAt(at(4, 0))); // start day from midnight, not from 15:00
    EXPECT_FALSE(p.runsAt(at(3, 23, 59, 59, 999)));
    EXPECT_TRUE(p.runsAt(at(8, 23, 59, 59, 999))); // end day until its last millisecond
    EXPECT_FALSE(p.runsAt(at(9, 0)));

    p.activeDays = {6, 7}; // 7 and 8 March 2026 are Saturday and Sunday
    // The sixth is a Friday inside the date range, so the weekday list alone stops it. An empty
    // list, as in the checks above, sets no limit on weekdays.
    EXPECT_FALSE(p.runsAt(at(6, 12)));
    EXPECT_TRUE(p.runsAt(at(7, 12)));
    EXPECT_TRUE(p.runsAt(at(8, 12)));

    // Noon on the seventh passed just above, so the switch is the one thing that changed.
    p.isActive = false;
    EXPECT_FALSE(p.runsAt(at(7, 12)));
}

TEST(Promotion, ReadsStoredMaps)
{
    base::ManualClock clock(localMs(2026, 3, 4, 10));
    const QDateTime now = clock.nowLocal();
    // The map mixes the forms a stored value may take. The number 42 becomes text, 2.7 is cut to
    // 2, and the text "3" and the null are dropped from the days. One date is a day without a time
    // and reads as local midnight, the other is a count of milliseconds.
    base::Json stored = {{"id", "p1"}, {"name", "Happy hour"}, {"type", "discount_amount"},
            {"discountValue", 2000}, {"minOrderAmount", 0}, {"targetProductId", 42},
            {"activeDays", {1, 2.7, "3", nullptr, 5}}, {"startDate", "2026-03-01"},
            {"endDate", localMs(2026, 3, 31, 8)}, {"isActive", "false"}};
    const Promotion p = Promotion::fromJson(stored, testmoney::lak, clock);
    EXPECT_EQ(p.targetProductId, "42");
    EXPECT_EQ(p.activeDays, (QList<int>{1, 2, 5}));
    EXPECT_EQ(p.startDate, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(p.endDate, QDateTime(QDate(2026, 3, 31), QTime(8, 0)));
    EXPECT_TRUE(p.isActive) << "only the boolean false turns a promotion off";

    const base::Json out = p.toJson();
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    // The order of the keys is part of the written form, so they are compared as a sequence and
    // not as a set.
    EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "name", "type", "discountValue", "minOrderAmount",
                    "targetProductId", "activeDays", "startDate", "endDate", "isActive"}));
    EXPECT_EQ(out["startDate"], "2026-03-01T00:00:00.000");
    // Once written by toJson, a promotion reads and writes back unchanged. The loose forms above
    // are settled by the first reading.
    EXPECT_EQ(Promotion::fromJson(out, testmoney::lak, clock).toJson(), out);

    // No dates, or dates that do not parse: from now for 365 days, at every reading.
    const Promotion undated = Promotion::fromJson(
            {{"startDate", "someday"}, {"endDate", true}, {"isActive", false}}, testmoney::lak, clock);
    EXPECT_EQ(undated.startDate, now);
    EXPECT_EQ(undated.endDate, now.addDays(365));
    EXPECT_FALSE(undated.isActive);
    EXPECT_EQ(undated.type, Promotion::percent);
    // A time may also come wrapped in an object with its milliseconds under "__ts".
    const Promotion facadeTime = Promotion::fromJson(
            {{"startDate", {{"__ts", localMs(2026, 2, 1, 9)}}}}, testmoney::lak, clock);
    EXPECT_EQ(facadeTime.startDate.date(), QDate(2026, 2, 1));

    // Figures and the weekday list get no fallback. A text is refused even when it holds a number,
    // and so is a single day that is not in a list; a wrong guess here would change what the
    // customer pays.
    EXPECT_THROW(Promotion::fromJson({{"discountValue", "5000"}}, testmoney::lak, clock), base::DecodeError);
    EXPECT_THROW(Promotion::fromJson({{"minOrderAmount", true}}, testmoney::lak, clock), base::DecodeError);
    EXPECT_THROW(Promotion::fromJson({{"activeDays", 6}}, testmoney::lak, clock), base::DecodeError);
}
