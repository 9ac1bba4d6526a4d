// The reward games on real widgets over a SQLite store, with a manual clock and a seeded
// random source: the wheel's face painted into images, a paid turn and its prize, turns
// refused from what is stored, a turn closed midway, the slot's charge and payouts, and the
// prize list's editing.

#include "ui/games/game_painters.h"
#include "ui/games/lucky_wheel_screen.h"
#include "ui/games/reward_management_screen.h"
#include "ui/games/slot_machine_screen.h"

#include "data/membership/member_book.h"
#include "ui/services/game_sounds.h"
#include "ui/services/qt_sound_player.h"
#include "ui/kit/pages/navigator.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Paints on a transparent square of 280, so the centre is (140, 140) and R is 140 in the positions
// sampled below.
QImage wheelImage(const QList<core::Reward> &rewards)
{
    QImage image(280, 280, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ui::paintWheel(p, QSizeF(280, 280), rewards);
    return image;
}

// The name serves as the id too. With the default weight of 1 a prize can be drawn; 0 is passed to
// rule it out.
core::Reward prize(const QString &name, QRgb color, qint64 weight = 1)
{
    return core::Reward(name, name, color, weight);
}

TEST(WheelPainting, SectorsLightsAndConfetti)
{
    const QImage one = wheelImage({prize(u"WATER"_s, 0xFF2196F3)});
    // One prize: one disc of its colour (away from the hub and the text).
    EXPECT_EQ(one.pixelColor(140, 50).rgb(), QColor::fromRgba(0xFF2196F3).rgb());
    EXPECT_EQ(one.pixelColor(220, 110).rgb(), QColor::fromRgba(0xFF2196F3).rgb());
    // Its name sits left of the centre: white text pixels there, none on the right (above the
    // sector's white edge along 3 o'clock).
    int leftWhite = 0, rightWhite = 0;
    // A single sector runs the whole turn from 3 o'clock, so its middle, where the name goes, is
    // at 9 o'clock. Rows 138 to 142 are skipped on both sides to keep the white edge out of the
    // count.
    for (int x = 30; x < 100; ++x)
        for (int y = 125; y < 156; ++y)
            leftWhite += std::abs(y - 140) > 2 && one.pixelColor(x, y).lightness() > 240;
    for (int x = 180; x < 250; ++x)
        for (int y = 125; y < 156; ++y)
            rightWhite += std::abs(y - 140) > 2 && one.pixelColor(x, y).lightness() > 240;
    EXPECT_GT(leftWhite, 5);
    EXPECT_EQ(rightWhite, 0);

    QList<core::Reward> eight;
    // Takes the first eight colours of the prize editor, which therefore has to offer at least
    // eight.
    for (int i = 0; i < 8; ++i)
        eight << prize(u"p%1"_s.arg(i), ui::RewardManagementScreen::colors()[i]);
    const QImage lit = wheelImage(eight);
    // 24 lights on the circle of R − 6.5: the first at 3 o'clock, none halfway between two.
    const auto lightAt = [&](double a) {
        // Turns an angle into the nearest pixel on the circle of lights. For 0 that is x = 140 +
        // 133.5 = 273.5, rounded to 274, and y = 140. Angles grow clockwise, since y grows
        // downwards.
        return lit.pixelColor(int(std::lround(140 + std::cos(a) * 133.5)), int(std::lround(140 + std::sin(a) * 133.5)))
                       .lightness()
                > 220;
    };
    int lights = 0;
    for (int j = 0; j < 24; ++j)
        lights += lightAt(j * 2 * M_PI / 24);
    EXPECT_EQ(lights, 24);
    EXPECT_TRUE(lightAt(0));
    // Lights are 15 degrees apart, so 7.5 degrees is the middle of a gap; a continuous bright ring
    // would pass the count of 24 but fail here.
    EXPECT_FALSE(lightAt(M_PI / 24));

    core::Confetto late;
    late.x = 0.5;
    late.fall = 1;
    late.size = 10;
    late.color = 0xFFE53935;
    // The piece waits until 0.3 of the run: nothing at 0.29, visible at 0.5 and gone at 1.0.
    late.delay = 0.3;
    QImage frame(100, 100, QImage::Format_ARGB32);
    // Returns how many pixels were touched at time t. The frame is wiped on each call, so earlier
    // frames do not add to the count.
    const auto painted = [&](double t) {
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        ui::paintConfetti(p, frame.size(), {late}, t);
        // The painter lets go of the image before its pixels are read.
        p.end();
        int n = 0;
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 100; ++y)
                n += frame.pixelColor(x, y).alpha() > 0;
        return n;
    };
    EXPECT_EQ(painted(0.29), 0);
    EXPECT_GT(painted(0.5), 0);
    EXPECT_EQ(painted(1.0), 0);
}

