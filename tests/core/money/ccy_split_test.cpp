/*
 * Checks two pieces of currency arithmetic for shops that handle both kip and baht.
 * splitOrderByCurrency works out which part of an order's sales and cost belongs to baht-priced
 * goods, in baht and in kip. productToBahtBase turns one product's prices into baht, and
 * BahtConvertPlan::of summarises that change over a product list. A baht-priced product is
 * converted at its own ratio of priceM to priceForeign, a kip-priced one at the rate passed in.
 */
#include "core/money/ccy_split.h"

#include "core/money/baht_convert_plan.h"

#include <gtest/gtest.h>

using namespace core;
using base::Json;

namespace {

// 30,000 kip against 30 baht fixes this product's ratio at 1,000 kip a baht, so its cost of 20,000
// kip is 20 baht.
Json bahtProduct()
{
    return Json::parse(
            R"({"id":"b","priceM":30000,"priceForeign":30,"priceCurrency":"THB","cost":20000})");
}

Json kipProduct()
{
    return Json::parse(R"({"id":"k","priceM":20000,"cost":10000})");
}

Json orderOf(std::initializer_list<std::pair<Json, double>> lines, double finalAmount)
{
    Json items = Json::array();
    for (const auto &[product, total] : lines)
        items.push_back(Json{{"product", product}, {"quantity", 1}, {"totalPrice", total}});
    return Json{{"items", items}, {"finalAmount", finalAmount}};
}

} // namespace

TEST(CcySplit, OrderWithoutBahtGoodsIsZero)
{
    const CcySplit s = splitOrderByCurrency(orderOf({{kipProduct(), 20000}}, 20000));
    EXPECT_EQ(s.thbSales.toDouble(), 0);
    EXPECT_EQ(s.thbSalesKip, 0);
    EXPECT_EQ(s.thbCogs.toDouble(), 0);
    EXPECT_EQ(s.thbCogsKip, 0);
    // An items value that is not an array counts as an order without lines.
    EXPECT_EQ(splitOrderByCurrency(Json{{"items", "x"}}).thbSales.toDouble(), 0);
}

TEST(CcySplit, DiscountsFallOnTheirCurrency)
{
    Json order = orderOf({{bahtProduct(), 30000}}, 30000);
    CcySplit s = splitOrderByCurrency(order);
    EXPECT_DOUBLE_EQ(s.thbSales.toDouble(), 30);
    EXPECT_DOUBLE_EQ(s.thbSalesKip, 30000);
    EXPECT_DOUBLE_EQ(s.thbCogsKip, 20000);
    EXPECT_DOUBLE_EQ(s.thbCogs.toDouble(), 20); // at the product's own ratio

    // A kip discount leaves the baht side whole: the customer pays 25,000, yet baht sales stay at
    // 30 baht and 30,000 kip.
    order["discountCcy"] = "LAK";
    order["discountKip"] = 5000;
    order["finalAmount"] = "25000";
    s = splitOrderByCurrency(order);
    EXPECT_DOUBLE_EQ(s.thbSales.toDouble(), 30);
    EXPECT_DOUBLE_EQ(s.thbSalesKip, 30000);

    // A baht discount comes off the baht side: 30 - 5 = 25 baht, or 25,000 kip at the product's
    // ratio.
    order["discountCcy"] = "THB";
    order["discountNative"] = 5;
    s = splitOrderByCurrency(order);
    EXPECT_DOUBLE_EQ(s.thbSales.toDouble(), 25);
    EXPECT_DOUBLE_EQ(s.thbSalesKip, 25000);
}

