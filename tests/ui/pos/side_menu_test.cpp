// The counter's side menu on the counter screen: who is offered what, hiding, the language,
// the pages its items open, the settings hand-off and logout.

#include "base/async.h"
#include "core/counter/cashier_switch.h"
#include "core/menu/menu_hidden_set.h"
#include "data/store/pos_repository.h"
#include "ui/cart/counter_lists.h"
#include "ui/print_set.h"
#include "ui/sidemenu/counter_menu.h"
#include "ui/cart/counter_settings.h"
#include "ui/cart/pos_screen_model.h"
#include "ui/sidemenu/side_menu.h"
#include "ui/kit/theme/locale_notifier.h"
#include "ui/kit/pages/navigator.h"

#include "core/print/fake_printing.h"
#include "ui/pos/counter_fixture.h"
#include "ui/printing/printing_services.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// Opens the drawer on a real counter screen and finds its rows by object name, "menu-" followed by
// the item's id. The lookups skip widgets that are hidden within the drawer, so a null from row()
// means the user is not offered that item.
class SideMenuTest : public countertest::CounterScreenTest
{
protected:
    void TearDown() override
    {
        // Some tests switch to English; the Lao texts compared in the others need the language put
        // back.
        notifiers.locale.setValue(u"lo"_s);
        CounterScreenTest::TearDown();
    }
    void openMenu()
    {
        click("posMenu");
        settle();
    }
    // The visible widget named `name` inside the drawer (rebuilt drawers leave old rows for a
    // turn of the event loop).
    template<typename T = QAbstractButton> T *inMenu(const QString &name) const
    {
        // Looked up anew on each call, because the drawer may have been closed or rebuilt since
        // the last one. Without a drawer the result is null, which reads as "not offered".
        auto *menu = find<QWidget>("posSideMenu");
        if (!menu)
            return nullptr;
        for (T *w : menu->findChildren<T *>(name))
            if (w->isVisibleTo(menu))
                return w;
        return nullptr;
    }
    QAbstractButton *row(const QString &id) const { return inMenu(u"menu-"_s + id); }
    QString rowText(const QString &id) const
    {
        // A missing row and a row without a label both give an empty text, so a comparison fails
        // cleanly in either case.
        QAbstractButton *r = row(id);
        QLabel *label = r ? r->findChild<QLabel *>(u"label"_s) : nullptr;
        return label ? label->text() : QString();
    }
    // Needs an open drawer, as the lookup is used unchecked. Headers hidden within the drawer are
    // left out.
    QStringList headers() const
    {
        QStringList out;
        auto *menu = find<QWidget>("posSideMenu");
        for (QLabel *h : menu->findChildren<QLabel *>(u"menu-group-header"_s))
            if (h->isVisibleTo(menu))
                out << h->text();
        return out;
    }
};

TEST_F(SideMenuTest, BuiltInRolesSeeTheirItems)
{
    struct Case
    {
        const char *role;
        QStringList present;
        QStringList absent;
        // Whether the row that opens the menu editor is offered; a cashier does not get it.
        bool editRow;
    };
    const Case cases[] = {
            {"Cashier", {u"pos"_s, u"expenses"_s, u"shift"_s, u"settings"_s},
                    {u"purchasing"_s, u"branches"_s, u"promo"_s, u"stock"_s, u"tableQr"_s,
                            u"report"_s, u"staffSales"_s, u"staff"_s, u"audit"_s, u"pinSwitch"_s,
                            u"backdate"_s},
                    false},
            {"Manager", {u"branches"_s, u"promo"_s, u"stock"_s, u"tableQr"_s, u"report"_s,
                                u"staffSales"_s},
                    {u"purchasing"_s, u"staff"_s, u"audit"_s, u"backdate"_s}, true},
            {"Admin", {u"backdate"_s, u"purchasing"_s, u"branches"_s, u"promo"_s, u"stock"_s,
                              u"tableQr"_s, u"report"_s, u"staffSales"_s, u"staff"_s, u"audit"_s},
                    // PIN switching off, no vendor flag, no held bills, crop buying or car wash;
                    // tickets and rent are hidden by default.
                    {u"pinSwitch"_s, u"admin"_s, u"holds"_s, u"agri"_s, u"commission"_s,
                            u"tickets"_s, u"rent"_s},
                    true},
    };
    for (const Case &c : cases) {
        // Names the role in each failure, since the same checks run for all three.
        SCOPED_TRACE(c.role);
        open(c.role);
        openMenu();
        ASSERT_TRUE(shown("posSideMenu"));
        for (const QString &id : c.present)
            EXPECT_TRUE(row(id)) << id.toStdString();
        for (const QString &id : c.absent)
            EXPECT_FALSE(row(id)) << id.toStdString();
        EXPECT_EQ(inMenu(u"menu-edit"_s) != nullptr, c.editRow);
        EXPECT_EQ(inMenu<QLabel>(u"sideMenuRole"_s)->text(), ui::roleLabel(QString::fromLatin1(c.role)));
        EXPECT_EQ(inMenu<QLabel>(u"sideMenuShift"_s)->text(), u"● ປິດກະຢູ່"_s);
        // Swaps the counter for an empty page, so the next role starts with a newly built screen
        // and drawer.
        root->navigator()->replaceAll(new QWidget);
        settle();
    }
}

