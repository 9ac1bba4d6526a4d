// The branches screen over a real store: a branch without isActive is on, the switch writes
// isActive alone, the sheet trims and refuses a blank name, an edit keeps a branch off, and
// deleting the last one brings back the empty text.

#include "ui/settings/branch_management_screen.h"

#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Every step goes through the widgets, found by object names that end in the branch id, while
// results are read straight from the store, so the screen and the stored document are checked
// apart.
class BranchScreenTest : public uitest::StorePageTest
{
protected:
    void open()
    {
        root->navigator()->push(new ui::BranchManagementScreen(*shop, notifiers.locale));
        settle();
    }
    // Triggers the action directly on the row button's menu and never pops the menu up, which
    // would wait for a user. An action name that matches nothing triggers nothing and fails
    // nothing here, so the checks after a call have to notice it.
    void menu(const QString &id, const char *action)
    {
        for (QAction *a : find<QToolButton>(("branch-menu-" + id.toStdString()).c_str())->menu()->actions())
            if (a->objectName() == QLatin1String(action))
                a->trigger();
        settle();
    }
};

TEST_F(BranchScreenTest, AddEditSwitchAndDelete)
{
    shop->documents().setDoc(
            u"branches"_s, u"B1"_s, Json{{"name", "Main"}, {"address", "Vientiane"}});
    open();
    EXPECT_TRUE(find<QCheckBox>("branch-active-B1")->isChecked()) << "no isActive reads as on";

    click("add-branch");
    find<QLineEdit>("branch-field-name")->setText(u"   "_s);
    click("branch-save");
    EXPECT_EQ(shop->documents().docs(u"branches"_s).size(), 1u) << "a blank name writes nothing";
    click("add-branch");
    find<QLineEdit>("branch-field-name")->setText(u"  Market  "_s);
    find<QLineEdit>("branch-field-phone")->setText(u" 020 "_s);
    click("branch-save");
    // The order of the two documents is not relied on: the added one is picked by its trimmed
    // name.
    const auto docs = shop->documents().docs(u"branches"_s);
    ASSERT_EQ(docs.size(), 2u);
    const Json added = docs[0]["name"] == "Market" ? docs[0] : docs[1];
    EXPECT_EQ(added["phone"], "020");
    EXPECT_EQ(added["isActive"], true);

    // B1 was stored without isActive and shows as on, so this one click turns it off and writes
    // the field for the first time.
    click("branch-active-B1");
    const Json off = *shop->documents().doc(u"branches"_s, u"B1"_s);
    EXPECT_EQ(off["isActive"], false);
    EXPECT_EQ(off["name"], "Main") << "the switch writes isActive alone";
    EXPECT_EQ(off["address"], "Vientiane");
    menu(u"B1"_s, "branch-edit");
    EXPECT_EQ(find<QLineEdit>("branch-field-name")->text(), u"Main"_s);
    find<QLineEdit>("branch-field-address")->setText(u"Pakse"_s);
    click("branch-save");
    EXPECT_EQ((*shop->documents().doc(u"branches"_s, u"B1"_s))["isActive"], false)
            << "an edit keeps it off";
    EXPECT_EQ((*shop->documents().doc(u"branches"_s, u"B1"_s))["address"], "Pakse");

    menu(u"B1"_s, "branch-delete");
    click("action-close");
    EXPECT_TRUE(shop->documents().doc(u"branches"_s, u"B1"_s)) << "cancel keeps it";
    // Each branch is deleted by its own id and confirmed with the primary button. The empty text
    // is looked for only once both are gone.
    for (const Json &d : shop->documents().docs(u"branches"_s)) {
        menu(QString::fromStdString(d["id"].get<std::string>()), "branch-delete");
        click("action-primary");
    }
    EXPECT_EQ(find<QLabel>("branches-empty")->text(), u"ຍັງບໍ່ມີສາຂາ (No Branches Yet)"_s);
}

TEST_F(BranchScreenTest, TitleFollowsTheLanguage)
{
    open();
    EXPECT_EQ(labelText("branchesTitle"), u"ຈັດການສາຂາ (Branches)"_s);
    notifiers.locale.setValue(u"en"_s);
    EXPECT_EQ(labelText("branchesTitle"), u"Manage Branches"_s);
    // Puts Lao back, the language the first title check counts on.
    notifiers.locale.setValue(u"lo"_s);
}

} // namespace
