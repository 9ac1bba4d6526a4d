// The device preferences keep the names and defaults devices in the field have stored, and a
// key read in several places reads one way everywhere.

#include "base/prefs.h"
#include "core/auth/auth_prefs.h"
#include "core/counter/counter_config.h"
#include "core/counter/counter_prefs.h"
#include "core/counter/device_settings.h"
#include "core/kitchen/kitchen_prefs.h"
#include "core/money/currency_prefs.h"
#include "core/print/print_prefs.h"
#include "core/render/label_style.h"
#include "core/shop/shop_prefs.h"
#include "core/shopconfig/shop_config_form.h"
#include "core/tables/table_prefs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DeclaredPrefs, KeepTheStoredNamesAndDefaults)
{
    const base::MemoryPrefs none;
    const struct
    {
        const base::PrefKey<QString> &key;
        const char *name;
        QString missing;
    } texts[] = {
            {core::shopPrefs::shopName, "shop_name", u"Vexlo Plondi"_s},
            {core::shopPrefs::paymentEmv, "payment_emv", u""_s},
            {core::currencyPrefs::baseCurrency, "base_currency", u"LAK"_s},
            {core::counterPrefs::holdKind, "hold_kind", u"repair"_s},
            {core::counterPrefs::holdA5Style, "hold_a5_style", u"classic"_s},
            {core::counterPrefs::displayKey, "display_key", u""_s},
            {core::kitchenPrefs::stationsJson, "kitchen_stations", u"[]"_s},
            {core::devicePrefs::printerSize, "printerSize", u"80mm"_s},
            {core::printPrefs::btName, "printer_name", u"Bluetooth"_s},
            {core::printPrefs::systemPrinter, "win_printer_name", u""_s},
            {core::printPrefs::stationRoutes, "print_route_stations_v2", u"{}"_s},
            {core::printPrefs::docPrintMode, "doc_print_mode", u"ask"_s},
            {core::printPrefs::holdA5Paper, "hold_a5_paper", u"a4x2"_s},
            {core::authPrefs::cachedName, "cached_name", u"Owner"_s},
            {core::authPrefs::cachedRole, "cached_role", u"Admin"_s},
            {core::tablePrefs::unitLabel, "unit_label", u"ໂຕະ"_s},
    };
    for (const auto &t : texts) {
        EXPECT_EQ(QString(t.key.name), QLatin1String(t.name));
        EXPECT_EQ(t.key.read(none), t.missing) << t.name;
    }
    const struct
    {
        const base::PrefKey<bool> &key;
        const char *name;
        bool missing;
    } switches[] = {
            {core::shopPrefs::agriMode, "agri_mode", false},
            {core::currencyPrefs::multiCurrency, "multi_currency", false},
            {core::counterPrefs::useTableOrders, "use_table_orders", false},
            {core::counterPrefs::customerDisplayOn, "customer_display_on", false},
            {core::kitchenPrefs::sound, "kitchen_sound", true},
            {core::printPrefs::kitchenOnPay, "kitchen_on_pay", true},
            {core::printPrefs::relaySend, "print_relay_send", false},
            {core::devicePrefs::receiptShowQr, "receipt_show_qr", true},
            {core::authPrefs::cachedSuper, "cached_super", false},
    };
    for (const auto &s : switches) {
        EXPECT_EQ(QString(s.key.name), QLatin1String(s.name));
        EXPECT_EQ(s.key.read(none), s.missing) << s.name;
    }
    EXPECT_EQ(QString(core::printPrefs::netPort.name), u"net_printer_port"_s);
    EXPECT_EQ(core::printPrefs::netPort.read(none), 9100);
    EXPECT_EQ(core::printPrefs::puquDarkness.key(u"AA:BB"_s), u"puqu_darkness_AA:BB"_s);
    EXPECT_EQ(core::printPrefs::puquDarkness.read(none, u"AA:BB"_s), 11);
    EXPECT_EQ(core::counterPrefs::activeCashier.key(u"s1"_s), u"active_cashier_s1"_s);
    EXPECT_EQ(QString(core::currencyPrefs::rateThb.name), u"rate_thb"_s);
    EXPECT_EQ(core::shopPrefs::shopLogoPath.read(none), std::nullopt);
}