TEST_F(SideMenuTest, AlwaysShownItemsIgnoreHidingAndAreNotCounted)
{
    open("Admin");
    screen()->model()->settings()->setMenuHidden(
            {u"pos"_s, u"shift"_s, u"settings"_s, u"manual"_s, u"admin"_s});
    openMenu();
    for (const QString &id : {u"pos"_s, u"shift"_s, u"settings"_s, u"manual"_s})
        EXPECT_TRUE(row(id)) << id.toStdString();
    // None of the five hidden ids is counted, so the row shows its plain text without a number.
    EXPECT_EQ(inMenu(u"menu-edit"_s)->text(), u"ແກ້ເມນູ · ເຊື່ອງສິ່ງທີ່ບໍ່ໃຊ້"_s);

    screen()->model()->settings()->setMenuHidden({u"debt"_s, u"kitchen"_s, u"pos"_s});
    openMenu();
    EXPECT_FALSE(row(u"debt"_s));
    // Three ids are hidden but pos is always shown, so the count is 2.
    EXPECT_EQ(inMenu(u"menu-edit"_s)->text(), u"ແກ້ເມນູ · ເຊື່ອງ 2 ລາຍການ"_s);
}

TEST_F(SideMenuTest, EnglishRelabelsTheOpenDrawer)
{
    for (const char *id : {"o1", "o2", "o3"})
        shop->documents().setDoc(u"online_orders"_s, QString::fromLatin1(id),
                base::Json{{"status", "new"}, {"createdMs", clock.nowMs()}});
    open("Admin");
    openMenu();
    EXPECT_EQ(rowText(u"pos"_s), u"ໜ້າຂາຍ"_s);
    // Finds the row again on each call: the change of language rebuilds the drawer, and a label
    // kept from before could be gone.
    auto badge = [this] {
        QLabel *b = row(u"online"_s)->findChild<QLabel *>(u"badge"_s);
        return b ? b->text() : QString();
    };
    // The three orders stored with the status "new" give the number on the badge.
    EXPECT_EQ(badge(), u"3 ໃໝ່"_s);
    notifiers.locale.setValue(u"en"_s);
    // The drawer stays open across the change, so the new texts must come from the rebuilt rows
    // and not from opening it again.
    settle();
    EXPECT_EQ(rowText(u"pos"_s), u"Sell"_s);
    EXPECT_EQ(rowText(u"update"_s), u"Check for updates"_s);
    EXPECT_TRUE(headers().contains(u"Money & reports"_s)) << headers().join(u'|').toStdString();
    EXPECT_EQ(inMenu(u"menu-edit"_s)->text(), u"Edit menu · 2 hidden"_s) << "tickets and rent";
    EXPECT_EQ(inMenu(u"sideMenuLogout"_s)->text(), u"Logout"_s);
    EXPECT_EQ(badge(), u"3 new"_s);
}

