/*
 * Runs the counter's session model without a screen: opening, preferences, today's sales, shop
 * configuration, queue numbers and cashier switching. `open` builds a model over the fixture's
 * repository, preferences, clock, `staff` and `finance`, and lets the queued preference read run.
 * Later configuration is written to `shop` and passed on by `deliver`, after which the tests read
 * the settings, the lists, `staff`, `finance` and the preferences. These objects outlive a single
 * model, so a test can open a second counter and see what the first one left behind.
 */
#include "ui/cart/counter_lists.h"
#include "support/money_values.h"
#include "ui/cart/counter_settings.h"
#include "ui/cart/pos_screen_model.h"

#include "base/prefs.h"
#include "core/counter/cashier_switch.h"
#include "core/counter/queue_rules.h"
#include "core/money/shop_currency.h"
#include "core/money/shop_finance.h"
#include "core/staff/till_staff.h"
#include "data/repo_fixture.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

using namespace repotest;

namespace {

// The model works through pointers to the preferences, the clock and the staff held here and in
// the base fixture, so it has to go before them.
class CounterSessionTest : public RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        // The preferences live in a real file under the test's own path, so a test can open the
        // file again to play a restart of the application.
        prefs = std::make_unique<base::FilePrefs>(path(QStringLiteral("prefs.json")));
    }
    void TearDown() override
    {
        // Dropped before the base fixture takes down the repository the model was opened on.
        model.reset();
        RepoTest::TearDown();
    }

    // The shop id `s1` matters to the tests: it is the end of keys such as `active_cashier_s1` and
    // the value stored as `shop_prefs_owner`.
    static core::ShopUser user(const char *role = "Admin")
    {
        core::ShopUser u;
        u.name = "Owner";
        u.role = role;
        u.shopId = "s1";
        return u;
    }
    // Opens the counter and lets the preference read finish.
    void open(const char *role = "Admin")
    {
        // On a second call the new model is built before the assignment destroys the old one, so
        // both exist for a moment.
        model = std::make_unique<ui::PosScreenModel>(user(role), ui::SignInServices{.staff = &staff});
        staff.cashier.signIn("Owner", role, "owner");
        model->openCounter(
                {shop, prefs.get(), &clock, &random, nullptr, &staff, {.finance = &finance}});
        // Runs what is due now without moving the time. Before this step the preferences count as
        // not loaded, which the test on closing makes use of.
        clock.advance(0);
    }
    ui::CounterSettings &settings() { return *model->settings(); }

    // With `withCashier` false the Admin's entry stands alone, which is too little for switching
    // to be in force.
    Json pins(bool withCashier = true)
    {
        Json entries = {{"owner", {{"name", "Owner"}, {"role", "Admin"}, {"pin", "h1"}}}};
        if (withCashier)
            entries["c1"] = {{"name", "Bee"}, {"role", "Cashier"}, {"pin", "h2"}};
        return entries;
    }

    core::TillStaff staff; // who is at the till, fresh for each test
    core::ShopFinance finance; // the money settings the counter applies the configuration into
    std::unique_ptr<base::FilePrefs> prefs;
    std::unique_ptr<ui::PosScreenModel> model;
};

} // namespace

TEST_F(CounterSessionTest, FreshDeviceDefaultsAndOneDisplayKey)
{
    open();
    const core::CounterPrefs &p = settings().prefs();
    EXPECT_TRUE(settings().prefsLoaded());
    EXPECT_DOUBLE_EQ(p.pointValue, 100);
    EXPECT_EQ(p.printerSize, "80mm");
    EXPECT_EQ(p.shopName, "Vexlo Plondi");
    EXPECT_EQ(p.notificationSound, "bell.mp3");
    // Just the tail of one to four digits may vary; the part before it must match exactly.
    EXPECT_TRUE(QRegularExpression("^d1735689600000\\d{1,4}$").match(p.displayKey).hasMatch())
            << p.displayKey.toStdString();
    const QString key = p.displayKey;
    EXPECT_EQ(prefs->getString("display_key"), key);
    EXPECT_EQ(settings().categories().size(), 5);

    // The next start of the application reads the stored key back.
    model.reset();
    // Reading the file anew shows that the key was saved and not merely held in memory. The model
    // is reset first because it still points at the old preferences object. The clock moves on 5
    // seconds, so a key made afresh would come out different.
    prefs = std::make_unique<base::FilePrefs>(path(QStringLiteral("prefs.json")));
    clock.advance(5000);
    open();
    EXPECT_EQ(settings().prefs().displayKey, key);
}

