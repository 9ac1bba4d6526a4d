/*
 * Follows a shop settings form through its stages: applyPrefs loads what the device stored,
 * applyDocument lays the shared shop document over it, and savePrefs and mergeMap write the result
 * back out. The order counts, because for some fields the document stage falls back on what the
 * preferences left in the form. ShopConfigBaseline stands apart from this path and compares a form
 * with the state it was armed on. Preferences live in memory, so no test sees values saved by
 * another.
 */
#include "core/shopconfig/shop_config_form.h"

#include "base/prefs.h"

#include <gtest/gtest.h>

using namespace core;
using base::Json;

TEST(ShopConfigForm, FreshDeviceStartsCleanWithDefaults)
{
    base::MemoryPrefs prefs;
    ShopConfigForm form;
    form.applyPrefs(prefs);
    ShopConfigBaseline baseline;
    EXPECT_FALSE(baseline.isDirty(form)); // before the first baseline
    baseline.arm(form);
    EXPECT_EQ(form.shopName, "Vexlo Plondi");
    EXPECT_EQ(form.unitLabel, "ໂຕະ");
    EXPECT_EQ(form.baseCurrency, "LAK");
    EXPECT_EQ(form.holdKind, "repair");
    EXPECT_EQ(form.holdA5Style, "classic");
    EXPECT_EQ(form.menuView, "auto");
    EXPECT_TRUE(form.webOrdersOpen);
    EXPECT_TRUE(form.allowCod);
    EXPECT_EQ(form.categories.size(), 5);
    EXPECT_FALSE(baseline.isDirty(form));

    // Dirty is a comparison of values and keeps no memory of edits, so switching a flag on and
    // back off ends clean again.
    form.useHoldBills = true;
    EXPECT_TRUE(baseline.isDirty(form));
    form.useHoldBills = false;
    EXPECT_FALSE(baseline.isDirty(form));
    form.shopAddress += QStringLiteral("x");
    EXPECT_TRUE(baseline.isDirty(form));
}

TEST(ShopConfigForm, DocumentStageReadsByTheSharedRules)
{
    // The device holds THB in all four rows, so a result of LAK shows the document stage
    // overruling it. A missing, lower-case or space-padded code is not corrected; it becomes LAK.
    const struct {
        const char *name;
        Json base;
        const char *expected;
    } currencies[] = {{"absent", Json(), "LAK"}, {"lower", "thb", "LAK"}, {"blank", " THB", "LAK"},
            {"exact", "THB", "THB"}};
    for (const auto &c : currencies) {
        base::MemoryPrefs prefs;
        prefs.setString("base_currency", "THB");
        ShopConfigForm form;
        form.applyPrefs(prefs);
        Json doc = Json::object();
        // A null in the table means the key is left out of the document, which is different from
        // storing a null under it.
        if (!c.base.is_null())
            doc["baseCurrency"] = c.base;
        form.applyDocument(doc);
        EXPECT_EQ(form.baseCurrency, c.expected) << c.name;
    }

    base::MemoryPrefs prefs;
    prefs.setDouble("rate_usd", 21000);
    prefs.setDouble("carwash_commission", 5000);
    ShopConfigForm form;
    form.applyPrefs(prefs);
    EXPECT_EQ(form.carWashCommission, "5,000");
    // The text "true" is no boolean and leaves the flag off, while the two absent flags keep their
    // default of true. Rates are indexed THB, USD, CNY.
    form.applyDocument(Json{{"allowNegativeStock", "true"}, {"exchangeRates", {{"THB", 27000}, {"USD", 0}, {"CNY", 650.5}}},
            {"shopLat", 17.96}, {"shopLng", 102.61}, {"geoRadius", 1500}, {"shopName", "  "}});
    EXPECT_FALSE(form.allowNegativeStock);
    EXPECT_TRUE(form.webOrdersOpen);
    EXPECT_TRUE(form.allowCod);
    EXPECT_EQ(form.rates[0], "27000");
    EXPECT_EQ(form.rates[1], "21000"); // 0 in the document keeps the device's rate
    EXPECT_EQ(form.rates[2], "650.5");
    EXPECT_EQ(form.location, "17.96,102.61");
    EXPECT_EQ(form.radius, "1,500");
    EXPECT_EQ(form.shopName, "Vexlo Plondi"); // a blank name does not replace

    const ShopConfigForm before = form;
    // The name is readable and the latitude is not, so a changed name here would mean fields were
    // assigned before the whole document was decoded.
    EXPECT_THROW(form.applyDocument(Json{{"shopName", "New"}, {"shopLat", "north"}}), std::exception);
    EXPECT_EQ(form.shopName, before.shopName); // nothing of a failed stage applies
}

TEST(ShopConfigForm, SaveWritesPreferencesAndTheMergeMap)
{
    base::MemoryPrefs prefs;
    ShopConfigForm form;
    form.shopName = QStringLiteral("  ");
    form.paymentEmv = QStringLiteral("not a payload");
    form.logo = QStringLiteral("/home/shop/logo.png");
    // The grouping comma is dropped on reading, so "27,000" is saved as 27000; the rates left
    // empty go out as 0.
    form.rates[0] = QStringLiteral("27,000");
    form.geofence = true;
    form.location = QStringLiteral("https://maps.example/?q=17.9667,102.6123&z=15");
    form.radius = QStringLiteral("1,500");
    form.multiCurrency = true;
    form.savePrefs(prefs);
    Json map = form.mergeMap();
    EXPECT_EQ(prefs.getString("shop_name"), "  ");
    EXPECT_FALSE(map.contains("shopName"));
    EXPECT_EQ(prefs.getString("payment_emv"), "");
    EXPECT_EQ(map["paymentEmv"], "");
    EXPECT_EQ(prefs.getString("shop_logo_path"), "/home/shop/logo.png");
    EXPECT_FALSE(map.contains("logo"));
    EXPECT_EQ(prefs.getDouble("rate_thb"), 27000);
    EXPECT_EQ(map["exchangeRates"], (Json{{"THB", 27000.0}, {"USD", 0.0}, {"CNY", 0.0}}));
    EXPECT_EQ(map["shopLat"], 17.9667);
    EXPECT_EQ(map["shopLng"], 102.6123);
    EXPECT_EQ(map["geoRadius"], 1500);
    EXPECT_EQ(map["multiCurrency"], true);

    // Two decimals are too few to count as a position, so the latitude is left out although the
    // geofence is still on.
    form.location = QStringLiteral("17.96,102.61");
    EXPECT_FALSE(form.mergeMap().contains("shopLat"));
    form.geofence = false;
    EXPECT_FALSE(form.mergeMap().contains("geoRadius"));

    // The form's multiCurrency is still true here, yet both outputs say false once the base
    // currency is THB. The number passed to mergeMap comes back as baseCcySince.
    form.baseCurrency = QStringLiteral("THB");
    form.savePrefs(prefs);
    map = form.mergeMap(1750000000000);
    EXPECT_FALSE(prefs.getBool("multi_currency"));
    EXPECT_EQ(map["multiCurrency"], false);
    EXPECT_EQ(map["baseCcySince"], 1750000000000);
    // The shop's finance takes the base currency from the caller; the save keeps it on the device.
    EXPECT_EQ(prefs.getString("base_currency"), "THB");
}