TEST_F(SideMenuTest, ItemsOpenTheirPagesOrThePlaceholder)
{
    // Stand-ins for registered pages (the real ones need the runtime); promotions is a dialog.
    pages.add(ui::pages::pendingPayments, [](const ui::ShopArgs &) {
        auto *page = new QWidget;
        page->setObjectName(u"pendingStandIn"_s);
        return page;
    });
    // The return type is spelled out because the lambda would otherwise return a QDialog pointer
    // and not the QWidget pointer of a page factory.
    pages.add(ui::pages::promotions, [](const ui::ShopArgs &) -> QWidget * {
        auto *dialog = new QDialog;
        dialog->setObjectName(u"promotionsStandIn"_s);
        return dialog;
    });
    pages.add(ui::pages::debt, [](const ui::ShopArgs &) -> QWidget * {
        auto *page = new QWidget;
        page->setObjectName(u"debtStandIn"_s);
        return page;
    });
    open("Admin");
    openMenu();
    row(u"pending"_s)->click();
    settle();
    EXPECT_FALSE(shown("posSideMenu")) << "the drawer closes first";
    EXPECT_EQ(topName(), u"pendingStandIn"_s);
    // Back to the counter, whose menu button the next step needs.
    root->navigator()->pop();
    settle();

    openMenu();
    row(u"promo"_s)->click();
    settle();
    auto *promo = find<QDialog>("promotionsStandIn");
    ASSERT_TRUE(promo);
    EXPECT_TRUE(promo->isVisible());
    // A page that is a dialog is not put on the navigator, so the counter stays the top page.
    EXPECT_EQ(topName(), u"posScreen"_s) << "shown as a dialog over the counter";
    // Closed so that it no longer lies over the counter when the menu is opened again.
    promo->close();
    settle();

    openMenu();
    row(u"debt"_s)->click();
    settle();
    EXPECT_EQ(topName(), u"debtStandIn"_s);
}

TEST_F(SideMenuTest, LeavingSettingsRereadsThePreferences)
{
    open("Admin");
    ASSERT_FALSE(screen()->model()->settings()->prefs().useHoldBills);
    openMenu();
    EXPECT_FALSE(row(u"holds"_s));
    row(u"settings"_s)->click();
    settle();
    ASSERT_EQ(topName(), u"settingsScreen"_s);
    // Written straight to the preferences while the settings page is open, as its own controls
    // would do. The counter's model still holds the old values and has to read them again on the
    // way back.
    prefs.setBool(u"use_hold_bills"_s, true);
    prefs.setString(u"printerSize"_s, u"58mm"_s);
    click("settingsBack");
    settle();
    testsupport::spin(5);
    EXPECT_TRUE(screen()->model()->settings()->prefs().useHoldBills);
    EXPECT_EQ(screen()->model()->settings()->prefs().printerSize, u"58mm"_s);
    // A new drawer is needed to see the effect, since the row depends on the preference just
    // reread.
    openMenu();
    EXPECT_TRUE(row(u"holds"_s));
}

