// The shop configuration page on real widgets over a SQLite store: loading clean, the unsaved
// notice, the question on leaving, saving into the document and a store that refuses writes.

#include "ui/shopconfig/shop_config_dialog.h"

#include "base/prefs.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "core/money/shop_currency.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Drives the configuration page as a user would, clicking and typing into widgets found by object
// name, then reads the outcome from the widgets, the stored config document and the preferences.
// Each test prepares the store through the fixture, calls open() and follows the page through a
// QPointer, which turns null once the page is destroyed.
class ShopConfigDialogTest : public uitest::StorePageTest
{
protected:
    ui::ShopConfigDialog *open()
    {
        auto *page = new ui::ShopConfigDialog(prefs, shop, clock, finance);
        root->navigator()->push(page);
        settle();
        return page;
    }
};

} // namespace

TEST_F(ShopConfigDialogTest, TracksChangesAndAsksBeforeLeaving)
{
    // staffPins sits beside the shop name so that the save further down can be seen to keep an
    // entry this test never edits.
    shop->documents().saveShopConfig(
            Json{{"shopName", "Noy Cafe"}, {"staffPins", {{"u1", {{"pin", "h"}}}}}});
    QPointer<ui::ShopConfigDialog> page = open();
    EXPECT_EQ(find<QLineEdit>("shopConfigName")->text(), u"Noy Cafe"_s);
    EXPECT_FALSE(page->isDirty());
    EXPECT_FALSE(find<QLabel>("shopConfigUnsaved")->isVisible());

    // Two clicks bring the switch back to its loaded value, so the page has to compare values;
    // merely noting that something was touched would leave it dirty here.
    click("shopConfigHoldBills");
    click("shopConfigHoldBills");
    EXPECT_FALSE(page->isDirty());
    QTest::keyClicks(find<QLineEdit>("shopConfigAddress"), u"x"_s);
    EXPECT_TRUE(page->isDirty());
    EXPECT_TRUE(find<QLabel>("shopConfigUnsaved")->isVisible());

    click("shopConfigBack");
    ASSERT_TRUE(find<ui::ModalDialog>("shopConfigLeaveQuestion"));
    click("action-close"); // "ກັບຄືນໄປແກ້"
    ASSERT_TRUE(page);
    EXPECT_EQ(find<QLineEdit>("shopConfigAddress")->text(), u"x"_s);

    click("shopConfigSave");
    EXPECT_FALSE(page);
    const Json stored = shop->documents().shopConfig();
    EXPECT_EQ(stored["shopAddress"], "x");
    EXPECT_TRUE(stored.contains("staffPins"));
    EXPECT_EQ(prefs.getString(u"shop_address"_s), u"x"_s);
}

TEST_F(ShopConfigDialogTest, FailedWriteKeepsThePageAndItsEdits)
{
    QPointer<ui::ShopConfigDialog> page = open();
    QTest::keyClicks(find<QLineEdit>("shopConfigPhone"), u"020"_s);
    // A save may insert the row or update it, so each kind of write to docs gets its own trigger.
    // RAISE(ABORT) makes the statement fail with the given text.
    base::Statement(device->localDb().database().handle(),
            "CREATE TRIGGER refuse BEFORE INSERT ON docs BEGIN SELECT RAISE(ABORT, 'disk full'); END")
            .run();
    base::Statement(device->localDb().database().handle(),
            "CREATE TRIGGER refuse2 BEFORE UPDATE ON docs BEGIN SELECT RAISE(ABORT, 'disk full'); END")
            .run();
    click("shopConfigSave");
    // A page that closed despite the failed write would leave this pointer null and lose the typed
    // phone number.
    ASSERT_TRUE(page);
    EXPECT_TRUE(root->findChild<ui::ModalDialog *>());
    EXPECT_EQ(find<QLineEdit>("shopConfigPhone")->text(), u"020"_s);
    EXPECT_TRUE(find<QPushButton>("shopConfigSave")->isEnabledTo(page)); // the error dialog disables the pages below it
    EXPECT_EQ(prefs.getString(u"shop_phone"_s), u"020"_s); // preference writes already made stay
}