// Gives the games a member book on the fixture's store. Tests change a member in the store
// directly, then compare what the screens do with what the book reads back.
class RewardGamesTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        // This minute is what the reward history lines and the prize ids below are written with.
        clock.setNowMs(QDateTime(QDate(2025, 3, 7), QTime(14, 5)).toMSecsSinceEpoch());
        book.emplace(*shop, clock, finance.code());
    }
    void TearDown() override
    {
        // The book was built on the shop, so it goes before the base class takes the store down.
        book.reset();
        StorePageTest::TearDown();
    }
    // Adds a member and raises the balances through the store. The returned value is a copy of
    // that moment: later charges do not show in it, so tests read the member again by id.
    core::Member member(qint64 points, qint64 spins = 0)
    {
        const QString id = *book->add(u"Ann"_s, u"020"_s, false);
        if (points)
            shop->documents().incField(u"members"_s, id, u"points"_s, Json(points));
        if (spins)
            shop->documents().incField(u"members"_s, id, u"freeSpins"_s, Json(spins));
        return *book->member(id);
    }
    // No sounds are passed; the sound test builds its own services.
    ui::GameServices services() { return {*book, clock, random, nullptr}; }

    std::optional<data::MemberBook> book;
    // Copies handed to the wheel's callback, oldest first.
    QList<core::Member> changed;
};

TEST_F(RewardGamesTest, APaidTurnStoresTheChargeTheHistoryAndAWonSpin)
{
    const core::Member ann = member(30);
    // With a single prize the outcome is certain whatever the random source gives.
    auto *screen = new ui::LuckyWheelScreen(services(), {ann}, {prize(u"ໝຸນຟຣີ 1 ຄັ້ງ"_s, 0xFF4CAF50)},
            [this](const core::Member &m) { changed << m; });
    root->navigator()->push(screen);
    settle();
    screen->spin(); // nobody chosen: nothing
    EXPECT_FALSE(screen->isSpinning());
    screen->choose(0);
    settle();
    EXPECT_EQ(labelText("wheelStatus"), u"ໃຊ້ 20 ແຕ້ມ (ມີ 30)"_s);
    click("wheelSpin");
    ASSERT_TRUE(screen->isSpinning());
    // A turn costs 20 points, so 30 becomes 10 as soon as the wheel starts, not when it stops.
    EXPECT_EQ(book->member(ann.id)->points, 10) << "charged before the wheel turns";
    EXPECT_FALSE(find<QComboBox>("wheelMember")->isEnabled());
    // Ends the turn at once, so the test does not wait for the animation.
    screen->finishSpin();
    settle();
    const core::Member after = *book->member(ann.id);
    EXPECT_EQ(after.points, 10);
    EXPECT_EQ(after.freeSpins, 1);
    EXPECT_EQ(after.rewardHistory, QStringList{u"07/03 14:05: ໝຸນຟຣີ 1 ຄັ້ງ"_s});
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().freeSpins, 1) << "the counter's list follows";
    EXPECT_EQ(changed.last().points, 10);
    ASSERT_TRUE(find("celebrationDialog"));
    EXPECT_EQ(labelText("celebrationText"), u"ໝຸນຟຣີ 1 ຄັ້ງ"_s);
    click("celebrationOk");

    // The free spin goes first, and the free-spin prize gives it back.
    screen->spin();
    // Only 10 points are left, too few for a paid turn, so this one can start only on the free
    // spin. The count goes from 1 to 0 and back to 1 with the prize, and the points stay at 10.
    EXPECT_EQ(book->member(ann.id)->freeSpins, 0);
    screen->finishSpin();
    settle();
    EXPECT_EQ(book->member(ann.id)->freeSpins, 1);
    EXPECT_EQ(book->member(ann.id)->points, 10);
}