TEST_F(SideMenuTest, SettingsReachThePrintersTheZonesAndThePlaceholderForTheRest)
{
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    printingServices = uitest::onThisComputer({&prefs, &printing, &urls, &clock, nullptr, nullptr, &printRelay});
    // Declared after the two fakes, so it runs before they are destroyed and printingServices does
    // not keep pointers to them. It also runs when an ASSERT leaves the test early.
    const auto reset = qScopeGuard([this] { printingServices = uitest::onThisComputer({.relay = &printRelay}); });
    // The zone editor, the categories, the kept-aside records, the shop configuration and the local data read
    // the runtime's store, which this counter has not: stand-ins by their ids (their own tests
    // cover them).
    for (ui::PageId<ui::ShopArgs> id : {ui::pages::zoneSettings, ui::pages::categoryManager, ui::pages::quarantine,
                 ui::pages::shopConfig, ui::pages::localData}) {
        // The id is captured by value, because the factory is called long after the loop variable
        // has gone.
        pages.add(id, [id](const ui::ShopArgs &args) {
            auto *page = new QWidget;
            page->setObjectName(QString(id) + u"StandIn"_s);
            // Leaves a trace of the arguments on the page, so the test can see which shop it was
            // opened for.
            page->setProperty("shopId", args.user.shopId);
            return page;
        });
    }
    open("Admin");
    // Starts from the counter and ends on the settings page. An ASSERT in here leaves only the
    // lambda, and the checks after it in the loop then fail on their own.
    auto openSettings = [&] {
        openMenu();
        row(u"settings"_s)->click();
        settle();
        ASSERT_EQ(topName(), u"settingsScreen"_s);
        EXPECT_EQ(labelText("settingsTitle"), u"ຕັ້ງຄ່າ & ສຳຮອງຂໍ້ມູນ"_s);
    };
    struct Case
    {
        const char *row;
        const char *page;
    };
    const Case cases[] = {{"settingsPrinter", "printerSettingsScreen"},
            {"settingsPrintRoles", "printRolesScreen"}, {"settingsZones", "zoneSettingsStandIn"},
            {"settingsCategories", "categoryManagerStandIn"}, {"settingsQuarantine", "quarantineStandIn"},
            {"settingsShopConfig", "shopConfigStandIn"}, {"settingsLocalData", "localDataStandIn"}};
    for (const Case &c : cases) {
        openSettings();
        click(c.row);
        settle();
        EXPECT_EQ(topName(), QString::fromLatin1(c.page)) << c.row;
        if (QString::fromLatin1(c.page).endsWith(u"StandIn"_s))
            EXPECT_EQ(top()->property("shopId").toString(), u"s1"_s) << "opened for the user's shop";
        // Two pops per case, from the page to the settings and from there to the counter, where
        // openSettings() has to begin.
        root->navigator()->pop();
        settle();
        EXPECT_EQ(topName(), u"settingsScreen"_s) << "back to the settings from " << c.row;
        root->navigator()->pop();
        settle();
    }
}

TEST_F(SideMenuTest, SettingsShowTheCardsTheUserMay)
{
    struct Case
    {
        const char *role;
        bool shop;
        bool printers;
    };
    // The shop and backup sections go together, so one flag covers both. The printers are open to
    // a cashier as well, who has to be able to print.
    const Case cases[] = {{"Admin", true, true}, {"Cashier", false, true}};
    for (const Case &c : cases) {
        open(c.role);
        openMenu();
        row(u"settings"_s)->click();
        settle();
        ASSERT_EQ(topName(), u"settingsScreen"_s) << c.role;
        EXPECT_EQ(shown("settingsSectionShop"), c.shop) << c.role;
        EXPECT_EQ(shown("settingsSectionBackup"), c.shop) << c.role;
        EXPECT_EQ(shown("settingsSectionPrinters"), c.printers) << c.role;
        root->navigator()->pop();
        settle();
    }
}

TEST_F(SideMenuTest, SettingsAreBuiltAgainInTheNewLanguage)
{
    open("Admin");
    openMenu();
    row(u"settings"_s)->click();
    settle();
    ASSERT_EQ(topName(), u"settingsScreen"_s);
    notifiers.locale.setValue(u"en"_s);
    settle();
    // Removes the old widgets that are waiting for deletion, so the lookups by name below find the
    // new ones.
    uitest::flushDeletes();
    EXPECT_EQ(labelText("settingsTitle"), u"Settings & Backup"_s);
    EXPECT_TRUE(shown("settingsPrinter")) << "the rows are there again";
    // Registered after the settings page was built, which works because the page is looked up when
    // the row is clicked.
    pages.add(ui::pages::localData, [](const ui::ShopArgs &) {
        auto *page = new QWidget;
        page->setObjectName(u"localDataStandIn"_s);
        return page;
    });
    click("settingsLocalData");
    settle();
    EXPECT_EQ(topName(), u"localDataStandIn"_s) << "and still open their pages";
}

