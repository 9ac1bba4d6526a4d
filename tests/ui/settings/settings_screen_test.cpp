// The settings screen offscreen: the cards each right shows, the 820 column, the switches
// stored at once (and the receipt ones read after the first view), the point value, the paper
// size and the sound, the language rebuild, and the two order maintenance tools.

#include "ui/settings/settings_screen.h"

#include "base/error.h"
#include "base/prefs.h"
#include "core/counter/device_settings.h"
#include "core/money/shop_currency.h"
#include "data/orders/order_maintenance.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// Records what would be heard instead of making a sound. The screen gets its players from a
// factory, so the list lives in the test and outlasts any one player.
class PreviewPlayer : public ui::SoundPlayer
{
public:
    PreviewPlayer(QStringList *played, bool fails) : _played(played), _fails(fails) {}
    void play(const QString &asset, double, ui::Repeat) override
    {
        // Throws before the asset is noted, so a failed preview leaves no entry in the list.
        if (_fails)
            throw ui::SoundError(u"ບໍ່ມີລຳໂພງ"_s, "no audio output");
        *_played << asset;
    }
    void stop() override {}

private:
    // Not owned: it points at the fixture's list, which must outlive the player.
    QStringList *_played;
    bool _fails;
};

class SettingsScreenTest : public uitest::StorePageTest
{
protected:
    // A shop is current from the start because the maintenance tools and the shop rows do nothing
    // without one. Tests of that case clear it themselves.
    void SetUp() override
    {
        StorePageTest::SetUp();
        notifiers.shopId.setValue(u"s1"_s);
    }
    // Tests here switch the language, the theme and the shop through the notifiers, so each is put
    // back to Lao, light and no shop.
    void TearDown() override
    {
        StorePageTest::TearDown();
        notifiers.locale.setValue(u"lo"_s);
        notifiers.theme.setValue(ui::ThemeMode::Light);
        notifiers.shopId.clear();
    }

    // Called by each open(), so the inputs are taken from the fixture's fields at that moment: a
    // test that wants another sound sets it before opening. The lambdas keep a pointer to the
    // fixture and read its fields when they run.
    ui::SettingsServices services()
    {
        ui::SettingsServices s;
        s.prefs = &prefs;
        s.notifiers = &notifiers;
        s.inputs = {core::newOrderSoundChoices(), sound, 1000, false, u"80mm"_s};
        // The failure flag is copied into the player when it is made. Changing previewFails later
        // does not touch a player that exists already.
        s.sounds = [this] { return std::make_unique<PreviewPlayer>(&played, previewFails); };
        s.repairOrders = [this](QString shop, data::OrderFixProgress progress) { return watched(shop, progress, true); };
        s.stripImages = [this](QString shop, data::OrderFixProgress progress) { return watched(shop, progress, false); };
        return s;
    }
    // The real operation, noting what the progress dialog showed while it ran.
    QCoro::Task<data::OrderFixCounts> watched(QString shop, data::OrderFixProgress progress, bool repair)
    {
        // Counted before anything can fail, so runs tells whether the tool was started, not
        // whether it succeeded.
        ++runs;
        progressBefore = labelText("settingsProgressText");
        // A throw inside the coroutine is held by its task and comes out where the task is
        // awaited, which is how a failing operation reaches the screen.
        if (failWith)
            throw base::Error(*failWith, "maintenance failed");
        // Passes each report on first and reads the label afterwards. The other way round would
        // record the text of the report before. After several reports progressShown holds the last
        // one.
        data::OrderFixProgress seen = [this, progress](int scanned, int changed) {
            progress(scanned, changed);
            progressShown = labelText("settingsProgressText");
        };
        // Both branches give the same task type, so one co_await serves both tools. The callback
        // is a local of this coroutine and lives until the operation ends.
        auto run = repair ? data::backfillOrderDateMs(shop, seen) : data::stripOrderImagesInCloud(shop, seen);
        co_return co_await run;
    }
    // With settled false the caller gets the screen as first built, before the pending work has
    // run. That is the only way to see what the switches show before the preferences are read.
    ui::SettingsScreen *open(ui::SettingsRights rights = {true, true}, bool settled = true, ui::ShopArgs args = {})
    {
        auto *screen = new ui::SettingsScreen(rights, std::move(args), services());
        root->navigator()->push(screen);
        if (settled)
            settle();
        return screen;
    }
    // Asks whether the widget would be visible if the root were shown, so it also works when the
    // window is not on the screen. A widget that does not exist counts as not shown.
    bool shown(const char *name) const
    {
        auto *w = find<QWidget>(name);
        return w && w->isVisibleTo(root.get());
    }
    QCheckBox *toggle(const char *name) const { return find<QCheckBox>(name); }
    // Picks an entry as a user would. Changing the index in code does not make a QComboBox emit
    // activated, which Qt keeps for user choices, so the signal is emitted by hand after the index
    // is set.
    void choose(const char *list, int index)
    {
        auto *combo = find<QComboBox>(list);
        // An ASSERT leaves only this helper; the calling test goes on and fails at its own checks.
        ASSERT_TRUE(combo) << list;
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        settle();
    }

