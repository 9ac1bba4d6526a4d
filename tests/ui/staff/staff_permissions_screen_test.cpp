// The permissions editor and the positions screen on real widgets over a SQLite store.

#include "ui/staff/staff_permissions_screen.h"
#include "ui/staff/staff_positions_screen.h"

#include "core/staff/perms.h"
#include "base/sqlite.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Opens the permissions editor and the positions screen on the fixture's navigator, clicks through
// them, and reads the outcome back from the shop config document. What the editor offers depends
// on two separate inputs: the role held in the shared staff.perms, and the signedInAdmin flag
// given to the page. SetUp puts Admin at the till, and a test that needs another role sets it
// before opening a page.
class StaffPermissionsTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        staff.perms.setRole(u"Admin"_s);
    }
    void TearDown() override
    {
        // The role is shared with the page through staff.perms, so it is cleared here before the
        // base fixture is torn down.
        staff.perms.reset();
        StorePageTest::TearDown();
    }
    // Opens the editor for the user u1 with no position. Passing false for signedInAdmin gives the
    // case where the roles are locked.
    ui::StaffPermissionsScreen *openUser(const QString &role, bool signedInAdmin = true)
    {
        auto *page = new ui::StaffPermissionsScreen(
                *shop, u"u1"_s, u"Noy"_s, role, std::nullopt, signedInAdmin, clock, staff.perms);
        root->navigator()->push(page);
        settle();
        return page;
    }
    // Visibility is asked relative to root, so it does not depend on the root itself being on
    // screen. A widget that does not exist also counts as not visible.
    bool visible(const char *name) { return find<QWidget>(name) && find<QWidget>(name)->isVisibleTo(root.get()); }
};

TEST_F(StaffPermissionsTest, ACashiersLockIsSavedAsOverridesWithAnAudit)
{
    audit.configure([] { return QString(); }, [] { return u"s1"_s; }, [] { return std::nullopt; });
    // The save closes the page, so a QPointer is needed: it turns null when the page is deleted,
    // where a plain pointer would dangle.
    QPointer<ui::StaffPermissionsScreen> page = openUser(u"Cashier"_s);
    EXPECT_TRUE(find<QCheckBox>("perm-sale.edit")->isChecked());
    EXPECT_TRUE(visible("money-warning"));
    click("lock-advised");
    EXPECT_FALSE(find<QCheckBox>("perm-sale.edit")->isChecked());
    EXPECT_FALSE(visible("money-warning"));
    EXPECT_TRUE(visible("perms-unsaved"));
    click("perms-save");
    EXPECT_FALSE(page);
    // Overrides are stored under the user's uid. The advised lock leaves six of them for a
    // Cashier, with false marking a permission taken away.
    const Json perms = shop->documents().shopConfig()["staffPerms"]["u1"];
    EXPECT_EQ(perms.size(), 6u);
    EXPECT_EQ(perms["shift.close"], false);
    // The change is in the shop repository's change log.
    const Json entries = audit.pending();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["kind"], "staff");
    EXPECT_EQ(entries[0]["target_id"], "u1");
    EXPECT_FALSE(entries[0]["changes"].empty());
}

TEST_F(StaffPermissionsTest, LeavingUnsavedAsksAndAFailedLoadKeepsSaveOff)
{
    openUser(u"Cashier"_s);
    // A Cashier has sale.edit by default, so this click unchecks it and leaves the page with an
    // unsaved change.
    click("perm-sale.edit");
    click("permsBack");
    ASSERT_TRUE(find<ui::ModalDialog>("perms-leave-question"));
    // Closing the question keeps the page open with the edit still in place.
    click("action-close");
    EXPECT_FALSE(find<QCheckBox>("perm-sale.edit")->isChecked());
    // The edit is still unsaved, so an ordinary way back would ask again; popUnasked leaves
    // without the question.
    root->navigator()->popUnasked();
    settle();

    // The override has to be saved before the table is dropped, since the save needs the table.
    // The next load then fails although u1 has something stored, and an enabled save button could
    // write over it.
    shop->documents().saveShopConfig(Json{{"staffPerms", {{"u1", {{"sale.void", false}}}}}});
    base::Statement(device->localDb().database().handle(), "DROP TABLE docs").run();
    openUser(u"Cashier"_s);
    EXPECT_TRUE(root->findChild<ui::ModalDialog *>()) << "the failed load shows its error";
    // isEnabledTo looks at the button's state below the page, so a page that is itself disabled
    // under the error dialog cannot make this check pass.
    EXPECT_FALSE(find<QPushButton>("perms-save")->isEnabledTo(find<QWidget>("staffPermissions")));
}

