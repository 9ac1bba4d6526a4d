// The staff screen over a real store: cashier switching by PIN, PINs set and removed, the
// owner's card, the sync note, and a delete the server answers as already gone.

#include "ui/staff/staff_screen.h"

#include "base/async.h"
#include "core/staff/perms.h"
#include "core/staff/staff_pin.h"
#include "data/staff/staff_api.h"
#include "data/store/pos_repository.h"
#include "support/server_process.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/staff/pin_pad.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Runs the staff screen over the device's user records and the shop config, where the PIN entries
// and the PIN switch are kept. Tests seed those two stores, open the page, act through its switch,
// card menus and PIN pad, then read the config back. The two sync tests also give the page an API
// factory for a local server process, and wait for pulling() to end before they look at the cards.
// The role in staff.perms decides what the cards offer, so it is set before the page is opened.
class StaffScreenTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        staff.perms.setRole(u"Admin"_s);
        // The owner's uid equals the shop id s1, which is also the uid handed to the page, so this
        // card is the one marked as "you".
        user(u"s1"_s, u"Owner"_s, u"Admin"_s);
        user(u"c1"_s, u"Noy"_s, u"Cashier"_s);
    }
    void TearDown() override
    {
        staff.perms.reset();
        StorePageTest::TearDown();
    }
    // Puts the record on the device as if it had come from the server. An empty role leaves the
    // field out altogether, which differs from storing an empty string.
    void user(const QString &uid, const QString &name, const QString &role)
    {
        Json doc{{"name", name.toStdString()}, {"shopId", "s1"}, {"email", "x@y.la"}};
        if (!role.isEmpty())
            doc["role"] = role.toStdString();
        device->documents().applyRemoteDoc(u"root:users"_s, uid, doc);
    }
    ui::StaffScreen *open(ui::StaffScreenTools tools = {})
    {
        // The page gets the same PIN keys the tests later pass to checkPin; with other keys a
        // stored PIN would not match.
        tools.pinKeys = signInServices.pinKeys;
        auto *page = new ui::StaffScreen(*device, *shop, u"s1"_s, staff.perms, std::move(tools));
        root->navigator()->push(page);
        settle();
        return page;
    }
    // The pad's create mode wants the PIN twice, with Next after each round. The final settle lets
    // the waiting page carry on and write its result.
    void enterTwice(const char *pin)
    {
        for (int round = 0; round < 2; ++round) {
            for (const char *c = pin; *c; ++c)
                click((std::string("pin-key-") + *c).c_str());
            click("pinNext");
        }
        settle();
    }
    // Finds an entry of a card's menu by object name. Null means the entry is not offered, but
    // also that the card has no menu or does not exist. Tests look the action up anew for each
    // use, since a redraw can replace the card and its menu.
    QAction *action(const QString &uid, const char *name)
    {
        auto *menu = find<QToolButton>(("staff-menu-" + uid.toStdString()).c_str());
        if (!menu || !menu->menu())
            return nullptr;
        for (QAction *a : menu->menu()->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }
    Json config() { return shop->documents().shopConfig(); }
};

TEST_F(StaffScreenTest, SwitchingOnAsksForTheOwnersPinFirst)
{
    open();
    // No owner's PIN is stored yet, so the switch opens the pad before anything is written.
    click("pin-switch");
    ASSERT_TRUE(find<ui::PinPadDialog>("pinPad"));
    EXPECT_EQ(find<QLabel>("pinTitle")->text(), u"ຕັ້ງ PIN ຂອງ Owner"_s);
    click("pinCancel");
    EXPECT_FALSE(config().contains("pinSwitch")) << "cancelled: nothing written";
    EXPECT_FALSE(find<QCheckBox>("pin-switch")->isChecked());

    click("pin-switch");
    enterTwice("1234");
    const Json stored = config();
    EXPECT_EQ(stored["pinSwitch"], true);
    EXPECT_EQ(stored["staffPins"]["s1"]["role"], "Admin");
    // s1 is passed twice because shop and owner share that id in this fixture.
    EXPECT_TRUE(core::checkPin(signInServices.pinKeys, stored, u"s1"_s, u"s1"_s, u"1234"_s));
    EXPECT_TRUE(find<QLabel>("pin-hint")) << "only the owner's PIN: the amber hint";
}

