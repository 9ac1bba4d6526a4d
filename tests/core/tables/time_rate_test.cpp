/*
 * Checks what a stay costs under a time rate, how the rate is read, stored and put into words, and
 * how a charge becomes a cart line. A duration is first turned into whole minutes; the fee then
 * follows from blocks, first hour, minimum, grace and day cap. Reading clamps stored values, so a
 * rate from JSON has a block length and rounding step of at least 1.
 */
#include "core/tables/time_rate.h"
#include "support/money_values.h"

#include "core/money/shop_currency.h"
#include "core/tables/service_line.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace core;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

// roundTo stays at its default, so fees are rounded up to multiples of 500: 7 minutes at 25000 an
// hour come to 2916.67 and become 3000.
TimeRate rate(qint64 perHour, qint64 firstHour = 0, qint64 blockMin = 15, qint64 minMin = 0,
        qint64 graceMin = 0, qint64 dayCap = 0)
{
    TimeRate r;
    r.perHour = perHour;
    r.firstHour = firstHour;
    r.blockMin = blockMin;
    r.minMin = minMin;
    r.graceMin = graceMin;
    r.dayCap = dayCap;
    return r;
}

struct FeeCase
{
    const char *name;
    TimeRate rate;
    std::vector<std::pair<qint64, qint64>> minutesToFee;
};

} // namespace

// Started blocks are paid in full: 65 minutes at 60000 an hour are five blocks of 15, so 75000. A
// first-hour price covers the whole hour and blocks count after it, 61 minutes being 80000 +
// 15000. With no hourly price the first-hour price carries on, so 90 minutes cost 50000 + 25000.
TEST(TimeRate, Charge)
{
    // Grace only frees a stay that ends within it; 61 minutes still pay two full hours. A full day
    // costs the day cap, even where its hours add up to less, and the rest is charged on top
    // without new grace: 1441 minutes give 100000 + 10000.
    const FeeCase cases[] = {
            {"hourly", rate(60000),
                    {{1, 15000}, {15, 15000}, {16, 30000}, {20, 30000}, {65, 75000},
                            {150, 150000}}},
            {"firstHourAndMinimum", rate(60000, 80000, 15, 60),
                    {{1, 80000}, {20, 80000}, {60, 80000}, {61, 95000}, {65, 95000},
                            {150, 170000}}},
            {"firstHourAlone", rate(0, 50000), {{30, 50000}, {60, 50000}, {90, 75000}}},
            {"minuteBlocksRoundUp", rate(25000, 0, 1), {{1, 500}, {7, 3000}, {13, 5500}}},
            {"graceAndDayCap", rate(10000, 0, 60, 0, 10, 100000),
                    {{10, 0}, {11, 10000}, {61, 20000}, {600, 100000}, {1439, 100000},
                            {1440, 100000}, {1441, 110000}, {1500, 110000}, {2000, 200000}}},
            {"fullDayAtDayPrice", rate(1000, 0, 15, 0, 0, 100000),
                    {{1439, 24000}, {1440, 100000}}},
    };
    for (const FeeCase &c : cases) {
        for (const auto &[m, fee] : c.minutesToFee) {
            SCOPED_TRACE(testing::Message() << c.name << " " << m << " min");
            EXPECT_EQ(c.rate.charge(minutes(m)), fee);
        }
    }
}

// Part seconds are dropped before minutes are rounded up, so 60.9 seconds are 1 minute and 61
// seconds are 2. A negative span counts as 0 and costs nothing.
TEST(TimeRate, MinutesRoundStartedMinutesUp)
{
    EXPECT_EQ(TimeRate::minutesOf(milliseconds(60900)), 1);
    EXPECT_EQ(TimeRate::minutesOf(seconds(61)), 2);
    EXPECT_EQ(TimeRate::minutesOf(seconds(0)), 0);
    EXPECT_EQ(TimeRate::minutesOf(seconds(-90)), 0);
    EXPECT_EQ(rate(60000).charge(seconds(-90)), 0);
}

TEST(TimeRate, HugeValuesDoNotOverflow)
{
    const auto r = TimeRate::fromJson({{"perHour", 1e300}, {"firstHour", 1e300}});
    ASSERT_TRUE(r);
    EXPECT_GT(r->charge(minutes(100)), 0);
    EXPECT_GT(rate(60000).charge(minutes(qint64(1) << 40)), 0);
}

// From a full day on, minutes are left out: 1441 is one day, 1500 is one day and one hour.
TEST(TimeRate, DurationText)
{
    const std::pair<qint64, const char *> cases[] = {{0, "0 ນາທີ"}, {45, "45 ນາທີ"},
            {120, "2 ຊມ"}, {65, "1 ຊມ 05 ນາທີ"}, {1500, "1 ມື້ 1 ຊມ"}, {1441, "1 ມື້"}};
    for (const auto &[m, text] : cases)
        EXPECT_EQ(durationText(minutes(m)), QString::fromUtf8(text)) << m;
}