TEST_F(StaffPermissionsTest, TheOwnersTileOnlyForAnAdminAtTheTillAndRolesLockedOffTheOwnersDevice)
{
    // signedInAdmin stays true here, so the missing owner's tile comes from the Manager role at
    // the till.
    staff.perms.setRole(u"Manager"_s);
    openUser(u"Cashier"_s);
    EXPECT_FALSE(find<QWidget>("preset-Admin")) << "a Manager cannot make an owner";
    EXPECT_TRUE(find<QPushButton>("preset-Manager")->isEnabled());
    root->navigator()->popUnasked();
    settle();

    // With the flag off, the role tiles are locked but the single permissions can still be
    // changed.
    openUser(u"Cashier"_s, false);
    EXPECT_FALSE(find<QPushButton>("preset-Manager")->isEnabled());
    EXPECT_TRUE(visible("roles-locked"));
    EXPECT_TRUE(find<QCheckBox>("perm-sale.void")->isEnabled()) << "overrides stay editable";
}

TEST_F(StaffPermissionsTest, APositionsNewBaseReachesItsMembers)
{
    // Three users point at pos1, which is where the count of 3 in the row's line comes from.
    shop->documents().saveShopConfig(
            Json{{"staffPositions",
                         Json::array({{{"id", "pos1"}, {"name", "Store"}, {"base", "Cashier"},
                                 {"perms", Json::object()}}})},
                    {"staffPositionOf", {{"a", "pos1"}, {"b", "pos1"}, {"c", "pos1"}}}});
    auto *positions = new ui::StaffPositionsScreen(*shop, clock);
    root->navigator()->push(positions);
    settle();
    EXPECT_EQ(find<QLabel>("pos-row-pos1-line")->text(), u"ແມ່ແບບ ແຄຊເຊຍ · 3 ຄົນ"_s);
    // An empty uid together with a position makes the editor work on the position instead of on
    // one user.
    auto *page = new ui::StaffPermissionsScreen(*shop, QString(), u"Store"_s, u"Cashier"_s,
            core::positionById(shop->documents().shopConfig(), u"pos1"_s), true, clock,
            staff.perms);
    root->navigator()->push(page);
    settle();
    // An Admin is at the till and signed in, yet a position is not offered the owner's role as its
    // base.
    EXPECT_FALSE(find<QWidget>("preset-Admin"));
    click("preset-Manager");
    click("perms-save");
    const Json config = shop->documents().shopConfig();
    EXPECT_EQ(config["staffPositions"][0]["base"], "Manager");
    // The positions page stayed open beneath the editor, so its line has to change without the
    // page being opened again.
    EXPECT_EQ(find<QLabel>("pos-row-pos1-line")->text(), u"ແມ່ແບບ ຜູ້ຈັດການ · 3 ຄົນ"_s) << "the list follows the document";
}

TEST_F(StaffPermissionsTest, PositionsScreenCreatesAndDeletes)
{
    auto *positions = new ui::StaffPositionsScreen(*shop, clock);
    root->navigator()->push(positions);
    settle();
    EXPECT_TRUE(find<QLabel>("positions-empty"));
    click("pos-create");
    find<QLineEdit>("pos-name")->setText(u"  "_s);
    click("pos-name-save");
    EXPECT_FALSE(find<ui::ModalDialog>("pos-base-dialog")) << "blanks are no name";
    click("pos-create");
    find<QLineEdit>("pos-name")->setText(u"Store"_s);
    click("pos-name-save");
    // The new position's id is "pos" followed by the clock's milliseconds, so the time is fixed
    // before the base is chosen and the id can be checked below.
    clock.setNowMs(1700000000000);
    click("pos-base-Manager");
    EXPECT_NE(root->navigator()->top(), positions) << "the editor's page opens at once";
    root->navigator()->popUnasked();
    settle();
    const Json stored = shop->documents().shopConfig()["staffPositions"];
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"], "pos1700000000000");
    EXPECT_EQ(stored[0]["perms"], Json::object());

    // Calling remove brings up a question first; the position goes once the primary action is
    // clicked.
    positions->remove(
            *core::positionById(shop->documents().shopConfig(), u"pos1700000000000"_s), 0);
    settle();
    click("action-primary");
    EXPECT_TRUE(shop->documents().shopConfig()["staffPositions"].empty());
}

} // namespace