    QString sound = u"bell.mp3"_s;
    QStringList played;
    // Copied into each player as it is made, so set it before the screen opens.
    bool previewFails = false;
    int runs = 0;
    // The message the maintenance operation fails with. While it is empty the real operation runs.
    std::optional<QString> failWith;
    // The label as it was when the operation started, before its first report.
    QString progressBefore;
    QString progressShown;
};

TEST_F(SettingsScreenTest, CardsFollowTheRights)
{
    const QStringList all{u"Display"_s, u"Shop"_s, u"Sales"_s, u"Products"_s, u"Printers"_s, u"Backup"_s,
            u"Repair"_s, u"LocalData"_s};
    struct Case
    {
        ui::SettingsRights rights;
        QStringList shownCards;
    };
    // Display needs neither right, Printers needs the second alone, and the other six cards need
    // the first alone.
    const Case cases[] = {{{false, false}, {u"Display"_s}}, {{false, true}, {u"Display"_s, u"Printers"_s}},
            {{true, false}, {u"Display"_s, u"Shop"_s, u"Sales"_s, u"Products"_s, u"Backup"_s, u"Repair"_s,
                                    u"LocalData"_s}},
            {{true, true}, all}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shownCards.join(u',').toStdString());
        open(c.rights);
        // Goes through the full list for each pair of rights, so a card shown without its right
        // fails just as a missing one does.
        for (const QString &card : all)
            EXPECT_EQ(shown(("settingsSection" + card.toStdString()).c_str()), c.shownCards.contains(card))
                    << card.toStdString();
        // Closes the screen before the next case, since its cards have the same names as the next
        // screen's.
        root->navigator()->pop();
        settle();
    }
}

TEST_F(SettingsScreenTest, CardsAreAtMost820WideAndCentred)
{
    struct Case
    {
        int width;
        bool capped;
    };
    // The two wide windows reach the cap and 800 stays below it. There the card fills the column
    // less 12 on each side, so a viewport of the full 800 gives a card of 776.
    for (const Case c : {Case{1000, true}, Case{1400, true}, Case{800, false}}) {
        SCOPED_TRACE(c.width);
        root->resize(c.width, 768);
        open();
        QWidget *viewport = find<QWidget>("settingsScreen")->findChild<QScrollArea *>()->viewport();
        QWidget *card = find<QWidget>("settingsSectionDisplay");
        ASSERT_TRUE(viewport && card);
        // Measured against the viewport, not the card's parent, so margins of the widgets between
        // them are included.
        const int left = card->mapTo(viewport, QPoint(0, 0)).x();
        if (c.capped) {
            EXPECT_EQ(card->width(), 820);
            // With a viewport of 1000 the left edge is (1000 - 820) / 2 = 90. One pixel is allowed
            // because an odd remainder cannot be halved evenly.
            EXPECT_LE(std::abs(left - (viewport->width() - 820) / 2), 1) << "centred";
        } else {
            EXPECT_EQ(card->width(), viewport->width() - 24);
            EXPECT_EQ(left, 12);
        }
        root->navigator()->pop();
        settle();
    }
}

