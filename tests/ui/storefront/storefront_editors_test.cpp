// The flash-sale and delivery-window editors offscreen, on a manual clock, with their dialogs
// in a real root window.

#include "base/clock.h"
#include "core/money/shop_currency.h"
#include "support/async_test.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/storefront/coupons_editor.h"
#include "ui/storefront/eta_editors.h"
#include "ui/storefront/flash_editor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

namespace {

using base::Json;
using core::EtaDays;
using core::FlashSale;

// Fixture that holds one editor at a time in a plain host widget inside a root window. Editors get
// the time through now(), so a test decides what "now" is by moving the clock.
class StorefrontEditorsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Late evening on 5 September, local time. The tests lean on it: the hour is past a cutoff
        // of 13, and 23:45 is still ahead on the same day. Times are turned back with local time
        // too, so the time zone of the machine does not matter.
        clock.setNowMs(QDateTime(QDate(2026, 9, 5), QTime(22, 30)).toMSecsSinceEpoch());
        root = std::make_unique<ui::RootWindow>(clock, ui::RootWindow::Options{[] { return new QWidget; }});
        root->resize(900, 1200);
        root->show();
        testsupport::spin();
    }
    void TearDown() override
    {
        // The host goes before the root window that is its parent; a deleted child leaves its
        // parent's list, so it is not deleted twice. With no editor placed the pointer is null and
        // nothing happens.
        delete host;
        root.reset();
        testsupport::spin();
        // Objects handed to deleteLater() are destroyed here, so none of them lives on into the
        // next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Puts `editor` on a page of the root window.
    template<typename T>
    T *place(T *editor)
    {
        // The host takes over the editor, and deleting the host deletes both. Before placing a
        // second editor a test deletes the first host and sets the pointer to null, so that find()
        // and TearDown() never meet a dead one.
        host = new QWidget(root.get());
        editor->setParent(host);
        host->resize(800, 900);
        host->show();
        testsupport::spin();
        return editor;
    }
    std::function<qint64()> now()
    {
        // Reads the clock on every call, so an editor sees the new time after clock.advance()
        // without being told.
        return [this] { return clock.nowMs(); };
    }
    template<typename T = QWidget>
    T *find(const QString &name)
    {
        T *w = host->findChild<T *>(name);
        // A missing widget counts as a failure here, so tests that expect a widget to be absent
        // call findChild() on the host themselves.
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    template<typename T = QWidget>
    T *findIn(QWidget *in, const QString &name)
    {
        // For widgets that are not under the host, such as those of a dialog.
        T *w = in->findChild<T *>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }

    base::ManualClock clock;
    std::unique_ptr<ui::RootWindow> root;
    QWidget *host = nullptr;
};

TEST_F(StorefrontEditorsTest, FlashEditorKeepsItsPriceAndShowsTheState)
{
    std::vector<std::optional<FlashSale>> reported;
    // 15000 is the normal price that a flash price must stay below; the empty optional means there
    // is no sale to begin with.
    auto *editor = place(new ui::FlashEditor(
            15000, std::nullopt, [&](const std::optional<FlashSale> &s) { reported.push_back(s); },
            now(), core::ShopCurrency::kip));
    EXPECT_FALSE(find(QStringLiteral("sfFlashPrice"))->isVisibleTo(host));

    find<QCheckBox>(QStringLiteral("sfFlashSwitch"))->click();
    ASSERT_TRUE(editor->sale());
    // Switching on makes a sale at once, with price 0 and a window of two hours (7,200,000 ms).
    // The sale exists although the error is shown, so a caller cannot take a present sale for a
    // valid one.
    EXPECT_EQ(editor->sale()->price, 0);
    EXPECT_EQ(editor->sale()->endMs - editor->sale()->startMs, 2 * 3600 * 1000);
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfFlashError"))->text(),
              QStringLiteral("ລາຄາ Flash ຕ້ອງຕ່ຳກວ່າລາຄາປົກກະຕິ (15,000 ກີບ)"));

    auto *price = find<ui::kit::TextField>(QStringLiteral("sfFlashPrice"))->edit();
    price->setFocus();
    // Real key presses go through the field's own formatting: the text gains its comma while the
    // sale holds the plain number. 9000 is below 15000, so the error goes.
    QTest::keyClicks(price, QStringLiteral("9000"));
    EXPECT_EQ(price->text(), QStringLiteral("9,000"));
    EXPECT_EQ(editor->sale()->price, 9000);
    EXPECT_FALSE(find(QStringLiteral("sfFlashError"))->isVisibleTo(host));

    find<QCheckBox>(QStringLiteral("sfFlashSwitch"))->click();
    EXPECT_FALSE(editor->sale());
    // The last report is an empty optional, which is how the editor says that the sale is off.
    EXPECT_FALSE(reported.back());
    // One minute on, to 22:31, so that a start time kept from the first switch-on would differ
    // from the current one.
    clock.advance(60000);
    find<QCheckBox>(QStringLiteral("sfFlashSwitch"))->click();
    EXPECT_EQ(editor->sale()->price, 9000); // the typed price comes back with a new window
    EXPECT_EQ(editor->sale()->startMs, clock.nowMs());

    // Tonight's window chosen at 22:31 has already ended.
    find<QPushButton>(QStringLiteral("sfFlashPreset1"))->click();
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("sfFlashSwitch"))->text().startsWith(QStringLiteral("⚡ Flash Sale · ຈົບແລ້ວ")));
    // The callback has been given the same sale that the editor holds, even though its window is
    // over.
    EXPECT_EQ(*reported.back(), *editor->sale());

    find<QPushButton>(QStringLiteral("sfFlashEnd"))->click();
    ui::FlashPickDialog *pick = editor->pickDialog();
    ASSERT_TRUE(pick);
    // Just the time is changed. 23:45 is later than the current 22:31, so the sale turns from
    // ended to running.
    findIn<QTimeEdit>(pick, QStringLiteral("sfFlashPickTime"))->setTime(QTime(23, 45));
    findIn<QPushButton>(pick, QStringLiteral("sfFlashPickOk"))->click();
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(editor->sale()->endMs).time(), QTime(23, 45));
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("sfFlashSwitch"))->text().contains(QStringLiteral("ກຳລັງແລ່ນ")));
}

