/*
 * Checks that applyShopCurrency copies the currency from a shop's config into both the finance
 * object and the base_currency preference. Other codes, wrong types, a missing key and a config
 * that is not a map end up as LAK.
 */
#include "core/money/shop_config_currency.h"

#include "base/prefs.h"
#include "core/money/shop_finance.h"

#include <gtest/gtest.h>

namespace {

TEST(ShopConfigCurrency, SetsTheCurrencyAndTheDevicePreference)
{
    struct Case
    {
        const char *config;
        const char *code;
    };
    const Case cases[] = {
            {R"({"baseCurrency": "THB"})", "THB"},
            {R"({"baseCurrency": "LAK"})", "LAK"},
            {R"({"baseCurrency": "USD"})", "LAK"},
            {R"({"baseCurrency": null})", "LAK"},
            {R"({"baseCurrency": 764})", "LAK"},
            {"{}", "LAK"},
            {"[]", "LAK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config);
        core::ShopFinance finance;
        // Starting from THB and "old" shows that the LAK rows come from a real write to both
        // places, not from values left alone.
        finance.setCode(QStringLiteral("THB"));
        base::MemoryPrefs prefs;
        prefs.setString(QStringLiteral("base_currency"), QStringLiteral("old"));
        core::applyShopCurrency(base::parseJson(QByteArray(c.config)), prefs, finance);
        EXPECT_EQ(finance.code(), QString::fromLatin1(c.code));
        EXPECT_EQ(prefs.getString(QStringLiteral("base_currency")), QString::fromLatin1(c.code));
    }
}

} // namespace