TEST_F(CounterSessionTest, AnotherShopsHeaderIsClearedBeforeItIsRead)
{
    // The stored header belongs to `shopA` while the counter opens for `s1`. The settings must
    // show the defaults, the old name must be gone from the preferences, and the owner key must
    // name the new shop.
    prefs->setString("shop_prefs_owner", "shopA");
    prefs->setString("shop_name", "Shop A");
    prefs->setString("shop_phone", "021 111");
    prefs->setString("shop_qr_path", "/a/qr.png");
    open();
    EXPECT_EQ(settings().prefs().shopName, "Vexlo Plondi");
    EXPECT_EQ(settings().prefs().shopPhone, "");
    EXPECT_FALSE(settings().prefs().shopQrPath);
    EXPECT_FALSE(prefs->contains("shop_name"));
    EXPECT_EQ(prefs->getString("shop_prefs_owner"), "s1");

    // The shop's own configuration fills the header; blanks never erase it.
    shop->documents().saveShopConfig({{"shopName", " Mai Cafe "}, {"shopPhone", ""}});
    deliver();
    // The name is trimmed, " Mai Cafe " to "Mai Cafe", and lands both in the settings and in the
    // preferences.
    EXPECT_EQ(settings().prefs().shopName, "Mai Cafe");
    EXPECT_EQ(prefs->getString("shop_name"), "Mai Cafe");
    shop->documents().saveShopConfig({{"shopName", "  "}});
    deliver();
    EXPECT_EQ(settings().prefs().shopName, "Mai Cafe");
}

TEST_F(CounterSessionTest, TodaysSalesAreListedOnceAndClosingStopsLateWork)
{
    auto sale = [this](const char *id, qint64 ms) {
        core::CartItem line(core::Product("p1", "Tea", testmoney::kip(10000), "Drink", ""), "M", "", {}, 1,
                base::Money::fromDouble(10000, finance.code()));
        core::Order o(id, "Owner", core::DateTime::fromMs(ms), {line}, "Cash",
                base::Money::fromDouble(10000, finance.code()),
                base::Money::fromDouble(0, finance.code()),
                base::Money::fromDouble(10000, finance.code()), 1);
        // The order passes through its JSON form so that the id can be taken out altogether; an
        // empty id would still be an id field.
        Json m = o.toJson();
        if (!*id)
            m.erase("id"); // the store gives it its own id
        shop->orders().saveOrderMap(m);
    };
    sale("INV-1", clock.nowMs());
    sale("", clock.nowMs());
    sale("INV-0", clock.nowMs() - 8 * 3600 * 1000); // 23:00 the day before

    open();
    // Three sales were saved and two are expected: the one from 23:00 belongs to yesterday. The
    // sale saved without an id must come back with one.
    ASSERT_EQ(model->lists()->sales().size(), 2);
    for (const core::Order &o : model->lists()->sales())
        EXPECT_FALSE(o.id.isEmpty());
    // Loading once more must leave two sales; adding to the list would make four.
    testsupport::run(model->lists()->loadToday());
    EXPECT_EQ(model->lists()->sales().size(), 2) << "a reload replaces, never appends";

    // Closing while the preferences are on their way: nothing is applied afterwards.
    model = std::make_unique<ui::PosScreenModel>(user(), ui::SignInServices{.staff = &staff});
    model->openCounter({shop, prefs.get(), &clock, &random, nullptr, &staff});
    model->dispose();
    clock.advance(0);
    EXPECT_FALSE(model->settings()->prefsLoaded());
    EXPECT_TRUE(model->lists()->sales().isEmpty());
    shop->catalogue().saveProduct(core::Product("p9", "Tea", testmoney::kip(5000), "Drink", ""));
    deliver();
    EXPECT_TRUE(model->lists()->products().isEmpty()) << "watches stop at dispose";
}