TEST_F(StorefrontEditorsTest, CustomDaysDialogKeepsOpenOutsideOneToNinety)
{
    ui::CustomDaysDialog dialogHolder({1, 3}); // built only to read its defaults
    EXPECT_EQ(findIn<ui::kit::TextField>(&dialogHolder, QStringLiteral("sfEtaDaysMax"))->text(), QStringLiteral("3"));

    std::vector<EtaDays> picked;
    // A window of 4 to 6 days matches none of the presets, so the custom chip is the checked one
    // and carries the days in its text.
    auto *chips = place(new ui::EtaPresetChips(QStringLiteral("t"), core::kShopEtaPresets, EtaDays(4, 6)));
    QObject::connect(chips, &ui::EtaPresetChips::picked, [&](EtaDays d) { picked.push_back(d); });
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("tCustom"))->isChecked());
    EXPECT_EQ(find<QPushButton>(QStringLiteral("tCustom"))->text(), QStringLiteral("ກຳນົດເອງ: 4–6 ມື້"));

    find<QPushButton>(QStringLiteral("tCustom"))->click();
    ui::CustomDaysDialog *dialog = chips->dialog();
    ASSERT_TRUE(dialog);
    auto *min = findIn<ui::kit::TextField>(dialog, QStringLiteral("sfEtaDaysMin"));
    auto *max = findIn<ui::kit::TextField>(dialog, QStringLiteral("sfEtaDaysMax"));
    EXPECT_EQ(min->text(), QStringLiteral("4"));
    // One case for each way to be refused: a minimum below 1, a maximum above 90, and an empty
    // field, which is not filled in with a default.
    for (const auto &[a, b] : {std::pair{"0", "5"}, std::pair{"5", "91"}, std::pair{"", "5"}}) {
        SCOPED_TRACE(std::string(a) + "/" + b);
        min->setText(QString::fromUtf8(a));
        max->setText(QString::fromUtf8(b));
        dialog->confirm();
        EXPECT_FALSE(dialog->isFinished());
        EXPECT_TRUE(findIn(dialog, QStringLiteral("sfEtaDaysMessage"))->isVisibleTo(dialog));
    }
    min->setText(QStringLiteral("5"));
    max->setText(QStringLiteral("2"));
    // The days are entered the wrong way round, 5 and 2, and come out in order as (2, 5).
    dialog->confirm();
    // A single report in all, so the three refused attempts sent nothing.
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], EtaDays(2, 5));
}