TEST_F(RewardGamesTest, TurnsAreRefusedFromWhatIsStoredAndAClosedTurnWritesNoPrize)
{
    const core::Member ann = member(100);
    // Weights adding to 0: refused before any charge.
    auto *none = new ui::LuckyWheelScreen(services(), {ann}, {prize(u"x"_s, 0xFF9E9E9E, 0)}, {});
    root->navigator()->push(none);
    settle();
    none->choose(0);
    none->spin();
    settle();
    EXPECT_EQ(labelText("actionTitle"), u"ຍັງບໍ່ມີລາງວັນ"_s);
    EXPECT_EQ(book->member(ann.id)->points, 100);
    click("action-close");
    root->navigator()->pop();
    settle();

    // Spent down to 10 elsewhere: the counter's copy still says 100, the store decides.
    shop->documents().incField(u"members"_s, ann.id, u"points"_s, Json(-90));
    // The screen is given `ann` as first read, with 100 points, while the store now holds 10.
    auto *screen = new ui::LuckyWheelScreen(services(), {ann}, {prize(u"ນ້ຳ"_s, 0xFF2196F3)}, {});
    root->navigator()->push(screen);
    settle();
    screen->choose(0);
    screen->spin();
    settle();
    EXPECT_EQ(labelText("actionTitle"), u"ແຕ້ມບໍ່ພໍ"_s);
    EXPECT_FALSE(screen->isSpinning());
    EXPECT_EQ(book->member(ann.id)->points, 10);
    click("action-close");

    // 10 + 10 is exactly the price, so the turn starts and leaves 0.
    shop->documents().incField(u"members"_s, ann.id, u"points"_s, Json(10));
    screen->spin();
    ASSERT_TRUE(screen->isSpinning());
    root->navigator()->pop(); // closed midway
    settle();
    // The screen must really be destroyed here, so that anything it might still write on the way
    // out would show in the member read below.
    uitest::flushDeletes();
    const core::Member after = *book->member(ann.id);
    EXPECT_EQ(after.points, 0) << "the charge stays";
    EXPECT_TRUE(after.rewardHistory.isEmpty()) << "no prize";
}