// The cases run in order on one open counter and lean on each other: a setting that one case
// leaves behind is what a later case expects to find, so their order must be kept.
TEST_F(CounterSessionTest, ShopConfigurationRules)
{
    open();
    // Index 3 is valid among the five default categories, and still valid among the four that come
    // later, but not among two.
    settings().setTabIndex(3);
    struct Case
    {
        const char *name;
        Json config;
        std::function<void()> check;
    };
    const Json cats = Json::array({{{"value", "Drink"}, {"label", "ນ້ຳ"}, {"icon", "drink"}},
            {{"value", "Food"}, {"label", "ອາຫານ"}, {"icon", "food"}},
            {{"value", "Cake"}, {"label", "ເຄ້ກ"}, {"icon", "cake"}},
            {{"value", "Tools"}, {"label", "ເຄື່ອງມື"}, {"icon", "box"}}});
    // The same four values in the same order, but "Tools" now has the kind `drink`: a change that
    // must not rebuild the tabs.
    Json kindChanged = cats;
    kindChanged[3]["kind"] = "drink";
    Json relabelled = cats;
    relabelled[0]["label"] = "ເຄື່ອງດື່ມ";
    const Case cases[] = {
            {"UsdCountsAsKip", {{"baseCurrency", "USD"}, {"paymentEmv", " 000201 "}},
                    [&] {
                        EXPECT_TRUE(finance.isKip());
                        EXPECT_EQ(settings().paymentEmv(), "000201");
                    }},
            {"BahtShop",
                    {{"baseCurrency", "THB"}, {"paymentEmv", "000201"}, {"multiCurrency", true}},
                    [&] {
                        EXPECT_EQ(settings().paymentEmv(), "");
                        // The fallbacks `x` here and `true` below differ from the expected values,
                        // so the checks pass on values really written and not on missing keys.
                        EXPECT_EQ(prefs->getString("payment_emv", "x"), "");
                        EXPECT_FALSE(prefs->getBool("multi_currency", true));
                    }},
            {"VatShopSetsTheSharedTax", {{"taxMode", "vat"}, {"vatRate", 7}, {"taxId", "T-9"}},
                    [&] {
                        EXPECT_TRUE(finance.tax().isVat());
                        EXPECT_EQ(finance.tax().vatRate(), 7);
                        EXPECT_EQ(finance.tax().taxId(), "T-9");
                    }},
            {"NoTaxKeysClearTheSharedTax", {{"paymentEmv", "000201"}},
                    [&] {
                        EXPECT_EQ(finance.tax().mode(), "none");
                        EXPECT_EQ(finance.tax().taxId(), "");
                    }},
            {"KipShopMirrorsRates",
                    {{"multiCurrency", true}, {"exchangeRates", {{"THB", 650}, {"USD", "x"}}}},
                    [&] {
                        EXPECT_TRUE(prefs->getBool("multi_currency"));
                        EXPECT_DOUBLE_EQ(prefs->getDouble("rate_thb"), 650);
                        EXPECT_FALSE(prefs->contains("rate_usd"));
                    }},
            {"BlankUnitLabel", {{"unitLabel", "   "}, {"useTableOrders", true}},
                    [&] {
                        EXPECT_EQ(settings().unitLabel(), "ໂຕະ");
                        EXPECT_EQ(prefs->getString("unit_label"), "ໂຕະ");
                        EXPECT_TRUE(settings().prefs().useTableOrders);
                        EXPECT_EQ(settings().tableZones().size(), 1);
                        EXPECT_TRUE(prefs->getString("table_zones").contains("ໂຕະ"));
                        EXPECT_EQ(prefs->getString("kitchen_stations"), "[]");
                    }},
            {"RemovedUseTableOrdersKeepsField", {{"carWashCommission", "15"}},
                    [&] {
                        EXPECT_TRUE(settings().prefs().useTableOrders);
                        EXPECT_EQ(settings().prefs().carWashCommission, core::WholeUnits());
                    }},
            {"NewCategoriesRebuildKeepingIndex", {{"categories", cats}},
                    [&] {
                        EXPECT_EQ(settings().categories().size(), 4);
                        EXPECT_EQ(settings().tabIndex(), 3);
                        EXPECT_TRUE(prefs->getString("category_labels").contains("ເຄື່ອງມື"));
                    }},
            {"ChangedKindKeepsTabs", {{"categories", kindChanged}},
                    [&] {
                        EXPECT_EQ(settings().tabIndex(), 3);
                        EXPECT_EQ(settings().kindOf(core::Product("x", "Saw", testmoney::kip(1), "Tools", "")),
                                "drink");
                    }},
            {"RelabelledFewerTabsGoesToFirst",
                    {{"categories", Json::array({relabelled[0], relabelled[1]})}},
                    [&] { EXPECT_EQ(settings().tabIndex(), 0); }},
            {"BadCategoriesKeepTheCurrent",
                    {{"categories", Json::array({"Drink", {{"icon", "x"}}})}},
                    [&] { EXPECT_EQ(settings().categories().size(), 2); }},
    };
    int rebuilds = 0;
    QObject::connect(&settings(), &ui::CounterSettings::tabsRebuilt, [&] { ++rebuilds; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shop->documents().setDoc("config", "main", c.config); // replaces: removed keys are gone
        deliver();
        c.check();
    }
    // Two rebuilds, for the lists that changed the tabs: from five to four and from four to two.
    // The changed kind and the bad list add none.
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(CounterSessionTest, QueueNumbers)
{
    open();
    EXPECT_EQ(testsupport::run(model->nextQueueNo()), 1);
    // Orders 1 to 7 are stored for today, with number 4 voided. The next number is still 8, so a
    // void in the middle neither frees its number nor lowers the count.
    for (int n = 1; n <= 7; ++n) {
        Json o = orderMap(qPrintable(QStringLiteral("INV-%1").arg(n)), {{"p1", 1, 100, 0, 1}}, 100);
        o["queueNumber"] = n;
        o["status"] = n == 4 ? "voided" : "completed";
        o["dateMs"] = clock.nowMs();
        shop->orders().saveOrderMap(o);
    }
    // Peeking uses nothing up: the number handed out right after it is the same 8. After that the
    // peek gives 9 although no order with number 8 was saved.
    EXPECT_EQ(testsupport::run(model->peekQueue()), 8);
    EXPECT_EQ(testsupport::run(model->nextQueueNo()), 8);
    EXPECT_EQ(testsupport::run(model->peekQueue()), 9) << "8 was handed out";

    // The fallback counts today's sales in the list; 23:59:59 still belongs to its day.
    const QDateTime late(QDate(2025, 1, 1), QTime(23, 59, 59));
    QList<core::Order> sales;
    for (int i = 0; i < 12; ++i) {
        core::Order o;
        o.date = core::DateTime::fromQDateTime(late);
        sales << o;
    }
    core::Order tomorrow;
    tomorrow.date = core::DateTime::fromQDateTime(late.addSecs(1));
    sales << tomorrow;
    // Twelve sales fall on the day and the one at midnight does not, so the fallback is 12 + 1 =
    // 13. A queue number other than 0 is returned as it is, as the 5 below shows.
    EXPECT_EQ(core::queueOrFallback(0, sales, late), 13);
    EXPECT_EQ(core::queueOrFallback(5, sales, late), 5);
}

TEST_F(CounterSessionTest, CashierSwitchingRules)
{
    // Switching is in force only with an Admin and a non-Admin PIN, for an Admin account.
    EXPECT_FALSE(core::pinSwitchOnFor({{"pinSwitch", true}, {"staffPins", pins(false)}}, "Admin"));
    EXPECT_TRUE(core::pinSwitchOnFor({{"pinSwitch", true}, {"staffPins", pins()}}, "Admin"));
    EXPECT_FALSE(core::pinSwitchOnFor({{"pinSwitch", true}, {"staffPins", pins()}}, "Manager"));

    // A cashier saved on the device comes back at the first application only.
    const Json config = {{"pinSwitch", true}, {"staffPins", pins()},
            {"staffPerms", {{"c1", {{"sale.discount", true}}}}}};
    // Configuration and saved cashier are both in place before opening, so the first application
    // finds them together and brings Bee back with her own discount permission.
    shop->documents().saveShopConfig(config);
    prefs->setString("active_cashier_s1", "c1");
    open();
    EXPECT_TRUE(settings().pinSwitchOn());
    EXPECT_EQ(staff.cashier.name(), "Bee");
    EXPECT_EQ(staff.perms.role(), "Cashier");
    EXPECT_TRUE(staff.perms.can("sale.discount"));

    // No entry means the account itself takes over; the saved cashier is forgotten with it, so a
    // restart would not bring Bee back.
    settings().becomeCashier(std::nullopt, config); // the owner takes the till back by PIN
    EXPECT_FALSE(staff.cashier.switched());
    EXPECT_FALSE(prefs->contains("active_cashier_s1"));
    // Puts the key back by hand and saves the configuration again. If the restore ran at each
    // application, Bee would return here.
    prefs->setString("active_cashier_s1", "c1");
    shop->documents().saveShopConfig(config);
    deliver();
    EXPECT_FALSE(staff.cashier.switched()) << "the restore runs once per counter";

    // A switched-in cashier whose entry is deleted goes; the account comes back.
    settings().becomeCashier(core::staffPinOf(config, "c1"), config);
    EXPECT_EQ(staff.cashier.uid(), "c1");
    Json pinsWithout = pins(false);
    // The Manager's entry keeps a non-Admin PIN in the list, so switching stays in force. Bee
    // therefore leaves because her own entry is gone, not because switching was turned off.
    pinsWithout["m2"] = {{"name", "Kham"}, {"role", "Manager"}, {"pin", "h3"}};
    shop->documents().saveShopConfig({{"pinSwitch", true}, {"staffPins", pinsWithout}});
    deliver();
    EXPECT_FALSE(staff.cashier.switched());
    EXPECT_EQ(staff.perms.role(), "Admin");
    EXPECT_FALSE(prefs->contains("active_cashier_s1"));
}

// The PINs and the saved cashier are the ones that work for an Admin account above; the account's
// role is the one difference, and it is enough to ignore both.
TEST_F(CounterSessionTest, ManagerAccountNeverSwitches)
{
    shop->documents().saveShopConfig({{"pinSwitch", true}, {"staffPins", pins()}});
    prefs->setString("active_cashier_s1", "c1");
    open("Manager");
    EXPECT_FALSE(settings().pinSwitchOn());
    EXPECT_FALSE(staff.cashier.switched());
}

// Counters sharing what was last written leave `category_labels` alone while its text stays
// the same; a counter of its own writes it at opening.
TEST_F(CounterSessionTest, CategoryLabelsAreWrittenAgainOnlyWhenTheyChanged)
{
    // Handed over by pointer, so it has to outlive the counters opened with it; the plain `open`
    // at the end replaces the last of them while this still exists.
    ui::WrittenCategoryLabels written;
    auto openSharing = [&] {
        model = std::make_unique<ui::PosScreenModel>(user(), ui::SignInServices{.staff = &staff});
        ui::CounterServices services;
        services.repo = shop;
        services.prefs = prefs.get();
        services.clock = &clock;
        services.random = &random;
        services.staff = &staff;
        services.shared.categoryLabels = &written;
        model->openCounter(services);
        clock.advance(0);
    };
    openSharing();
    const QString labels = prefs->getString("category_labels");
    ASSERT_TRUE(labels.contains("Drink")) << labels.toStdString();
    EXPECT_EQ(written.text, labels);

    // A marker that any write would replace. The second counter compares its labels with
    // `written`, not with the preference, finds the same text and leaves the marker alone.
    prefs->setString("category_labels", "kept");
    openSharing();
    EXPECT_EQ(prefs->getString("category_labels"), "kept");

    // This counter is opened without the shared record, so it writes the labels at opening and the
    // marker is gone.
    open();
    EXPECT_EQ(prefs->getString("category_labels"), labels);
}