TEST_F(StorefrontEditorsTest, ShopWindowEditorStoresThePairWithTheSwitch)
{
    std::vector<Json> patches;
    auto *editor = place(new ui::ShopEtaEditor([&](const Json &p) { patches.push_back(p); }, now()));
    // The pair (2, 4) is a preset, but a cutoff of 13 is not among the choices of the box. The box
    // falls back to 0 while the preview goes on using the stored 13.
    editor->showConfig(Json{{"etaOn", true}, {"etaMin", 2}, {"etaMax", 4}, {"etaCutoff", 13}});
    testsupport::spin();
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("sfEtaPreset2"))->isChecked());
    auto *cutoff = find<QComboBox>(QStringLiteral("sfEtaCutoff"));
    EXPECT_EQ(cutoff->currentData().toInt(), 0); // 13 is not offered
    // At 22:30 the cutoff of 13 applies: from the 6th, so the 8th to the 10th.
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfEtaPreview"))->text(),
              QStringLiteral("ລູກຄ້າສັ່ງຕອນນີ້ ຈະເຫັນ: ໄດ້ຮັບປະມານ 8–10 ກັນຍາ"));

    find<QCheckBox>(QStringLiteral("sfEtaOn"))->click();
    ASSERT_EQ(patches.size(), 1u);
    // Comparing the whole text shows that the switch is sent with its pair of days, and that the
    // cutoff stays out of it.
    EXPECT_EQ(patches[0].dump(), R"({"etaOn":false,"etaMin":2,"etaMax":4})");
    find<QPushButton>(QStringLiteral("sfEtaPreset0"))->click();
    // A preset sends its two days alone, leaving the switch as stored.
    EXPECT_EQ(patches.back().dump(), R"({"etaMin":1,"etaMax":2})");
    cutoff->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // the signal is sent by hand.
    Q_EMIT cutoff->activated(2);
    EXPECT_EQ(patches.back().dump(), R"({"etaCutoff":14})");
}

TEST_F(StorefrontEditorsTest, ListingWindowFollowsTheShopUntilItHasItsOwn)
{
    std::vector<std::optional<EtaDays>> windows;
    std::vector<bool> preorders;
    // An empty optional stands for a product without a window of its own, which follows the shop.
    place(new ui::ListingEtaEditor(std::nullopt, false, [&](std::optional<EtaDays> w) { windows.push_back(w); },
            [&](bool on) { preorders.push_back(on); }, now()));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("sfListingEtaNone"))->isChecked());
    EXPECT_FALSE(host->findChild<QLabel *>(QStringLiteral("sfListingEtaPreview")));
    // Clicking the choice that is already checked still reports, and what it reports is the empty
    // optional.
    find<QPushButton>(QStringLiteral("sfListingEtaNone"))->click();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_FALSE(windows[0]);
    find<QPushButton>(QStringLiteral("sfListingEtaPreset1"))->click();
    EXPECT_EQ(windows.back(), EtaDays(7, 10));
    find<QCheckBox>(QStringLiteral("sfListingPreorder"))->click();
    EXPECT_EQ(preorders, std::vector<bool>{true});

    delete host;
    // Without this TearDown() would delete the old host again if the next editor were never
    // placed.
    host = nullptr;
    place(new ui::ListingEtaEditor(EtaDays(7, 14), true, [](auto) {}, [](bool) {}, now()));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("sfListingEtaPreset2"))->isChecked());
    // A product window has no cutoff: from the 5th, the 12th to the 19th.
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfListingEtaPreview"))->text(),
              QStringLiteral("ລູກຄ້າສັ່ງຕອນນີ້ ຈະເຫັນ: ໄດ້ຮັບປະມານ 12–19 ກັນຍາ"));
}