TEST_F(RewardGamesTest, SlotChargesFiftyAndPaysByTheTable)
{
    // One point under the price of 50.
    const core::Member poor = member(49);
    auto *refused = new ui::SlotMachineScreen(services(), poor, {});
    root->navigator()->push(refused);
    settle();
    refused->spin();
    EXPECT_EQ(labelText("slotResult"), u"ແຕ້ມບໍ່ພໍ! ຕ້ອງມີ 50 ແຕ້ມ"_s);
    EXPECT_EQ(book->member(poor.id)->points, 49);
    root->navigator()->pop();
    settle();

    const core::Member ann = member(50);
    int calls = 0;
    auto *screen = new ui::SlotMachineScreen(services(), ann, [&calls](const core::Member &) { ++calls; });
    root->navigator()->push(screen);
    settle();
    // Fixes where the reels stop, since the result would otherwise depend on the random source.
    // Three different symbols win nothing.
    screen->setNextTargets(std::array<int, 3>{0, 1, 2});
    screen->spin();
    EXPECT_EQ(book->member(ann.id)->points, 0);
    screen->finishSpin();
    settle();
    EXPECT_EQ(labelText("slotResult"), u"ເສຍດາຍ! ລອງໃໝ່ອີກເທື່ອ 🍀"_s);
    EXPECT_TRUE(book->member(ann.id)->rewardHistory.isEmpty()) << "a loss writes only the charge";
    EXPECT_EQ(labelText("slotPoints"), u"⭐ 0 ແຕ້ມ"_s);
    // The number of calls is left open; what matters is that the opener hears of the change.
    EXPECT_GE(calls, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(find<QLabel>(qPrintable(u"slotReel%1"_s.arg(i)))->text(), screen->targets()[size_t(i)]);

    shop->documents().incField(u"members"_s, ann.id, u"points"_s, Json(50));
    root->navigator()->pop();
    settle();
    // Opened with the member read again from the store, as `ann` still carries the balance from
    // before the first turn.
    auto *again = new ui::SlotMachineScreen(services(), *book->member(ann.id), {});
    root->navigator()->push(again);
    settle();
    again->setNextTargets(std::array<int, 3>{0, 0, 0});
    again->spin();
    again->finishSpin();
    settle();
    const core::Member won = *book->member(ann.id);
    // 50 points less the charge of 50, plus 300 for three of a kind.
    EXPECT_EQ(won.points, 300);
    EXPECT_EQ(won.rewardHistory, QStringList{u"07/03 14:05: 🎰 🍒 🍒 🍒 ຄົບ 3 ໂຕ! (+300 ແຕ້ມ)"_s});
    EXPECT_EQ(labelText("celebrationText"), u"🍒 🍒 🍒 ຄົບ 3 ໂຕ!\n+300 ແຕ້ມ"_s);
}

TEST_F(RewardGamesTest, WithoutAnAudioDeviceTheGamesRunAndMutingIsStored)
{
    // Declared before the sounds, which are given it, and therefore destroyed after them.
    ui::Haptics haptics;
    ui::GameSounds sounds(prefs, ui::QtSoundPlayer::factory(testsupport::programModules()), haptics);
    sounds.load();
    const core::Member ann = member(100);
    auto *screen = new ui::LuckyWheelScreen({*book, clock, random, &sounds}, {ann}, {prize(u"ນ້ຳ"_s, 0xFF2196F3)}, {});
    root->navigator()->push(screen);
    settle();
    EXPECT_EQ(find<QToolButton>("wheelSound")->toolTip(), u"ປິດສຽງ"_s);
    click("wheelSound");
    // The fallback passed to getBool is the opposite of the expected value, here and below, so a
    // key that was never written fails the check.
    EXPECT_TRUE(prefs.getBool(u"game_muted"_s, false));
    EXPECT_EQ(find<QToolButton>("wheelSound")->toolTip(), u"ເປີດສຽງ"_s);
    click("wheelSound");
    EXPECT_FALSE(prefs.getBool(u"game_muted"_s, true));
    screen->choose(0);
    screen->spin();
    screen->finishSpin();
    settle();
    EXPECT_EQ(book->member(ann.id)->rewardHistory.size(), 1);
    click("celebrationOk");
    // The screen was given a pointer to the local `sounds`, so it is closed and deleted before the
    // test returns.
    root->navigator()->pop();
    settle();
    uitest::flushDeletes();
}

TEST_F(RewardGamesTest, PrizeListEditing)
{
    // The callback receives the whole list on each change, so the last entry is the current list
    // and its last element the newest prize.
    QList<QList<core::Reward>> saved;
    auto *screen = new ui::RewardManagementScreen({}, [&saved](const QList<core::Reward> &l) { saved << l; }, clock);
    root->navigator()->push(screen);
    settle();
    click("rewardAdd");
    EXPECT_TRUE(saved.isEmpty()) << "no name, no prize";

    struct Case
    {
        QString weight;
        qint64 stored;
    };
    find<QPushButton>("rewardColor1")->click();
    // A missing weight and "1.5" are both stored as 1, so a prize added this way still has a
    // chance. Two spaces count as a name and are not trimmed.
    for (const Case &c : {Case{u"2500"_s, 2500}, Case{QString(), 1}, Case{u"1.5"_s, 1}}) {
        auto *weight = find<QLineEdit>("rewardWeight");
        weight->clear();
        QTest::keyClicks(weight, c.weight);
        find<QLineEdit>("rewardName")->setText(u"  "_s);
        click("rewardAdd");
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_EQ(saved.last().last().weight, c.stored) << c.weight.toStdString();
        EXPECT_EQ(saved.last().last().name, u"  "_s) << "kept as typed";
        EXPECT_EQ(saved.last().last().color, 0xFF2196F3u) << "the colour stays chosen";
        EXPECT_TRUE(find<QLineEdit>("rewardName")->text().isEmpty());
    }
    EXPECT_EQ(find<QLineEdit>("rewardWeight")->text(), u"1.5"_s) << "the weight stays for the next prize";
    // The id is the clock's time when the prize was added.
    EXPECT_EQ(saved.last().first().id, u"2025-03-07 14:05:00.000"_s);
    EXPECT_EQ(saved.last().size(), 3);
    for (int i = 0; i < 3; ++i)
        screen->remove(0);
    EXPECT_TRUE(saved.last().isEmpty());
}

} // namespace