TEST_F(StaffScreenTest, NoOwnerRecordWritesNothing)
{
    // Takes away the owner's record that SetUp added. With nobody to set a PIN for, the switch
    // must neither open the pad nor write to the config.
    device->documents().applyRemoteDocDelete(u"s1"_s);
    open();
    click("pin-switch");
    EXPECT_FALSE(find<ui::PinPadDialog>("pinPad"));
    EXPECT_FALSE(config().contains("pinSwitch"));
}

TEST_F(StaffScreenTest, RemovingTheLastOwnerEntrySwitchesOffInTheSameWrite)
{
    shop->documents().saveShopConfig(Json{{"pinSwitch", true},
            {"staffPins",
                    {{"s1", {{"name", "Owner"}, {"role", "Admin"}, {"pin", "h1"}}},
                            {"c1", {{"name", "Noy"}, {"role", "Cashier"}, {"pin", "h2"}}}}}});
    open();
    EXPECT_TRUE(find<QLabel>("staff-haspin-c1"));
    // The cashier's entry goes first, while the owner's Admin entry still stands, so the switch
    // stays on. Removing the Admin entry next leaves no owner's PIN, and the switch goes off with
    // it.
    action(u"c1"_s, "staff-unpin")->trigger();
    settle();
    EXPECT_EQ(config()["pinSwitch"], true) << "a staff PIN leaves the switch";
    action(u"s1"_s, "staff-unpin")->trigger();
    settle();
    EXPECT_EQ(config()["pinSwitch"], false);
    EXPECT_TRUE(config()["staffPins"].empty());
}

TEST_F(StaffScreenTest, TheOwnersCardOffersOnlyPinEntriesAndOnlyToAnAdmin)
{
    // The empty role gives a record without the field, checked below to read as Cashier.
    user(u"m1"_s, u"Bee"_s, QString());
    open();
    EXPECT_EQ(find<QLabel>("staff-chip-s1")->text(), u"ເຈົ້າຂອງຮ້ານ (ທ່ານ)"_s);
    EXPECT_TRUE(action(u"s1"_s, "staff-pin"));
    EXPECT_FALSE(action(u"s1"_s, "staff-role"));
    EXPECT_FALSE(action(u"s1"_s, "staff-delete"));
    EXPECT_TRUE(action(u"m1"_s, "staff-delete"));
    EXPECT_EQ(find<QWidget>("staff-card-m1")->property("staffRole").toString(), u"Cashier"_s) << "no role reads as Cashier";

    action(u"s1"_s, "staff-pin")->trigger();
    settle();
    enterTwice("4321");
    // The owner's role is stored beside the PIN, so the config itself tells which entries belong
    // to an owner.
    EXPECT_EQ(config()["staffPins"]["s1"]["role"], "Admin");

    // The page is closed and opened again after the role changes, so that its cards are built for
    // a Manager.
    staff.perms.setRole(u"Manager"_s);
    root->navigator()->pop();
    settle();
    open();
    EXPECT_FALSE(action(u"s1"_s, "staff-pin")) << "a Manager at the till gets no owner's PIN";
    EXPECT_FALSE(action(u"s1"_s, "staff-unpin"));
    // The Manager can still set a cashier's PIN, so the two refusals above concern the owner's
    // card and not PINs as a whole.
    EXPECT_TRUE(action(u"c1"_s, "staff-pin"));
}

TEST_F(StaffScreenTest, TheRoleBadgeReadsInTypeOfItsOwnOnABandThatHoldsIt)
{
    open();
    auto *chip = find<QLabel>("staff-chip-c1");
    ASSERT_TRUE(chip);
    // fontInfo reports the font really in use after matching, not the one asked for. The two
    // checks below make sure the badge is large enough for its text in that font.
    EXPECT_GE(chip->fontInfo().pixelSize(), 12) << "not the counter's tiny count badge";
    EXPECT_GE(chip->height(), chip->fontMetrics().height());
    EXPECT_GE(chip->width(), chip->fontMetrics().horizontalAdvance(chip->text()));
}