// The editors speak the currency they are given: the flash sale's refusal and a coupon's
// summary in a baht shop.
TEST_F(StorefrontEditorsTest, TheEditorsShowAmountsInTheirCurrency)
{
    // The expected texts take the currency word from the same function, so they hold whatever the
    // word is.
    const QString baht = core::ccyWord(core::ShopCurrency::baht);
    place(new ui::FlashEditor(
            15000, std::nullopt, [](const std::optional<FlashSale> &) {}, now(),
            core::ShopCurrency::baht));
    find<QCheckBox>(QStringLiteral("sfFlashSwitch"))->click();
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfFlashError"))->text(),
            QStringLiteral("ລາຄາ Flash ຕ້ອງຕ່ຳກວ່າລາຄາປົກກະຕິ (15,000 %1)").arg(baht));
    delete host;
    host = nullptr;

    // The lookup answers 2 for whatever code it is asked about, which is the number of uses in the
    // summary.
    auto *coupons = place(new ui::CouponsEditor(
            [](const QString &) { return 2; }, now(), core::ShopCurrency::baht));
    coupons->setCoupons({Json{{"code", "LIVE20"}, {"type", "amount"}, {"value", 10000}}});
    EXPECT_EQ(find<QLabel>(QStringLiteral("sfCoupon0Summary"))->text(),
            QStringLiteral("ຫຼຸດ 10,000 %1 · ໃຊ້ແລ້ວ 2").arg(baht));
}

TEST_F(StorefrontEditorsTest, CouponListStopsAtTwentyAndHandsOverNewLists)
{
    std::vector<Json> handed;
    auto *editor = place(new ui::CouponsEditor(
            [](const QString &) { return 0; }, now(), core::ShopCurrency::kip));
    QObject::connect(editor, &ui::CouponsEditor::listChanged, [&](const Json &l) { handed.push_back(l); });
    editor->setCoupons({});
    EXPECT_TRUE(host->findChild<QLabel *>(QStringLiteral("sfCouponsHint")));
    std::vector<Json> twenty;
    // Codes run from C100 to C119. The note is there to show that a field the checks never edit
    // comes through unharmed.
    for (int i = 0; i < 20; ++i)
        twenty.push_back(Json{{"code", "C" + std::to_string(100 + i)}, {"value", 5}, {"note", "kept"}});
    editor->setCoupons(twenty);
    // At twenty the button for adding is not there at all, rather than disabled.
    EXPECT_FALSE(host->findChild<QPushButton *>(QStringLiteral("sfAddCoupon")));
    find<QCheckBox>(QStringLiteral("sfCoupon3Active"))->click();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0][3]["active"], false);
    EXPECT_EQ(handed[0][3]["note"], "kept");
    // The editor hands over a changed copy and keeps showing the list it was given; a new list
    // takes effect when the owner calls setCoupons().
    EXPECT_EQ(editor->coupons()[3].value("active", true), true); // the shown list is not changed
    find<QPushButton>(QStringLiteral("sfCoupon0Delete"))->click();
    // Taking the first of 20 away leaves 19, and C101 moves up to the front.
    EXPECT_EQ(handed.back().size(), 19u);
    EXPECT_EQ(handed.back()[0]["code"], "C101");
}

} // namespace