TEST(CcySplit, MixedOrderSharesPaidAmountWithoutDeliveryFee)
{
    Json order = orderOf({{bahtProduct(), 30000}, {kipProduct(), 10000}}, 35000);
    // The fee is taken off first: 35,000 - 5,000 = 30,000 for 40,000 of lines, a share of 0.75.
    // Baht sales are then 30 x 0.75 = 22.5.
    order["deliveryFee"] = 5000; // paid 30000 of 40000 lines
    // Two units of three pieces make six pieces for the cost. Sales do not multiply, since
    // totalPrice already covers the line.
    order["items"][0]["quantity"] = 2;
    order["items"][0]["unitQty"] = 3;
    // The second argument gives a kip cost per piece by product id, used instead of the product's
    // 20,000. At 1,000 kip a baht, 21,000 is 21 baht, times six pieces.
    const CcySplit s = splitOrderByCurrency(order, {{"b", 21000}}, {});
    EXPECT_DOUBLE_EQ(s.thbSales.toDouble(), 22.5);
    EXPECT_DOUBLE_EQ(s.thbSalesKip, 22500);
    EXPECT_DOUBLE_EQ(s.thbCogsKip, 21000 * 6);
    EXPECT_DOUBLE_EQ(s.thbCogs.toDouble(), 21 * 6);
    // The third argument gives the cost in baht directly: 25 x 6 = 150.
    EXPECT_DOUBLE_EQ(splitOrderByCurrency(order, {}, {{"b", 25}}).thbCogs.toDouble(), 150);

    // Numbers stored as text are read too, and a missing field or a null map gives 0.
    const CcySplit sum = CcySplit::fromMap(Json::parse(R"({"thbSales":"12.5","thbCogsKip":7})"));
    EXPECT_DOUBLE_EQ(sum.thbSales.toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(sum.thbCogsKip, 7);
    EXPECT_DOUBLE_EQ(sum.thbSalesKip, 0);
    EXPECT_DOUBLE_EQ(CcySplit::fromMap(Json()).thbSales.toDouble(), 0);
}

TEST(BahtConversion, KipProductsDividedByRate)
{
    Json p = Json::parse(R"({"name":"ກາເຟ","priceM":25000,"cost":13000,"priceL":0,"priceS":20000,
        "variants":[{"size":"M","price":26000},{"size":"L"}, 5],"units":[]})");
    const auto out = productToBahtBase(p, true, 650);
    ASSERT_TRUE(out);
    // Prices round to whole baht: 25,000 / 650 = 38.46 becomes 38, and 20,000 / 650 = 30.77
    // becomes 31. The zero priceL is left out of the result, and variant entries without a price
    // pass through unchanged.
    EXPECT_EQ(out->dump(),
            R"({"priceM":38.0,"cost":20.0,"priceS":31.0,"variants":[{"size":"M","price":40.0},{"size":"L"},5],"priceCurrency":"LAK","priceForeign":0.0,"costForeign":0.0})");
    // A kip-priced product gives no result when the flag is false or the rate is zero.
    EXPECT_FALSE(productToBahtBase(p, false, 650));
    EXPECT_FALSE(productToBahtBase(p, true, 0));

    // A cost is a rate per piece: 1,000 kip at 650 is 1.54 baht a piece, not 2.
    p["cost"] = 1000;
    EXPECT_EQ((*productToBahtBase(p, true, 650))["cost"], 1.54);
}

TEST(BahtConversion, BahtProductsKeepTheirOwnPriceAndRatio)
{
    Json p = bahtProduct();
    p["priceS"] = 24000; // 24 baht at the product's own ratio of 1000 kip a baht
    p["costForeign"] = 15;
    // The rate of 650 plays no part here, and the false flag does not stop a baht-priced product:
    // 24,000 / 1,000 = 24.
    const auto out = productToBahtBase(p, false, 650);
    ASSERT_TRUE(out);
    EXPECT_EQ((*out)["priceM"], 30.0);
    EXPECT_EQ((*out)["priceS"], 24.0);
    // costForeign wins over the kip cost, which would have given 20.
    EXPECT_EQ((*out)["cost"], 15.0);
    p["costForeign"] = 75.5; // a box of 24 at 1,812 baht keeps its 75.5 a piece
    EXPECT_EQ((*productToBahtBase(p, false, 650))["cost"], 75.5);
    EXPECT_TRUE(isBahtPriced(p));
    p["priceForeign"] = 0;
    EXPECT_FALSE(isBahtPriced(p));
}

TEST(BahtConversion, PlanCountsSkipsIngredientsAndTakesFiveSamples)
{
    QList<Json> products;
    for (int i = 0; i < 6; ++i)
        products << Json{{"name", "p" + std::to_string(i)}, {"priceM", 1000 + i}};
    products << Json{{"name", "cheap"}, {"priceM", 15}};
    products << Json{{"name", "sugar"}, {"priceM", 5000}, {"isIngredient", true}};
    products << bahtProduct();
    const BahtConvertPlan plan = BahtConvertPlan::of(products, true, 650);
    EXPECT_EQ(plan.bahtPriced, 1);
    // Six numbered products and cheap make seven; sugar is left out as an ingredient, and the baht
    // product is counted apart.
    EXPECT_EQ(plan.kipPriced, 7);
    EXPECT_TRUE(plan.looksKip);
    ASSERT_EQ(plan.samples.size(), 5);
    EXPECT_EQ(plan.samples[0].name, QStringLiteral("p0"));
    EXPECT_EQ(plan.samples[0].oldPrice, base::Money::ofUnits(1000, QStringLiteral("LAK")));
    // 1,000 / 650 = 1.54, shown as 2 because sample prices are whole baht.
    EXPECT_EQ(plan.samples[0].newPrice, base::Money::ofUnits(2, QStringLiteral("THB")));

    // One price of 2,000 beside 15 and 20 does not make the list look like kip, just as the single
    // 15 above did not stop it.
    const BahtConvertPlan small = BahtConvertPlan::of(
            {Json{{"priceM", 15}}, Json{{"priceM", 20}}, Json{{"priceM", 2000}}}, false, 650);
    EXPECT_FALSE(small.looksKip);
    EXPECT_TRUE(small.samples.isEmpty());
}