// Readers that once each parsed a key their own way: the shop settings form, the counter,
// the receipts and the labels now read the same value from the same store.
TEST(DeclaredPrefs, EveryReaderOfAKeyReadsItAlike)
{
    base::MemoryPrefs prefs;
    prefs.setString(u"unit_label"_s, u"  "_s); // blank: the spot word's default
    prefs.setString(u"table_numbers"_s, u" 1,2 "_s);
    core::ShopConfigForm form;
    form.applyPrefs(prefs);
    const core::TablePlan plan = core::readTablePlan(prefs);
    EXPECT_EQ(form.unitLabel, u"ໂຕະ"_s);
    EXPECT_EQ(form.unitLabel, plan.unitLabel);
    EXPECT_EQ(form.tableNumbers, plan.tableNumbers);

    // No shop name stored: receipts, the counter and labels all show the same fallback.
    EXPECT_EQ(core::CounterPrefs::read(prefs).shopName, u"Vexlo Plondi"_s);
    EXPECT_EQ(core::labelShopName(prefs), core::CounterPrefs::read(prefs).shopName);
    EXPECT_EQ(form.shopName, core::CounterPrefs::read(prefs).shopName);
    prefs.setString(u"shop_name"_s, u"ຮ້ານນ້ອຍ"_s);
    EXPECT_EQ(core::labelShopName(prefs), u"ຮ້ານນ້ອຍ"_s);

    // The form writes back what it read, under the same names.
    form.shopName = u"ຮ້ານໃໝ່"_s;
    form.savePrefs(prefs);
    EXPECT_EQ(prefs.getString(u"unit_label"_s), u"ໂຕະ"_s);
    EXPECT_EQ(prefs.getString(u"table_numbers"_s), u"1,2"_s);
    EXPECT_EQ(core::CounterPrefs::read(prefs).shopName, u"ຮ້ານໃໝ່"_s);
}

// The car-wash commission is a number in the device's preferences and in the shop's
// configuration, read before the shop's currency is known: each reader rounds it once, half
// away from zero, to the whole units the settings field shows and the sale pays; a figure no
// money can be is none. The form writes a whole figure back as the number it read.
TEST(DeclaredPrefs, TheCommissionReadsAsTheWholeUnitsItShows)
{
    const struct
    {
        const char *name;
        base::Json stored;
        qint64 units;
        const char *field;
    } cases[] = {
            {"Whole", 1500, 1500, "1,500"},
            {"WholeAsReal", 1500.0, 1500, "1,500"},
            {"FractionUp", 1500.7, 1501, "1,501"},
            {"HalfAway", 1500.5, 1501, "1,501"},
            {"FractionDown", 1500.49, 1500, "1,500"},
            {"Text", "1500", 0, ""},
            {"PastMoney", 1e300, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        base::MemoryPrefs prefs;
        prefs.setValue(u"carwash_commission"_s, c.stored);
        const core::WholeUnits read = core::CounterPrefs::read(prefs).carWashCommission;
        EXPECT_EQ(read.units(), c.units);
        EXPECT_EQ(read.in(u"LAK"_s), base::Money::ofUnits(c.units, u"LAK"_s));
        EXPECT_EQ(read.in(u"THB"_s), base::Money::ofUnits(c.units, u"THB"_s));
        core::ShopConfigForm form;
        form.applyPrefs(prefs);
        EXPECT_EQ(form.carWashCommission, QString::fromUtf8(c.field));
        const auto fromConfig = core::CounterConfig::read(base::Json{{"carWashCommission", c.stored}});
        if (c.stored.is_number())
            EXPECT_EQ(fromConfig.carWashCommission, read);
        else
            EXPECT_FALSE(fromConfig.carWashCommission.has_value());

        base::MemoryPrefs saved;
        form.savePrefs(saved);
        EXPECT_EQ(core::counterPrefs::carWashCommission.read(saved), read);
        if (c.stored.is_number_float() && c.stored.get<double>() == double(c.units))
            EXPECT_EQ(saved.value(u"carwash_commission"_s)->dump(), prefs.value(u"carwash_commission"_s)->dump());
    }
}