TEST_F(SettingsScreenTest, SwitchesAreStoredAtOnceAndReceiptOnesReadAfterTheFirstView)
{
    // Both values are the opposite of what the switches show before the read, so the change after
    // settle() can only come from the preferences.
    prefs.setBool(u"print_two_copies"_s, true);
    prefs.setBool(u"receipt_show_qr"_s, false);
    open({true, true}, false);
    EXPECT_TRUE(toggle("settingsShowQr")->isChecked()) << "before the preferences are read, QR shows on";
    EXPECT_FALSE(toggle("settingsTwoCopies")->isChecked());
    EXPECT_FALSE(toggle("settingsQueueCorner")->isChecked());
    settle();
    EXPECT_TRUE(toggle("settingsTwoCopies")->isChecked());
    EXPECT_FALSE(toggle("settingsShowQr")->isChecked());

    struct Case
    {
        const char *name;
        const char *key;
    };
    const Case cases[] = {{"settingsAutoPrint", "autoPrint"}, {"settingsTwoCopies", "print_two_copies"},
            {"settingsShowQr", "receipt_show_qr"}, {"settingsQueueCorner", "receipt_queue_corner"},
            {"settingsGroupCategory", "receipt_group_category"}};
    // Each switch is flipped from whatever it shows and its key is read with no save step between.
    // Two copies therefore goes from on to off, and the queue corner from off to on.
    for (const Case &c : cases) {
        const bool was = toggle(c.name)->isChecked();
        click(c.name);
        EXPECT_EQ(toggle(c.name)->isChecked(), !was) << c.name;
        EXPECT_EQ(prefs.value(QString::fromLatin1(c.key)), base::Json(!was)) << c.key << " written at once";
    }
    // A new screen has only the preferences to go by, so it proves the flips were stored and not
    // just shown.
    root->navigator()->pop();
    settle();
    open();
    EXPECT_TRUE(toggle("settingsQueueCorner")->isChecked()) << "reopened as stored";
    EXPECT_FALSE(toggle("settingsTwoCopies")->isChecked());

    EXPECT_EQ(labelText("settingsDarkModeSubtitle"), u"ກຳລັງໃຊ້ສີສະຫວ່າງ"_s);
    click("settingsDarkMode");
    EXPECT_TRUE(notifiers.theme.isDark());
    EXPECT_EQ(prefs.value(u"darkMode"_s), base::Json(true));
    EXPECT_EQ(labelText("settingsDarkModeSubtitle"), u"ກຳລັງໃຊ້ສີເຂັ້ມ"_s);

    // Full screen: stored, and the window takes it at once, both ways.
    QWidget *window = toggle("settingsFullScreen")->window();
    EXPECT_FALSE(toggle("settingsFullScreen")->isChecked());
    // On first, then off, so both directions are covered and the window ends in its normal state.
    for (const bool on : {true, false}) {
        click("settingsFullScreen");
        EXPECT_EQ(prefs.value(u"full_screen"_s), base::Json(on));
        // The window state is a set of flags. Only the full screen bit is compared, so another bit
        // such as active does not disturb the check.
        EXPECT_EQ(bool(window->windowState() & Qt::WindowFullScreen), on);
    }
}

TEST_F(SettingsScreenTest, PointValueIsReadAsTypedOrHundred)
{
    open();
    // The 1000 given in services() is shown with a thousands separator.
    EXPECT_EQ(find<QLineEdit>("settingsPointValue")->text(), u"1,000"_s);
    struct Case
    {
        QString typed;
        double stored;
        QString message;
    };
    // The separator is dropped on reading, so "1,500" stores 1500. An empty field and a lone point
    // hold no number and fall back to 100. The message names the value that was stored, not the
    // text typed.
    const Case cases[] = {{u"1,500"_s, 1500, u"✅ ບັນທຶກມູນຄ່າແຕ້ມ: 1500 ກີບ"_s},
            {u""_s, 100, u"✅ ບັນທຶກມູນຄ່າແຕ້ມ: 100 ກີບ"_s}, {u"."_s, 100, u"✅ ບັນທຶກມູນຄ່າແຕ້ມ: 100 ກີບ"_s}};
    for (const Case &c : cases) {
        find<QLineEdit>("settingsPointValue")->setText(c.typed);
        click("settingsPointSave");
        EXPECT_EQ(prefs.getDouble(u"pointValue"_s), c.stored) << c.typed.toStdString();
        EXPECT_EQ(root->messageBars()->currentText(), c.message);
    }
}

