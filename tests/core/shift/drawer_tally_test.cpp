/*
 * Books sample orders and holds, given as JSON, into a DrawerTally and checks its running totals:
 * all sales, the sales money in the drawer in the shop's currency, foreign cash by currency, and
 * deposit cash. Orders go in through addOrderMap(); holds go through addHoldMap(), which asks a
 * caller's predicate whether an event belongs to the shift. Amounts are rounded to their
 * currency's unit as they are read and then added. A tally keeps adding over its life, so the
 * expected figures within a test build on the calls before them.
 */
#include "core/shift/drawer_tally.h"

#include "base/error.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using base::Json;
using core::DrawerTally;
using testmoney::baht;
using testmoney::kip;

namespace {

// One order and what it must add to an empty tally. For paidInBaht, a bill of 280,000 kip is paid
// with 500 baht worth 300,000: the drawer gains 500 baht and gives 20,000 kip change, so cashSales
// is 280,000 - 300,000 = -20,000.
struct TallyCase
{
    const char *name;
    const char *order; // an order map as JSON
    qint64 totalSales; // kip
    // Net change of the kip in the drawer, so it is negative when change in kip is given on
    // foreign notes.
    qint64 cashSales;
    qint64 thb; // the baht entry of foreignCash
};

// Sales that settle nothing and sales that settle a held bill.
const TallyCase tallyCases[] = {
        {"voided", R"({"status":"voided","paymentMethod":"Cash","finalAmount":100000})", 0, 0, 0},
        {"awaiting", R"({"status":"awaiting","paymentMethod":"Cash","finalAmount":100000})", 0, 0, 0},
        {"pending", R"({"status":"pending","paymentMethod":"Cash","finalAmount":100000})", 0, 0, 0},
        {"transfer", R"({"paymentMethod":"Transfer","finalAmount":50000})", 50000, 0, 0},
        {"qr", R"({"paymentMethod":"QR","finalAmount":50000})", 50000, 0, 0},
        {"kipCash", R"({"paymentMethod":"Cash","finalAmount":100000,"amountReceived":150000})",
                100000, 100000, 0},
        {"bahtChange",
                R"({"paymentMethod":"Cash","finalAmount":150000,"amountReceived":200000,
                    "changeCcy":"THB","changeForeign":20})",
                150000, 200000, -20},
        {"paidInBaht",
                R"({"paymentMethod":"Cash","finalAmount":280000,"paidCurrency":"THB",
                    "paidForeignAmount":500,"amountReceived":300000,"paidKipExtra":0})",
                280000, -20000, 500},
        {"paidInBahtChangeInBaht",
                R"({"paymentMethod":"Cash","finalAmount":280000,"paidCurrency":"THB",
                    "paidForeignAmount":500,"amountReceived":300000,"changeCcy":"THB",
                    "changeForeign":30})",
                280000, 0, 470},
        {"splitOver",
                R"({"paymentMethod":"Split","finalAmount":100000,
                    "splitPayments":{"Cash":50000,"Transfer":60000}})",
                100000, 40000, 0},
        {"splitExact",
                R"({"paymentMethod":"Split","finalAmount":100000,
                    "splitPayments":{"Cash":30000,"Transfer":70000}})",
                100000, 30000, 0},
        {"splitNotAMap", R"({"paymentMethod":"Split","finalAmount":100000,"splitPayments":5})",
                100000, 0, 0},
        {"creditPart", R"({"paymentMethod":"Credit","finalAmount":100000,"creditBalance":70000})",
                100000, 30000, 0},
        {"creditAll", R"({"paymentMethod":"Credit","finalAmount":100000,"creditBalance":100000})",
                100000, 0, 0},
        {"cashSettlesDeposit",
                R"({"paymentMethod":"Cash","finalAmount":100000,"amountReceived":70000,
                    "holdDeposit":30000})",
                100000, 70000, 0},
        {"splitSettlesDeposit",
                R"({"paymentMethod":"Split","finalAmount":100000,
                    "splitPayments":{"Cash":30000,"Transfer":70000},"holdDeposit":30000})",
                100000, 0, 0},
        {"creditSettlesDeposit",
                R"({"paymentMethod":"Credit","finalAmount":100000,"creditBalance":50000,
                    "holdDeposit":30000,"holdDepositMethod":"Transfer"})",
                100000, 20000, 0},
        // Cash on delivery: the courier collects the cash, with or without a deposit.
        {"codWithDeposit",
                R"({"paymentMethod":"Split","finalAmount":150000,"codDeposit":20000,"online":true,
                    "splitPayments":{"Transfer":20000,"Cash":130000}})",
                150000, 0, 0},
        {"cod", R"({"paymentMethod":"COD","finalAmount":150000,"online":true})", 150000, 0, 0},
        {"lowerCaseMethod", R"({"paymentMethod":"cash","finalAmount":100000})", 100000, 0, 0},
        // Amounts an older device stored with fractions, each rounded once as it is read.
        {"fractionsOfKipAndBaht",
                R"({"paymentMethod":"Cash","finalAmount":9005.4,"paidCurrency":"THB",
                    "paidForeignAmount":100.5,"amountReceived":10000.5,"paidKipExtra":0.4})",
                9005, 9005 - 10001, 101},
        {"splitFractions",
                R"({"paymentMethod":"Split","finalAmount":1000.5,
                    "splitPayments":{"Cash":500.4,"Transfer":500.4}})",
                1001, 500, 0},
};

