/*
 * Checks how shop tax settings are read and written, how much VAT is contained in a price that
 * already includes it, how sales rows add up to a VAT report, and where the lump tax thresholds
 * lie. The two helpers below build a one-line sale and a VAT setting. The order tests pass these
 * to vatOfOrder, which splits the amount paid into taxable, exempt and VAT. The report tests feed
 * rows with the same kind of numbers to vatReport and compare its totals with those per-bill
 * splits. Amounts are small so that each expected value can be worked out by hand.
 */
#include "core/tax/lump_estimate.h"
#include "core/sale/order.h"
#include "core/money/shop_finance.h"
#include "core/tax/tax_settings.h"
#include "core/tax/vat_report.h"
#include "core/tax/vat_split.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using namespace core;
using base::Json;
using testmoney::baht;
using testmoney::kip;

namespace {

// The id is what an exempt set is matched against, so lineOf("free", 50) becomes an untaxed line
// once "free" is listed as exempt.
CartItem lineOf(const char *productId, double total)
{
    return CartItem(Product(productId, productId, testmoney::money(total, "LAK"), "Food", ""), "Normal", "", {}, 1,
            base::Money::fromDouble(total, ShopCurrency::kip));
}

// The exempt set is taken by value and moved on, so a caller can pass a braced list or nothing at
// all.
TaxSettings vatAt(double rate, QSet<QString> exempt = {})
{
    return TaxSettings(QStringLiteral("vat"), QStringLiteral("trade"), rate, {}, std::move(exempt));
}

} // namespace