TEST_F(SettingsScreenTest, SoundShowsTheFirstChoiceForAnUnlistedOneAndPreviewsTheChosen)
{
    // Set before open(), because services() copies it into the inputs. No listed choice has this
    // name, so the list shows its first one.
    sound = u"x.mp3"_s;
    open();
    auto *list = find<QComboBox>("settingsSound");
    EXPECT_EQ(list->currentText(), u"bell"_s);
    // Showing the first choice must not store it; otherwise merely opening the screen would change
    // the shop's sound.
    EXPECT_FALSE(prefs.contains(u"notification_sound"_s)) << "unchanged until the user picks one";
    choose("settingsSound", 2);
    EXPECT_EQ(prefs.getString(u"notification_sound"_s), u"chime.mp3"_s);
    // The preference holds the bare file name, while the player is given the path under sounds/.
    EXPECT_EQ(played, QStringList{u"sounds/chime.mp3"_s});

    root->navigator()->pop();
    settle();
    // Set before the screen opens again, as a player keeps the flag it was made with.
    previewFails = true;
    open();
    choose("settingsSound", 1);
    // The player throws for this pick, yet the choice is stored all the same: saving does not
    // depend on the preview.
    EXPECT_EQ(prefs.getString(u"notification_sound"_s), u"ding.mp3"_s) << "a preview that fails changes nothing";

    EXPECT_EQ(find<QComboBox>("settingsPaperSize")->currentText(), u"80mm"_s);
    choose("settingsPaperSize", 0);
    EXPECT_EQ(prefs.getString(u"printerSize"_s), u"58mm"_s);
}

TEST_F(SettingsScreenTest, LanguageRebuildsThePage)
{
    open();
    EXPECT_EQ(labelText("settingsTitle"), u"ຕັ້ງຄ່າ & ສຳຮອງຂໍ້ມູນ"_s);
    click("settingsLangEn");
    EXPECT_EQ(labelText("settingsTitle"), u"Settings & Backup"_s);
    EXPECT_EQ(prefs.getString(u"language"_s), u"en"_s);
    // The chips are looked up again after the click, since pointers taken before a rebuild may
    // name widgets that are gone.
    EXPECT_TRUE(find<QAbstractButton>("settingsLangEn")->isChecked());
    EXPECT_FALSE(find<QAbstractButton>("settingsLangLo")->isChecked());
    // A checkable button would normally switch off when clicked again, which would leave no
    // language chosen.
    click("settingsLangEn");
    EXPECT_TRUE(find<QAbstractButton>("settingsLangEn")->isChecked()) << "the chosen chip stays chosen";
    EXPECT_TRUE(toggle("settingsShowQr")) << "the rows are there again";
}

TEST_F(SettingsScreenTest, MaintenanceToolsConfirmShowProgressAndTheResult)
{
    struct Case
    {
        const char *row;
        QString title;
        QString progress;
        QString result;
    };
    // No orders are saved here, so each tool reports once with zero counts. The first then says
    // that nothing needed repair, and the second gives 0 bills out of 0.
    const Case cases[] = {{"settingsRepairOrders", u"ຊ່ອມຍອດຂາຍເກົ່າ?"_s, u"ກຳລັງຊ່ອມ... ກວດ 0 ບິນ · ແກ້ໄຂ 0"_s,
                                  u"✅ ຂໍ້ມູນຄົບຖ້ວນແລ້ວ (ບໍ່ມີອໍເດີຕ້ອງສ້ອມ)"_s},
            {"settingsStripImages", u"ບີບບິນເກົ່າ (ລບຮູບໃນບິນ)?"_s, u"ກຳລັງບີບ... ກວດ 0 ບິນ · ບີບ 0"_s,
                    u"✅ ບີບສຳເລັດ — 0 ບິນ (ຈາກ 0) · ລອງເປີດລາຍງານໃໝ່ ຄວນໄວຂຶ້ນ"_s}};
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // The counter and the message bar are cleared for each row, so the checks after the cancel
        // speak of this row alone.
        runs = 0;
        root->messageBars()->dismiss();
        click(c.row);
        EXPECT_EQ(labelText("actionTitle"), c.title);
        click("action-close"); // "ຍົກເລີກ"
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(find<QWidget>("settingsProgress"));
        EXPECT_FALSE(root->messageBars()->isShowing()) << "cancelled: no dialog, no message";

        click(c.row);
        click("action-primary");
        EXPECT_EQ(runs, 1);
        // Read when the operation began, so the progress dialog was already up with its starting
        // text before the first report.
        EXPECT_EQ(progressBefore, u"ກຳລັງເລີ່ມ..."_s);
        EXPECT_EQ(progressShown, c.progress);
        EXPECT_FALSE(find<QWidget>("settingsProgress")) << "the progress closes";
        EXPECT_EQ(root->messageBars()->currentText(), c.result);
        // 5.9 seconds in, the bar is still there; 200 ms more make 6.1 seconds and it is gone.
        // Only the test clock moves, so nothing really waits.
        clock.advance(5900);
        EXPECT_TRUE(root->messageBars()->isShowing());
        clock.advance(200);
        EXPECT_FALSE(root->messageBars()->isShowing()) << "shown for 6 seconds";
    }
}