TEST(TimeRate, FromJsonDefaultsAndClamps)
{
    EXPECT_FALSE(TimeRate::fromJson({{"perHour", 0}}));
    EXPECT_FALSE(TimeRate::fromJson(base::Json::array({1, 2})));
    EXPECT_FALSE(TimeRate::fromJson({{"perHour", "20000"}}));

    // Raising 0 to 1 keeps the block length and the rounding step from being zero divisors.
    const auto low = TimeRate::fromJson({{"perHour", 100}, {"blockMin", 0}, {"roundTo", 0}});
    ASSERT_TRUE(low);
    EXPECT_EQ(low->blockMin, 1);
    EXPECT_EQ(low->roundTo, 1);

    // Values outside a range move to its nearest end, a text cap reads as 0, and a roundTo that is
    // no number gets the default of 500.
    const auto high = TimeRate::fromJson({{"perHour", 2.5}, {"blockMin", 500},
            {"graceMin", 5000}, {"minMin", -3}, {"dayCap", "x"}, {"roundTo", true}});
    ASSERT_TRUE(high);
    EXPECT_EQ(high->perHour, 3);
    EXPECT_EQ(high->blockMin, 240);
    EXPECT_EQ(high->graceMin, 1440);
    EXPECT_EQ(high->minMin, 0);
    EXPECT_EQ(high->dayCap, 0);
    EXPECT_EQ(high->roundTo, 500);
}

TEST(TimeRate, JsonKeysAndEquality)
{
    EXPECT_EQ(base::dumpJson(rate(60000).toJson()), R"({"perHour":60000,"blockMin":15})");
    TimeRate full = rate(60000, 80000, 5, 30, 10, 400000);
    full.roundTo = 1000;
    EXPECT_EQ(base::dumpJson(full.toJson()),
            R"({"perHour":60000,"firstHour":80000,"blockMin":5,"minMin":30,"graceMin":10,)"
            R"("dayCap":400000,"roundTo":1000})");
    EXPECT_EQ(TimeRate::fromJson(full.toJson()), full);

    EXPECT_EQ(rate(60000), rate(60000));
    EXPECT_NE(rate(60000), rate(60000, 80000));
    EXPECT_EQ(qHash(rate(60000)), qHash(rate(60000)));
    EXPECT_EQ(QSet<TimeRate>({rate(60000), rate(60000), rate(1000)}).size(), 2);
    EXPECT_NE(std::optional<TimeRate>(rate(60000)), std::nullopt);
}

TEST(TimeRate, Describe)
{
    TimeRate full = rate(60000, 80000, 15, 65, 10, 400000);
    EXPECT_EQ(full.describe("ກີບ"),
            QStringLiteral("60,000 ກີບ/ຊມ · ຊມ ທຳອິດ 80,000 · ປັດທຸກ 15 ນາທີ · "
                           "ຂັ້ນຕ່ຳ 1 ຊມ 05 ນາທີ · ຟຣີ 10 ນາທີທຳອິດ · ສູງສຸດ 400,000/ມື້"));
    EXPECT_EQ(full.shortText("ກີບ"),
            QStringLiteral("60,000 ກີບ/ຊມ · ຟຣີ 10 ນາທີ · ສູງສຸດ 400,000/ມື້"));
    // Without an hourly price the first-hour price stands in for it, and one-minute blocks are not
    // mentioned. A first hour that costs the same as the others is left out.
    EXPECT_EQ(rate(0, 50000, 1).describe("ບາດ"), QStringLiteral("50,000 ບາດ/ຊມ · ຊມ ທຳອິດ 50,000"));
    EXPECT_EQ(rate(50000, 50000, 1).describe("ກີບ"), QStringLiteral("50,000 ກີບ/ຊມ"));
}

TEST(ServiceLine, Lines)
{
    const CartItem one = serviceLine("table:VIP 3", "ຄ່າ VIP 3", shopMoney(50000, ShopCurrency::kip), "ໝາຍເຫດ");
    EXPECT_EQ(base::dumpJson(one.product.toJson()),
            base::dumpJson(Product("svc_table:VIP 3", "ຄ່າ VIP 3", testmoney::kip(50000), "Service", "").toJson()));
    EXPECT_EQ(one.product.priceCurrency, "LAK");
    EXPECT_EQ(one.product.toppingFor, "all");
    EXPECT_EQ(one.product.lowStockThreshold, 5);
    EXPECT_TRUE(one.product.isAvailable);
    EXPECT_FALSE(one.product.trackStock);
    EXPECT_EQ(one.size, "Normal");
    EXPECT_EQ(one.quantity, 1);
    EXPECT_EQ(one.totalPrice.toDouble(), 50000);
    EXPECT_EQ(one.note, QStringLiteral("ໝາຍເຫດ"));
    EXPECT_EQ(one.unitQty, 1);

    // The product carries the price of the whole line, 3 × 20000 = 60000, not of one ticket.
    const CartItem counted = serviceLineQty("ticket:adult", "ປີ້", shopMoney(20000, ShopCurrency::kip), 3);
    EXPECT_EQ(counted.quantity, 3);
    EXPECT_EQ(counted.totalPrice.toDouble(), 60000);
    EXPECT_EQ(counted.product.priceM.toDouble(), 60000);
}

TEST(ServiceLine, ChargeNameAndMoney)
{
    // A label in Lao script joins the word for charge directly, other labels get a space, and an
    // empty one leaves no trailing space.
    EXPECT_EQ(chargeName("VIP 3"), QStringLiteral("ຄ່າ VIP 3"));
    EXPECT_EQ(chargeName("5"), QStringLiteral("ຄ່າ 5"));
    EXPECT_EQ(chargeName(QStringLiteral("ໂຕະ 5")), QStringLiteral("ຄ່າໂຕະ 5"));
    EXPECT_EQ(chargeName(QString()), QStringLiteral("ຄ່າ"));
    EXPECT_EQ(svcMoney(300000), "300,000");
    EXPECT_EQ(svcMoney(0), "0");
}