TEST_F(StaffScreenTest, TheSyncNoteRetriesAndADeleteOfAGoneAccountStillCleansUp)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    QNetworkAccessManager nam;
    QString baseUrl = u"http://127.0.0.1:9"_s; // nothing listens
    ui::StaffScreenTools tools;
    // The factory reads baseUrl when it is called, so changing the variable later points the retry
    // at the running server without opening the page again.
    tools.api = [&] {
        return std::make_unique<data::StaffApi>(baseUrl, [&] { return std::optional<QString>(owner.token); }, nam, 2000);
    };
    tools.sessionAdmin = true;
    shop->documents().saveShopConfig(
            Json{{"staffPins", {{"c1", {{"name", "Noy"}, {"role", "Cashier"}, {"pin", "h2"}}}}}});
    ui::StaffScreen *page = open(tools);
    // The first pull has to fail before the note can be checked; settle then lets the page redraw.
    testsupport::spinUntil([&] { return !page->pulling(); });
    settle();
    ASSERT_TRUE(find<QWidget>("staff-sync-failed"));

    baseUrl = server.baseUrl();
    click("staff-retry");
    testsupport::spinUntil([&] { return !page->pulling(); });
    settle();
    EXPECT_FALSE(find<QWidget>("staff-sync-failed"));

    // This account is put on the device alone and was never made on the server, so the server has
    // nothing to delete. The record, the PIN and the log entry must be dealt with all the same.
    device->documents().applyRemoteDoc(u"root:users"_s, u"gone1"_s,
            Json{{"name", "Gone"}, {"shopId", "s1"}, {"role", "Cashier"}});
    shop->documents().saveShopConfig(Json{
            {"staffPins", {{"gone1", {{"name", "Gone"}, {"role", "Cashier"}, {"pin", "h3"}}}}}});
    settle();
    audit.configure([] { return QString(); }, [] { return u"s1"_s; }, [] { return std::nullopt; });
    action(u"gone1"_s, "staff-delete")->trigger();
    settle();
    click("action-primary");
    // The delete goes through the server, so the test waits for the local record to vanish. The
    // PIN is checked with no further wait and must be gone by then too.
    ASSERT_TRUE(testsupport::spinUntil(
            [&] { return !device->documents().doc(u"root:users"_s, u"gone1"_s).has_value(); }));
    EXPECT_FALSE(config()["staffPins"].contains("gone1")) << "the PIN goes with the account";
    const Json entries = audit.pending();
    ASSERT_EQ(entries.size(), 1u) << "the delete is in the change log";
    EXPECT_EQ(entries[0]["action"], "delete");
    EXPECT_EQ(entries[0]["target_id"], "gone1");
}

TEST_F(StaffScreenTest, APinMarkStaysWhenTheStaffListReloads)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    const auto member = server.createStaff(owner);
    QNetworkAccessManager nam;
    ui::StaffScreenTools tools;
    tools.api = [&] {
        return std::make_unique<data::StaffApi>(server.baseUrl(), [&] { return std::optional<QString>(owner.token); }, nam, 5000);
    };
    tools.sessionAdmin = true;
    tools.myUid = owner.uid;
    // The local record and the PIN are both keyed by the uid the server gave, so the reloaded list
    // refers to the same person.
    user(member.uid, u"Noy"_s, u"Cashier"_s);
    shop->documents().saveShopConfig(Json{{"staffPins",
            {{member.uid.toStdString(), {{"name", "Noy"}, {"role", "Cashier"}, {"pin", "h2"}}}}}});
    // The mark counts when both signs agree: the label on the card, and a menu entry that offers
    // to change the PIN rather than set one.
    const auto marked = [&] {
        QAction *set = action(member.uid, "staff-pin");
        return find<QLabel>(("staff-haspin-" + member.uid.toStdString()).c_str()) && set
                && set->text() == u"ປ່ຽນ PIN"_s;
    };
    for (int opening = 0; opening < 2; ++opening) { // each opening reloads the list from the server
        ui::StaffScreen *page = open(tools);
        ASSERT_TRUE(testsupport::spinUntil([&] { return !page->pulling(); }, 10000));
        settle();
        // Without this check a failed pull could pass unnoticed, with the mark shown from local
        // data alone.
        ASSERT_FALSE(find<QWidget>("staff-sync-failed"));
        ASSERT_TRUE(find<QWidget>(("staff-card-" + member.uid.toStdString()).c_str()));
        EXPECT_TRUE(marked()) << "opening " << opening;
        // A change of the list while the page is open redraws it with the mark.
        device->documents().applyRemoteDoc(u"root:users"_s, member.uid,
                Json{{"name", "Noy B"}, {"shopId", "s1"}, {"role", "Cashier"}, {"email", "x@y.la"}});
        settle();
        EXPECT_TRUE(marked()) << "opening " << opening;
        // Closing the page makes the next round build a new one, which pulls the list again.
        root->navigator()->pop();
        settle();
    }
}

} // namespace