class DrawerTallyOrders : public testing::TestWithParam<TallyCase>
{};

TEST_P(DrawerTallyOrders, BooksTheOrder)
{
    DrawerTally t(QStringLiteral("LAK"));
    t.addOrderMap(Json::parse(GetParam().order));
    // The full bill counts here whatever the method, credit and deposit included; voided, awaiting
    // and pending orders add nothing.
    EXPECT_EQ(t.totalSales, kip(GetParam().totalSales));
    // Overpaid splits give their change from the cash part: 50,000 cash and 60,000 transfer on a
    // bill of 100,000 leave 40,000. A deposit paid earlier counts as paid too, so in
    // splitSettlesDeposit 30,000 + 100,000 exceeds the bill by 30,000 and the cash part comes to
    // 0. On credit, the unpaid balance and the deposit both come off: 100,000 - 50,000 - 30,000 =
    // 20,000.
    EXPECT_EQ(t.cashSales, kip(GetParam().cashSales));
    // The fallback of 0 baht covers orders that leave no baht entry. Change handed out in baht is
    // taken off: 500 - 30 = 470.
    EXPECT_EQ(t.foreignCash.value(QStringLiteral("THB"), baht(0)), baht(GetParam().thb));
    // Stays 0 even for orders with a holdDeposit: settling a bill does not book its deposit again.
    EXPECT_EQ(t.depositCash, kip(0));
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(All, DrawerTallyOrders, testing::ValuesIn(tallyCases),
        [](const auto &info) { return std::string(info.param.name); });

// The totals are the exact sums of what each order shows: three sales of 1,000.4 kip (shown
// 1,000 each) make 3,000, not the 3,001 of rounding their sum; foreign cash adds in its own
// currency's unit, and a baht shop's drawer counts baht.
TEST(DrawerTally, SumsTheRoundedAmountsOfEachOrder)
{
    DrawerTally t(QStringLiteral("LAK"));
    for (int i = 0; i < 3; ++i)
        t.addOrderMap(Json::parse(R"({"paymentMethod":"Cash","finalAmount":1000.4})"));
    // 1.005 dollars must round to 1.01, though the nearest double lies just below 1.005; with the
    // 1.00 from 1.004 the sum is 2.01.
    t.addOrderMap(Json::parse(R"({"paymentMethod":"Cash","finalAmount":50000,"paidCurrency":"USD",
                                  "paidForeignAmount":1.005,"amountReceived":50000})"));
    t.addOrderMap(Json::parse(R"({"paymentMethod":"Cash","finalAmount":50000,"paidCurrency":"USD",
                                  "paidForeignAmount":1.004,"amountReceived":50000})"));
    EXPECT_EQ(t.totalSales, kip(103000));
    // Just the three kip sales: each dollar sale adds 50,000 - 50,000 = 0 kip, while totalSales
    // takes its full 50,000.
    EXPECT_EQ(t.cashSales, kip(3000));
    EXPECT_EQ(t.foreignCash.value(QStringLiteral("USD")), testmoney::money(2.01, "USD"));
    EXPECT_EQ(t.foreignCash.value(QStringLiteral("USD")).currency(), QStringLiteral("USD"));
    // A hold with no depositMethod counts as cash, and 2,000.5 rounds up to 2,001.
    t.addHoldMap(Json::parse(R"({"deposit":2000.5,"depositMs":5})"),
            [](qint64, const QString &) { return true; });
    EXPECT_EQ(t.depositCash, kip(2001));

    DrawerTally bahtShop(QStringLiteral("THB"));
    bahtShop.addOrderMap(Json::parse(R"({"paymentMethod":"Cash","finalAmount":99.5})"));
    EXPECT_EQ(bahtShop.cashSales, baht(100));
    EXPECT_EQ(bahtShop.totalSales.currency(), QStringLiteral("THB"));
}

TEST(DrawerTally, JudgesDepositAndRefundApart)
{
    int asked = 0;
    // A shift id decides when there is one; the time counts only when the id is empty. The counter
    // records how often the tally asks.
    const auto thisShift = [&asked](qint64 ms, const QString &shift) {
        ++asked;
        return shift == QLatin1String("S1") || (shift.isEmpty() && ms >= 1000);
    };
    DrawerTally t(QStringLiteral("LAK"));
    // The predicate accepts this deposit, as 2000 >= 1000 with no id, so the 0 comes from the
    // method: a transfer puts no cash in the drawer.
    t.addHoldMap(Json::parse(R"({"deposit":20000,"depositMs":2000,"depositMethod":"Transfer"})"),
            thisShift);
    EXPECT_EQ(t.depositCash, kip(0));
    t.addHoldMap(Json::parse(R"({"deposit":20000,"depositMs":2000,"refund":20000,"refundMs":3000})"),
            thisShift);
    EXPECT_EQ(t.depositCash, kip(0)) << "taken and given back in the same shift";
    // Taken in an earlier shift, refunded in this one: only the refund counts.
    t.addHoldMap(Json::parse(R"({"deposit":50000,"depositMs":500,"depositShiftId":"S0",
                               "refund":50000,"refundMs":3000,"refundShiftId":"S1"})"),
            thisShift);
    EXPECT_EQ(t.depositCash, kip(-50000));
    // Reset, so that the count covers the next call alone.
    asked = 0;
    // The deposit has a time but no amount, the refund an amount but no time; neither reaches the
    // predicate.
    t.addHoldMap(Json::parse(R"({"deposit":0,"depositMs":2000,"refund":10,"refundMs":0})"), thisShift);
    EXPECT_EQ(asked, 0) << "an event of amount or time 0 is not judged";
}

// Text where an amount belongs throws and is not booked as 0, for orders and holds alike.
TEST(DrawerTally, NumberOfAnotherKindFails)
{
    DrawerTally t(QStringLiteral("LAK"));
    EXPECT_THROW(t.addOrderMap(Json::parse(R"({"paymentMethod":"Cash","finalAmount":"lots"})")),
            base::DecodeError);
    EXPECT_THROW(t.addHoldMap(Json::parse(R"({"deposit":"x","depositMs":5})"),
                         [](qint64, const QString &) { return true; }),
            base::DecodeError);
}

} // namespace