TEST(TaxSettings, ConfigReadingFallsBackAndNeverThrows)
{
    struct Case
    {
        const char *name;
        Json rate;
        double expected;
    };
    // A rate outside the range is replaced by 10, not clamped to the nearest limit. Zero is a
    // legal rate and is kept, text is parsed after trimming, and a boolean does not pass for 1.
    const Case cases[] = {{"TooHigh", Json(35), 10}, {"Negative", Json(-1), 10},
            {"Letters", Json("abc"), 10}, {"Missing", Json(), 10}, {"Zero", Json(0), 0},
            {"Text", Json(" 7.5 "), 7.5}, {"Flag", Json(true), 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json config = Json{{"taxMode", "vat"}};
        // The "Missing" case leaves the key out altogether; its null rate is just the marker for
        // that.
        if (!c.rate.is_null())
            config["vatRate"] = c.rate;
        const TaxSettings s = TaxSettings::fromConfig(config);
        EXPECT_EQ(s.vatRate(), c.expected);
        // A zero rate switches VAT off even though the mode still says "vat".
        EXPECT_EQ(s.isVat(), c.expected > 0);
    }
    // Mode names are case-sensitive, so "VAT" is unknown and becomes "none"; an unknown lump type
    // becomes "trade". In the exempt list the empty string and the null are dropped and the number
    // 3 becomes the text "3".
    const TaxSettings odd = TaxSettings::fromConfig(Json::parse(
            R"({"taxMode":"VAT","lumpType":"retail","taxId":"  123 ","vatExempt":["b","",3,null]})"));
    EXPECT_EQ(odd.mode(), QStringLiteral("none"));
    EXPECT_EQ(odd.lumpType(), QStringLiteral("trade"));
    EXPECT_EQ(odd.taxId(), QStringLiteral("123"));
    EXPECT_EQ(odd.exempt(), (QSet<QString>{"b", "3"}));
    // The root may be null or plain text, and each member may have the wrong type.
    for (const Json &config :
            {Json(), Json("x"), Json::parse(R"({"taxMode":[1],"vatExempt":{"a":1},"taxId":5})")})
        EXPECT_NO_THROW(TaxSettings::fromConfig(config));
    EXPECT_TRUE(TaxSettings::fromConfig(Json::parse(R"({"taxMode":"lump"})")).isLump());
}

TEST(TaxSettings, WritesSortedExemptIdsAndCopies)
{
    const TaxSettings s = vatAt(7, {"b", "a"});
    // The comparison is byte for byte, so it fixes the key order and the 7.0 as well as the
    // values. The exempt ids must be sorted because a QSet has no stable order.
    EXPECT_EQ(base::dumpJson(s.toConfig()),
            QByteArray(
                    R"({"taxMode":"vat","lumpType":"trade","vatRate":7.0,"taxId":"","vatExempt":["a","b"]})"));
    const TaxSettings c = s.copyWith({.taxId = QStringLiteral("T1")});
    EXPECT_EQ(c.taxId(), QStringLiteral("T1"));
    EXPECT_EQ(c.vatRate(), 7);
    EXPECT_EQ(c.exempt().size(), 2);
    EXPECT_EQ(TaxSettings::fromConfig(s.toConfig()).exempt(), s.exempt());

    ShopFinance finance;
    EXPECT_EQ(finance.tax().mode(), QStringLiteral("none"));
    EXPECT_EQ(finance.tax().vatRate(), 10);
    finance.setTax(s);
    EXPECT_TRUE(finance.tax().isVat());
}

TEST(Vat, IncludedInOrders)
{
    Order plain("INV-1", "Noy", {}, {lineOf("a", 110)}, "Cash",
            base::Money::fromDouble(110, ShopCurrency::kip),
            base::Money::fromDouble(0, ShopCurrency::kip),
            base::Money::fromDouble(110, ShopCurrency::kip), 1);
    // VAT is taken out of the price, not added to it: 110 x 10 / 110 = 10, which leaves 100 net.
    VatSplit s = vatOfOrder(plain, vatAt(10), 0);
    EXPECT_EQ(s.vat, 10);
    EXPECT_EQ(s.taxable, 110);
    EXPECT_EQ(s.exempt, 0);
    EXPECT_EQ(s.net(), 100);

    Order mixed("INV-2", "Noy", {}, {lineOf("a", 150), lineOf("free", 50)}, "Cash",
            base::Money::fromDouble(200, ShopCurrency::kip),
            base::Money::fromDouble(0, ShopCurrency::kip),
            base::Money::fromDouble(220, ShopCurrency::kip), 1);
    // The lines sum to 200 but 220 was paid, so the exempt part is scaled to the payment: 50 / 200
    // x 220 = 55. The other 165 holds 165 x 10 / 110 = 15 of VAT.
    s = vatOfOrder(mixed, vatAt(10, {"free"}), 0);
    EXPECT_EQ(s.exempt, 55);
    EXPECT_EQ(s.taxable, 165);
    EXPECT_EQ(s.vat, 15);

    TaxSettings none = vatAt(10).copyWith({.mode = QStringLiteral("none")});
    s = vatOfOrder(plain, none, 0);
    EXPECT_EQ(s.vat + s.taxable + s.exempt, 0);
}

TEST(Vat, RoundsToDecimalsAndHandlesNoTax)
{
    // The first argument is the number of decimals kept: 100 x 10 / 110 = 9.0909 gives 9.09, 9 or
    // 9.1 for two, none or one.
    EXPECT_DOUBLE_EQ(vatIncluded(2, 0, testmoney::baht(107), 107, 7).vat, 7.00);
    EXPECT_DOUBLE_EQ(vatIncluded(2, 0, testmoney::baht(100), 100, 10).vat, 9.09);
    EXPECT_DOUBLE_EQ(vatIncluded(0, 0, testmoney::kip(100), 100, 10).vat, 9);
    EXPECT_DOUBLE_EQ(vatIncluded(1, 0, testmoney::baht(100), 100, 10).vat, 9.1);
    const VatSplit zero = vatIncluded(0, 0, testmoney::kip(0), 0, 10);
    EXPECT_EQ(zero.taxable + zero.exempt + zero.vat, 0);
    EXPECT_EQ(vatIncluded(0, 0, testmoney::kip(-5), 0, 10).exempt, 0);
    // With no rate the whole amount counts as exempt, so the parts still add up to what was paid.
    const VatSplit noRate = vatIncluded(0, 0, testmoney::kip(100), 100, 0);
    EXPECT_EQ(noRate.exempt, 100);
    EXPECT_EQ(noRate.vat, 0);
    EXPECT_EQ(vatIncluded(0, 50, testmoney::kip(100), 0, 10).exempt, 0); // no line values: nothing exempt
}

TEST(Vat, ReportGroupsRowsByOrder)
{
    const QList<Json> rows = {
            Json::parse(R"({"order_id":"o1","final_amount":220,"product_id":"a","value":150})"),
            Json::parse(R"({"order_id":"o2","final_amount":110,"product_id":"a","value":60})"),
            Json::parse(R"({"order_id":"o2","final_amount":110,"product_id":"a","value":50})"),
            Json::parse(R"({"order_id":"o1","final_amount":220,"product_id":"free","value":50})"),
            Json::parse(R"({"order_id":3,"final_amount":"55","value":30})"),
            // The same order with its id as text, right after it as a number.
            Json::parse(R"({"order_id":"3","final_amount":55,"value":25})"),
    };
    // The report uses the rate even when the mode is not VAT.
    const TaxSettings s = vatAt(10, {"free"}).copyWith({.mode = QStringLiteral("none")});
    // The final amount is repeated on each row of an order but counts once: 220 + 110 + 55 = 385.
    // The rows of o1 are not adjacent, so grouping has to go by id and not by position.
    const VatReport r = vatReport(rows, s, testmoney::lak);
    EXPECT_EQ(r.orders, 3);
    EXPECT_EQ(r.totalSales, kip(385));
    EXPECT_EQ(r.exemptTotal, kip(55));
    EXPECT_EQ(r.vatTotal, kip(15 + 10 + 5));
    const VatReport same = vatReport(std::vector<Json>(rows.begin(), rows.end()), s, testmoney::lak);
    EXPECT_EQ(same.orders, 3);
    EXPECT_EQ(same.vatTotal, r.vatTotal);
}

TEST(Vat, ReportTotalsAreTheSumsOfTheBillsAsTheyShow)
{
    // Stored fractional amounts: each bill shows 101 kip, and its VAT is worked from that.
    const QList<Json> rows = {
            Json::parse(R"({"order_id":"o1","final_amount":100.5,"product_id":"a","value":100.5})"),
            Json::parse(R"({"order_id":"o2","final_amount":100.5,"product_id":"a","value":100.5})"),
            Json::parse(R"({"order_id":"o3","final_amount":"55.4","product_id":"free","value":55.4})"),
    };
    const TaxSettings s = vatAt(10, {"free"});
    const VatReport r = vatReport(rows, s, testmoney::lak);
    base::Money billVat;
    for (int bills = 0; bills < 2; ++bills) {
        Order bill;
        bill.items = {lineOf("a", 101)};
        bill.finalAmount = kip(101);
        billVat += shopMoney(vatOfOrder(bill, s, 0).vat, testmoney::lak);
    }
    // Each bill is rounded before summing: 100.5 becomes 101 twice and 55.4 becomes 55, which
    // makes 257.
    EXPECT_EQ(r.totalSales, kip(101 + 101 + 55)); // not the 256 of the raw numbers' sum
    EXPECT_EQ(r.vatTotal, billVat);
    // 101 x 10 / 110 = 9.18, shown as 9 on each of the two taxed bills.
    EXPECT_EQ(r.vatTotal, kip(18));
    EXPECT_EQ(r.exemptTotal, kip(55));
    EXPECT_EQ(r.totalSales - r.vatTotal, kip(92 + 92 + 55)); // the net the bills show

    // A baht shop's bills carry VAT to the satang, as their receipts do; the total is their sum
    // rounded once, not ten bills rounded each.
    QList<Json> bahtRows;
    for (int i = 0; i < 10; ++i)
        bahtRows.append(Json{{"order_id", i}, {"final_amount", 100}, {"product_id", "a"}, {"value", 100}});
    const VatReport b = vatReport(bahtRows, s, QStringLiteral("THB"));
    EXPECT_EQ(b.totalSales, baht(1000));
    // The ten amounts sum to 90.90, which rounds to 91; rounding each bill to whole baht first
    // would give 90.
    EXPECT_EQ(b.vatTotal, baht(91)); // 10 x 9.09
    EXPECT_EQ(b.exemptTotal, baht(0));
}

TEST(LumpEstimate, ThresholdsAndRates)
{
    // The threshold itself is still free of tax; a single kip more brings in the rate. The 400
    // million limit below is inclusive in the same way.
    EXPECT_EQ(lumpEstimate("service", kip(50'000'000)).rate, 0);
    EXPECT_EQ(lumpEstimate("service", kip(50'000'001)).rate, 3.0);
    EXPECT_EQ(lumpEstimate("production", kip(60'000'000)).rate, 1.0);
    EXPECT_EQ(lumpEstimate("retail", kip(60'000'000)).rate, 2.0);
    EXPECT_FALSE(lumpEstimate("trade", kip(400'000'000)).overLimit);
    EXPECT_TRUE(lumpEstimate("trade", kip(400'000'001)).overLimit);
    EXPECT_EQ(lumpEstimate("trade", kip(400'000'001)).revenue, kip(400'000'001));
    ASSERT_EQ(lumpTypes().size(), 3);
    EXPECT_EQ(lumpTypes()[2].label, QStringLiteral("ບໍລິການ / ຮ້ານອາຫານ"));
}
