/*
 * Drives the root window through its notifiers, navigator and message bar, and checks the language
 * table and the category icons by themselves. A changed notifier is the usual starting point: the
 * theme repaints the application, the locale renames labels, and the shop id makes the order
 * listener ask its feed for a watch. Counts from that watch then lead to the bell and a message
 * bar. Bars run out only when the test clock is advanced, and removed pages go only when deferred
 * deletes are run.
 */
#include "base/error.h"
#include "ui/kit/sound_player.h"
#include "ui/kit/theme/app_locale.h"
#include "ui/kit/theme/app_theme.h"
#include "ui/kit/theme/category_icons.h"
#include "ui/kit/pages/error_view.h"
#include "ui/kit/orders/global_order_listener.h"
#include "ui/kit/pages/keyboard_dismiss.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/kit/orders/pending_order_feed.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <stdexcept>

#include "ui_fixture.h"

namespace {

using uitest::RootTest;

// There are two separate fallbacks: a language without a table gives the Lao text, while a key
// that is in no table comes back as it is.
TEST(AppLocale, FallsBackToLaoThenToTheKey)
{
    EXPECT_EQ(
            ui::AppLocale::get(QStringLiteral("pay"), QStringLiteral("en")), QStringLiteral("Pay"));
    EXPECT_EQ(ui::AppLocale::get(QStringLiteral("pay"), QStringLiteral("fr")),
            QStringLiteral("ຊຳລະເງິນ"));
    EXPECT_EQ(ui::AppLocale::get(QStringLiteral("pay"), QStringLiteral("lo")),
            QStringLiteral("ຊຳລະເງິນ"));
    EXPECT_EQ(ui::AppLocale::get(QStringLiteral("other"), QStringLiteral("en")),
            QStringLiteral("other"));
    EXPECT_EQ(ui::AppLocale::get(QStringLiteral("members"), QStringLiteral("lo")),
            QStringLiteral("ສະມາຊິກ (Members)"));
}

TEST(CategoryIcons, MatchesKeysExactlyAndEveryIconExistsInTheFont)
{
    EXPECT_EQ(ui::iconNameForCategory(QStringLiteral("noodle")), QStringLiteral("ramen_dining"));
    EXPECT_EQ(ui::iconNameForCategory(QStringLiteral("coffee")), QStringLiteral("coffee"));
    EXPECT_EQ(ui::iconNameForCategory(QStringLiteral("star")), QStringLiteral("star"));
    // The match is case sensitive, so "Coffee" is unknown and gets the default icon. "box" has
    // that same icon as its own, so its result looks like the fallback.
    EXPECT_EQ(ui::iconNameForCategory(QStringLiteral("Coffee")), QStringLiteral("inventory_2"));
    EXPECT_EQ(ui::iconNameForCategory(QStringLiteral("box")), QStringLiteral("inventory_2"));
    EXPECT_EQ(ui::iconNameForCategory(QString()), QStringLiteral("inventory_2"));

    const char *keys[] = {"noodle", "rice", "meat", "seafood", "egg", "bread", "pizza", "burger",
            "icecream", "fruit", "veg", "tea", "juice", "beer", "wine", "liquor", "water", "ice",
            "beauty", "hair", "spa", "soap", "bag", "shoe", "watch", "jewel", "glasses", "laundry",
            "computer", "tv", "game", "headphone", "camera", "battery", "cable", "bulb", "sim",
            "car", "bike", "fuel", "tire", "furniture", "bed", "kitchen", "paint", "garden", "agri",
            "wood", "pen", "print", "paper", "gift", "ticket", "money", "delivery", "sport", "gym",
            "toy", "music", "party", "fire", "smoke", "drink", "food", "dining", "cake", "topping",
            "coffee", "pill", "health", "cosmetic", "grocery", "snack", "clean", "baby", "pet",
            "tool", "shirt", "phone", "book", "flower", "star", "box"};
    // Checks both halves: the name has to be in the icon font, and drawing it has to give a
    // picture. A key whose icon name the font lacks would leave a blank tile.
    for (const char *key : keys) {
        const QString icon = ui::iconNameForCategory(QString::fromLatin1(key));
        EXPECT_TRUE(ui::hasMaterialIcon(icon)) << key << " -> " << icon.toStdString();
        EXPECT_FALSE(
                ui::iconForCategory(QString::fromLatin1(key), Qt::black).pixmap(24, 24).isNull());
    }
    // Names asked for directly and not through a category, so the loop above would not cover them.
    for (const char *name : {"error_outline", "lock_outline", "print_disabled", "settings",
                 "arrow_forward", "arrow_back", "refresh", "close"})
        EXPECT_TRUE(ui::hasMaterialIcon(QString::fromLatin1(name))) << name;
}

class RootWindowTest : public RootTest
{ };

TEST_F(RootWindowTest, DarkModeRebuildsTheThemeAndWritesItsBootLine)
{
    EXPECT_TRUE(root->hasBuilt());
    EXPECT_TRUE(bootLog.text().contains(QStringLiteral("VexloPosApp: build (dark=false)")));
    EXPECT_EQ(root->palette().color(QPalette::Window), QColor::fromRgba(0xFFFFF3E0));
    EXPECT_EQ(ui::AppColors::surface(), QColor::fromRgba(0xFFFFFFFF));

    // Kept to prove that the very same page object survives the theme change. A rebuild that made
    // the pages anew would lose whatever the user was doing.
    QPointer<QWidget> home = root->navigator()->top();
    notifiers.theme.setValue(ui::ThemeMode::Dark);
    // The last line is checked, not the whole log, so it must be the theme change that wrote it.
    EXPECT_TRUE(bootLog.lines().last().endsWith(
            QStringLiteral("  VexloPosApp: build (dark=true)")));
    EXPECT_TRUE(ui::AppColors::isDark());
    EXPECT_EQ(ui::AppColors::surface(), QColor::fromRgba(0xFF262523));
    EXPECT_EQ(ui::AppColors::textStrong(), QColor::fromRgba(0xFFF3F1EE));
    EXPECT_EQ(root->palette().color(QPalette::Window), QColor::fromRgba(0xFF1A1917));
    // The style sheet belongs to the application, not the root, and has to carry the dark surface
    // colour as well as the palette.
    EXPECT_TRUE(
            qobject_cast<QApplication *>(qApp)->styleSheet().contains(QStringLiteral("#262523")));
    EXPECT_EQ(root->navigator()->top(), home.data()) << "a theme change keeps the pages";

    // The colours are read through static calls with no window named, so the switch back is
    // checked the same way.
    notifiers.theme.setValue(ui::ThemeMode::Light);
    EXPECT_EQ(ui::AppColors::surface(), QColor::fromRgba(0xFFFFFFFF));
}

TEST_F(RootWindowTest, KeyboardLayerLabelFollowsTheLanguage)
{
    ASSERT_TRUE(root->keyboardLayer());
    EXPECT_EQ(root->keyboardLayer()->page(), root->navigator());
    // An unknown language and an empty one both give the Lao label.
    for (const char *lang : {"lo", "fr", ""}) {
        notifiers.locale.setValue(QString::fromLatin1(lang));
        EXPECT_EQ(root->keyboardLayer()->doneLabel(), QStringLiteral("ແລ້ວ")) << lang;
    }
    notifiers.locale.setValue(QStringLiteral("en"));
    EXPECT_EQ(root->keyboardLayer()->doneLabel(), QStringLiteral("Done"));
    // Even without a page to wrap, the layer offers one, so callers need not check for null.
    ui::KeyboardDismiss empty(nullptr, {});
    EXPECT_TRUE(empty.page());
}

TEST_F(RootWindowTest, NavigatorPushesReplacesAndShowsTheErrorViewForAFailedPage)
{
    ui::Navigator *nav = root->navigator();
    ASSERT_EQ(nav->depth(), 1);
    QPointer<QWidget> home = nav->top();
    EXPECT_TRUE(ui::isMounted(home));

    // The factory runs inside push(), so the navigator can catch the throw. The failed page still
    // takes a place in the stack, filled by the error view, and the user can go back from it.
    nav->push([]() -> QWidget * { throw std::runtime_error("bad layout"); });
    ASSERT_EQ(nav->depth(), 2);
    EXPECT_TRUE(qobject_cast<ui::ErrorView *>(nav->top()));
    EXPECT_EQ(labelText("errorViewText"), QStringLiteral("ໂຫຼດໜ້ານີ້ບໍ່ສຳເລັດ\nກະລຸນາລອງໃໝ່ ຫຼື ເປີດແອັບຄືນ"));
    // The reason goes to the boot log only; the person at the screen sees the general text.
    EXPECT_TRUE(bootLog.text().contains(QStringLiteral("ERROR(view): bad layout")));
    EXPECT_FALSE(labelText("errorViewText").contains(QStringLiteral("bad layout")));

    QPointer<QWidget> failed = nav->top();
    nav->pop();
    EXPECT_EQ(nav->top(), home.data());
    EXPECT_FALSE(ui::isMounted(failed)) << "a popped page is no longer shown";
    // With one page left a pop does nothing, so the window never ends up empty.
    nav->pop();
    EXPECT_EQ(nav->depth(), 1) << "the last page stays";

    auto *next = new QWidget;
    // Swaps the top page at the same depth, where push() would add one.
    nav->replace(next);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(ui::isMounted(home));
    nav->push(new QWidget);
    auto *fresh = new QWidget;
    // Two pages are on the stack by now, and both give way to the new one.
    nav->replaceAll(fresh);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->top(), fresh);
    // Deletion is deferred, so the page is unmounted at once but its memory goes only here, when
    // the QPointer turns null.
    uitest::flushDeletes();
    EXPECT_TRUE(home.isNull()) << "replaced pages are deleted";
}