TEST_F(SettingsScreenTest, RowsOfTheCurrentShopOpenForItAndWaitWithoutOne)
{
    const ui::PageId<ui::ShopArgs> ids[] = {
            ui::pages::onboarding, ui::pages::categoryManager, ui::pages::expiryOverview, ui::pages::localData};
    // Each id gets a bare widget that carries its page's name and the shop id it was given. The
    // navigator's top page then tells both which row opened it and for which shop.
    for (ui::PageId<ui::ShopArgs> id : ids)
        pages.add(id, [id](const ui::ShopArgs &args) {
            auto *page = new QWidget;
            page->setObjectName(QString(id) + u"StandIn"_s);
            page->setProperty("shopId", args.user.shopId);
            return page;
        });
    ui::ShopArgs args;
    args.user = core::ShopUser{};
    // The screen is opened with s1, while the notifier later says s2. A row that used the shop
    // from these arguments would fail the check below.
    args.user.shopId = u"s1"_s;
    open({true, true}, true, args);
    struct Case
    {
        const char *row;
        const char *page;
    };
    const Case cases[] = {{"settingsSetup", "onboardingStandIn"}, {"settingsCategories", "categoryManagerStandIn"},
            {"settingsExpiry", "expiryOverviewStandIn"}, {"settingsLocalData", "localDataStandIn"}};
    for (const Case &c : cases) {
        // Cleared on each pass, because the pass before left s2 as the current shop.
        notifiers.shopId.clear();
        click(c.row);
        EXPECT_EQ(root->navigator()->top()->objectName(), u"settingsScreen"_s) << c.row << ": no shop, nothing opens";
        notifiers.shopId.setValue(u"s2"_s);
        click(c.row);
        // An ASSERT, because the pop below would otherwise close the settings screen itself and
        // spoil the later rows.
        ASSERT_EQ(root->navigator()->top()->objectName(), QString::fromLatin1(c.page)) << c.row;
        EXPECT_EQ(root->navigator()->top()->property("shopId").toString(), u"s2"_s) << "the current shop";
        root->navigator()->pop();
        settle();
    }
}

TEST_F(SettingsScreenTest, MaintenanceFailureAndNoShop)
{
    open();
    // From here the operation throws as soon as it starts, so no report is made. The progress must
    // close on this path too before the error dialog shows.
    failWith = u"ເນັດຂາດ"_s;
    click("settingsStripImages");
    click("action-primary");
    EXPECT_FALSE(find<QWidget>("settingsProgress"));
    EXPECT_EQ(labelText("actionTitle"), u"ເກີດຂໍ້ຜິດພາດ"_s);
    // The error dialog has to go first, or the search for a dialog further down could find this
    // one.
    click("action-close");

    notifiers.shopId.clear();
    runs = 0;
    click("settingsRepairOrders");
    EXPECT_FALSE(find<QWidget>("actionDialog")) << "no current shop, nothing happens";
    EXPECT_EQ(runs, 0);
}

} // namespace