TEST_F(SideMenuTest, EditorChoiceReachesTheShopConfiguration)
{
    open("Admin");
    openMenu();
    inMenu(u"menu-edit"_s)->click();
    settle();
    auto *debt = find<QWidget>("menu-toggle-debt");
    ASSERT_TRUE(debt);
    auto *toggle = debt->findChild<QAbstractButton *>(u"switch"_s);
    ASSERT_TRUE(toggle);
    // The switch changes only the editor's own state; the choice takes effect with the save below.
    toggle->click();
    click("menu-save");
    settle();
    // The choice must arrive in two places: the running counter's settings and the shop
    // configuration in the store.
    EXPECT_TRUE(screen()->model()->settings()->menuHidden().contains(u"debt"_s));
    EXPECT_TRUE(core::menuHiddenOf(shop->documents().shopConfig()).contains(u"debt"_s));
    openMenu();
    EXPECT_FALSE(row(u"debt"_s));
}

TEST_F(SideMenuTest, BothLogoutsForgetTheCashierAndShowTheLogin)
{
    for (const char *control : {"posSignOut", "sideMenuLogout"}) {
        SCOPED_TRACE(control);
        open("Admin");
        // Planted after the screen is open, so the later check shows that the logout removed it
        // and not that it was never there.
        prefs.setString(core::cashierPrefKey(u"s1"_s), u"staff9"_s);
        if (QLatin1String(control) == QLatin1String("sideMenuLogout")) {
            openMenu();
            inMenu(u"sideMenuLogout"_s)->click();
        } else {
            click(control);
        }
        // The logout ends some turns of the event loop later, so the login page is waited for
        // before the traces of the cashier are checked.
        ASSERT_TRUE(waitForTop("cloudLoginScreen"));
        EXPECT_FALSE(prefs.contains(core::cashierPrefKey(u"s1"_s)));
        EXPECT_TRUE(staff.cashier.uid().isEmpty());
    }
}

TEST_F(SideMenuTest, PrizesAreManagedOnlyByThoseWhoMayManageMembers)
{
    for (const auto &[role, allowed] : {std::pair{"Cashier", false}, std::pair{"Manager", true}}) {
        SCOPED_TRACE(role);
        open(role);
        // Started without waiting for its end, so the test can look at the page it opens. For a
        // cashier it has to end silently, with neither a page nor a message.
        base::spawn(screen()->menu()->manageRewards(), u"test: prizes"_s);
        settle();
        EXPECT_EQ(topName() == u"rewardManagementScreen"_s, allowed);
        EXPECT_FALSE(openDialog("actionDialog")) << "no message either way";
    }
    const ui::CounterTools tools = screen()->menu()->tools();
    // The colour 0xFF00FF00 is stored as the plain number 4278255360. The whole text is compared,
    // so the order of the keys counts too.
    tools.saveRewards({core::Reward(u"r1"_s, u"ນ້ຳ"_s, 0xFF00FF00, 2)});
    EXPECT_EQ(tools.rewards().size(), 1);
    EXPECT_EQ(prefs.getString(u"rewards"_s),
            uR"([{"id":"r1","name":"ນ້ຳ","color":4278255360,"weight":2}])"_s);
}

TEST_F(SideMenuTest, GameChangesOnlyMembersOfTheList)
{
    shop->documents().setDoc(u"members"_s, u"m1"_s, base::Json{{"name", "Ka"}, {"points", 100}});
    open("Admin");
    ASSERT_EQ(screen()->model()->lists()->members().size(), 1);
    const ui::CounterTools tools = screen()->menu()->tools();
    core::Member stranger(u"m9"_s, u"X"_s, QString());
    // m9 is not in the counter's list, so the change is dropped and the members are not written to
    // the preferences at all.
    tools.memberChanged(stranger);
    EXPECT_FALSE(prefs.contains(u"members"_s));
    // A copy: setting the points on it changes nothing in the list until memberChanged() hands it
    // back. The points then go from 100 to 50 both in the list and in the stored text.
    core::Member ka = tools.members().first();
    ka.points = 50;
    tools.memberChanged(ka);
    EXPECT_EQ(screen()->model()->lists()->members().first().points, 50);
    EXPECT_TRUE(prefs.getString(u"members"_s).contains(u"\"points\":50"_s));
}

} // namespace