// Refuses to leave unless told otherwise, and counts the questions so a test can tell a refusal
// from never being asked.
class GuardedTestPage : public QWidget, public ui::LeaveGuard
{
public:
    bool mayLeave() override
    {
        ++asked;
        return allow;
    }
    bool allow = false;
    int asked = 0;
};

TEST_F(RootWindowTest, NavigatorAsksAGuardedPageBeforeABackStep)
{
    ui::Navigator *nav = root->navigator();
    auto *page = new GuardedTestPage;
    nav->push(page);
    nav->pop();
    EXPECT_EQ(nav->top(), page) << "a page that refuses stays";
    // Sent to the root, not the page, as the key has to lead to the same guarded step back. With
    // the pop above that makes two questions.
    QTest::keyClick(root.get(), Qt::Key_Escape);
    EXPECT_EQ(nav->top(), page) << "Escape asks the page too";
    EXPECT_EQ(page->asked, 2);
    // The way out for a page that has already settled the matter with its user. The count stays at
    // 2, so the guard was not called.
    nav->popUnasked();
    EXPECT_EQ(nav->depth(), 1) << "the page's own leave does not ask again";
    EXPECT_EQ(page->asked, 2);

    auto *open = new GuardedTestPage;
    open->allow = true;
    nav->push(open);
    nav->pop();
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(RootWindowTest, PagesOpenByIdWithTheirArgumentsAndAnUnknownIdGetsTheErrorView)
{
    ui::PageRegistry own;
    std::optional<core::ShopUser> seen;
    // A page id ties a name to the type of its arguments, so the factory below receives them with
    // that type.
    constexpr ui::PageId<ui::ShopArgs> probe{QLatin1String("probe")};
    own.add(probe, [&](const ui::ShopArgs &args) {
        seen = args.user;
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("probePage"));
        return page;
    });
    ui::RootWindow::Options options;
    options.pages = &own;
    // Makes a new root over the test's own registry, so the navigator is fetched only afterwards;
    // one taken earlier would belong to the root it replaces.
    makeRoot(std::move(options));
    ui::Navigator *nav = root->navigator();

    core::ShopUser user;
    user.shopId = QStringLiteral("s1");
    nav->pushPage(probe, {user});
    ASSERT_EQ(nav->depth(), 2);
    EXPECT_EQ(nav->top()->objectName(), QStringLiteral("probePage"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->shopId, QStringLiteral("s1"));

    // Opening an unknown id shows the error view as the only page. Asking makePage() for one
    // directly throws instead, and leaves the handling to the caller.
    nav->replaceAllWithPage(ui::PageId<ui::NoArgs>{QLatin1String("nowhere")});
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_TRUE(qobject_cast<ui::ErrorView *>(nav->top()));
    EXPECT_THROW(nav->makePage(ui::pages::login), base::Error) << "not in this registry";
    // The same name with other arguments is refused, never handed the wrong ones.
    EXPECT_THROW(nav->makePage(ui::PageId<core::ShopUser>{QLatin1String("probe")}, user), base::Error);
}

TEST_F(RootWindowTest, MessageBarLastsItsTimeAndANewOneReplacesIt)
{
    ui::MessageBarHost *bars = root->messageBars();
    ASSERT_EQ(bars, root->messageBars());
    EXPECT_TRUE(ui::showMessageBar(root.get(), QStringLiteral("ບັນທຶກແລ້ວ")));
    EXPECT_TRUE(bars->isVisible());
    // The default time is 4 seconds: at 3999 ms the bar is there and one more millisecond ends it.
    clock.advance(3999);
    EXPECT_TRUE(bars->isShowing());
    clock.advance(1);
    EXPECT_FALSE(bars->isShowing());
    EXPECT_FALSE(bars->isVisible());

    ui::showMessageBar(root.get(), QStringLiteral("first"), ui::MessageKind::Error, 3000);
    clock.advance(2000);
    // The second bar starts at 2000 and is due at 5000. At 3500 the first one's end, 3000, has
    // passed without effect, and at 5000 the bar goes.
    ui::showMessageBar(root.get(), QStringLiteral("second"), ui::MessageKind::Success, 3000);
    EXPECT_EQ(bars->currentText(), QStringLiteral("second"));
    clock.advance(1500);
    EXPECT_TRUE(bars->isShowing()) << "the first bar's timer no longer applies";
    clock.advance(1500);
    EXPECT_FALSE(bars->isShowing());
}

// --- the global order listener

class FakeFeed : public ui::PendingOrderFeed
{
public:
    // The caller owns the watch and the feed keeps only a QPointer to it. When the listener drops
    // its watch, current turns null, and that shows the query has ended.
    std::unique_ptr<ui::PendingOrderWatch> watch(const QString &shopId) override
    {
        shops << shopId;
        auto w = std::make_unique<ui::PendingOrderWatch>();
        current = w.get();
        return w;
    }
    void emitCount(int n)
    {
        // Fails the test with a message, instead of crashing, when no shop has been opened yet.
        ASSERT_TRUE(current);
        Q_EMIT current->countChanged(n);
    }
    QStringList shops;
    QPointer<ui::PendingOrderWatch> current;
};

// Kept outside the players, because the root makes and owns those. The calls stay readable
// whatever happens to a player, and setting fail also reaches players that exist already.
struct PlayLog
{
    QStringList calls;
    bool fail = false;
};

class FakePlayer : public ui::SoundPlayer
{
public:
    explicit FakePlayer(PlayLog &log)
        : _log(log)
    { }
    void play(const QString &asset, double volume, ui::Repeat repeat) override
    {
        // Noted before the possible throw, so rings() counts a bell that was tried and failed as
        // well.
        _log.calls << QStringLiteral("play %1 %2 %3")
                              .arg(asset)
                              .arg(volume)
                              .arg(repeat == ui::Repeat::Loop ? QStringLiteral("loop")
                                                              : QStringLiteral("once"));
        if (_log.fail)
            throw ui::SoundError(QStringLiteral("no device"));
    }
    void stop() override { _log.calls << QStringLiteral("stop"); }

private:
    PlayLog &_log;
};

class OrderListenerTest : public RootTest
{
protected:
    // Does not call the base SetUp: the root is made here, because the feed and the sounds are
    // options it takes when it is built.
    void SetUp() override
    {
        ui::RootWindow::Options o;
        o.orderFeed = &feed;
        o.sounds = [this] { return std::make_unique<FakePlayer>(bell); };
        makeRoot(std::move(o));
        ASSERT_TRUE(root->orderListener());
    }
    // Counts the plays of the bell alone; the stop calls in the same log are left out.
    int rings() const
    {
        return int(bell.calls.filter(QStringLiteral("play sounds/bell.mp3")).size());
    }

    FakeFeed feed;
    PlayLog bell;
};

TEST_F(OrderListenerTest, RingsOnlyWhenPendingOrdersGrow)
{
    EXPECT_TRUE(feed.shops.isEmpty()) << "no shop, no query";
    // Setting the shop is what starts the watch, and one change asks for one watch.
    notifiers.shopId.setValue(QStringLiteral("shop1"));
    ASSERT_EQ(feed.shops, QStringList{QStringLiteral("shop1")});

    feed.emitCount(2); // already pending when the shop opened
    EXPECT_EQ(rings(), 0);
    EXPECT_FALSE(root->messageBars()->isShowing());

    feed.emitCount(3);
    EXPECT_EQ(rings(), 1);
    // The player is stopped before each ring, so a bell still sounding starts over. It plays at
    // volume 1 and does not loop.
    EXPECT_EQ(bell.calls.mid(0, 2),
            (QStringList{QStringLiteral("stop"), QStringLiteral("play sounds/bell.mp3 1 once")}));
    EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("🔔 ມີອໍເດີໃໝ່ເຂົ້າມາ!"));
    EXPECT_EQ(root->messageBars()->currentColor(), ui::AppColors::successGreen());
    clock.advance(3000);
    EXPECT_FALSE(root->messageBars()->isShowing()) << "the new-order bar lasts 3 seconds";

    // A fall is silent but still recorded. Had the count stayed at 3, the next order, from 2 to 3,
    // would not ring.
    feed.emitCount(2); // one paid
    EXPECT_EQ(rings(), 1);
    EXPECT_EQ(root->orderListener()->lastCount(), 2);
    EXPECT_FALSE(root->messageBars()->isShowing());

    feed.emitCount(3);
    EXPECT_EQ(rings(), 2);

    // One ring answers the rise from 3 to 50, however many orders it holds, and the same count
    // again adds none.
    feed.emitCount(50); // the query's limit: more orders cannot ring until some are paid
    feed.emitCount(50);
    EXPECT_EQ(rings(), 3);
}

