/*
 * Checks small catalogue and shop helpers: price text in a product's own or the shop's currency,
 * days until expiry, splitting of comma lists, and clearing of cached shop details. The tests are
 * independent of each other; the money tests share pricedIn, and the expiry test passes in a fixed
 * clock so its results don't depend on the day it runs.
 */
#include "base/clock.h"
#include "base/prefs.h"
#include "core/catalogue/product.h"
#include "core/catalogue/product_expiry.h"
#include "core/catalogue/product_labels.h"
#include "core/common/split_csv.h"
#include "core/money/foreign_ccy.h"
#include "core/money/shop_currency.h"
#include "core/shop/shop_prefs.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

using testmoney::lak;

// priceM is in kip whatever the currency; foreign is the amount in ccy, and 0 means there is none.
Product pricedIn(const char *ccy, double foreign, double priceM = 15000)
{
    Product p("p", "n", testmoney::money(priceM, "LAK"), "c", "");
    p.priceCurrency = ccy;
    p.priceForeign = core::UnitCost(foreign);
    return p;
}

} // namespace

TEST(MoneyLabels, ProductPriceLabels)
{
    // The foreign amount wins over the 15,000 kip. Decimals appear only when needed, so 25 has
    // none and 12.5 has one; baht takes a word after the number, not a sign before it.
    EXPECT_EQ(productPriceLabel(pricedIn("USD", 25), lak), QStringLiteral("$25"));
    EXPECT_EQ(productPriceLabel(pricedIn("USD", 12.5), lak), QStringLiteral("$12.5"));
    EXPECT_EQ(productPriceLabel(pricedIn("THB", 300), lak), QStringLiteral("300 ບາດ"));
    EXPECT_EQ(productPriceLabel(pricedIn("CNY", 1234), lak), QStringLiteral("¥1,234"));
    EXPECT_EQ(productPriceLabel(pricedIn("LAK", 0), lak), QStringLiteral("15,000 ກີບ"));
    // Without a foreign amount the label falls back to kip even though the currency says USD, and
    // 15000.5 shows as a whole 15,001.
    EXPECT_EQ(productPriceLabel(pricedIn("USD", 0, 15000.5), lak), QStringLiteral("15,001 ກີບ"));
    // EUR has no format of its own here and gets the kip sign, with the number left unconverted.
    EXPECT_EQ(fmtForeign("EUR", UnitCost(1234)), QStringLiteral("₭1,234"));
    EXPECT_EQ(fmtForeign("THB", UnitCost(1234.567)), QStringLiteral("1,234.57 ບາດ"));
    EXPECT_EQ(ccySymbol("LAK"), QStringLiteral("₭"));
    // Pins the order of the currency list as well as the preference key: USD is at index 1.
    EXPECT_EQ(QString(ForeignCcy::all().at(1).rate->name), QStringLiteral("rate_usd"));
}

TEST(MoneyLabels, AmountTextFollowsShopCurrency)
{
    // 100 baht for 60,000 kip sets the product's own ratio, so 120,000 kip reads as 120000 * 100 /
    // 60000 = 200 baht.
    const Product baht = pricedIn("THB", 100, 60000);
    EXPECT_EQ(productAmountText(baht, testmoney::kip(120000)), QStringLiteral("200 ບາດ"));
    EXPECT_EQ(productAmountText(baht, testmoney::kip(90000)), QStringLiteral("150 ບາດ"));
    EXPECT_EQ(productAmountText(pricedIn("LAK", 0), testmoney::kip(30000)),
            QStringLiteral("30,000 ກີບ"));
    // An amount already in baht is shown as it is; applying the ratio again would turn 120 into
    // 0.2.
    EXPECT_EQ(productAmountText(baht, testmoney::baht(120)), QStringLiteral("120 ບາດ"));
}

TEST(ProductExpiry, DaysFromToday)
{
    base::ManualClock clock(1740812709123); // 2025-03-01 14:05 in Vientiane
    EXPECT_EQ(daysUntilExpiry("2025-03-01", clock), 0);
    EXPECT_EQ(daysUntilExpiry("2025-02-28", clock), -1);
    // Only the calendar date counts: surrounding blanks and the time of day change nothing, so
    // 23:59:59 today is still 0 days.
    EXPECT_EQ(daysUntilExpiry(" 2025-03-02 08:00 ", clock), 1);
    EXPECT_EQ(daysUntilExpiry("2025-03-01T23:59:59", clock), 0);
    // These ask whether there is a result at all. Day 0 is a valid result, so unreadable text must
    // give no value and not 0.
    EXPECT_FALSE(daysUntilExpiry("", clock));
    EXPECT_FALSE(daysUntilExpiry("next year", clock));
    EXPECT_FALSE(parseExpiry("   "));
}

TEST(SplitCsv, TrimsAndDropsEmptyParts)
{
    // Parts are trimmed before the empty check, which is why the lone blank between two commas is
    // dropped too.
    EXPECT_EQ(splitCsv(" a, ,b ,,"), (QStringList{"a", "b"}));
    EXPECT_TRUE(splitCsv("").isEmpty());
}

TEST(ShopPrefs, ClearsCachedDetailsWhenAnotherShopUsesTheDevice)
{
    const QStringList details = {
            "shop_name", "shop_address", "shop_phone", "shop_logo_path", "shop_qr_path"};
    base::MemoryPrefs prefs;
    auto fill = [&] {
        for (const QString &k : details)
            prefs.setString(k, "x");
    };
    fill();
    prefs.setString("printer", "keep");
    clearShopPrefsIfOtherShop(prefs, "s1"); // no owner yet: cleared
    for (const QString &k : details)
        EXPECT_FALSE(prefs.contains(k)) << k.toStdString();
    EXPECT_EQ(prefs.getString("shop_prefs_owner"), QStringLiteral("s1"));
    EXPECT_EQ(prefs.getString("printer"), QStringLiteral("keep"));

    fill();
    // Neither the same owner nor an empty shop id may clear anything; the one check below covers
    // both calls.
    clearShopPrefsIfOtherShop(prefs, "s1");
    clearShopPrefsIfOtherShop(prefs, "");
    EXPECT_EQ(prefs.getString("shop_name"), QStringLiteral("x"));
    // A different id clears the details and takes over as owner, so the next call with s2 would
    // keep what is cached then.
    clearShopPrefsIfOtherShop(prefs, "s2");
    EXPECT_FALSE(prefs.contains("shop_name"));
    EXPECT_EQ(prefs.getString("shop_prefs_owner"), QStringLiteral("s2"));
}