TEST_F(OrderListenerTest, SignOutForgetsTheCountButAShopSwitchKeepsIt)
{
    notifiers.shopId.setValue(QStringLiteral("shop1"));
    feed.emitCount(4);
    notifiers.shopId.clear();
    // -1 stands for no count yet, which is different from a shop with 0 pending orders.
    EXPECT_EQ(root->orderListener()->lastCount(), -1);
    EXPECT_TRUE(feed.current.isNull()) << "the query is dropped at sign-out";

    notifiers.shopId.setValue(QStringLiteral("shop1"));
    // More than the 4 seen before sign-out, so a count that had been kept would ring here.
    feed.emitCount(6);
    EXPECT_EQ(rings(), 0) << "the first count after sign-in only records";

    notifiers.shopId.setValue(QStringLiteral("shop2"));
    EXPECT_EQ(feed.shops.last(), QStringLiteral("shop2"));
    // The last count is still 6 from the other shop, so 7 is taken as a rise.
    feed.emitCount(7);
    EXPECT_EQ(rings(), 1) << "the old shop's count carries over a direct switch";
}

TEST_F(OrderListenerTest, ABellThatCannotPlayStillShowsTheMessage)
{
    bell.fail = true;
    notifiers.shopId.setValue(QStringLiteral("shop1"));
    // A first count of 0 is recorded as a real count, so the step to 1 is a rise and rings.
    feed.emitCount(0);
    feed.emitCount(1);
    // The bell was tried once and threw, and the error went no further: the message bar still came
    // up.
    EXPECT_EQ(rings(), 1);
    EXPECT_TRUE(root->messageBars()->isShowing());
}

} // namespace
