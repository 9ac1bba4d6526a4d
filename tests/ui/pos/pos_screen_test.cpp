/*
 * Drives the counter's main screen in a navigator after a login against a fake account backend.
 * The fixture signs in and stores the shop document first; a test then puts the screen on the
 * navigator, spins the event loop so that its start-up work runs, and looks at the shared
 * notifiers, the staff state and the widgets. Sign-out is followed back to the login page, and the
 * sign-out button is also judged by its pixels.
 */
#include "ui/pos/pos_screen.h"

#include "base/boot_log.h"
#include "core/staff/active_cashier.h"
#include "core/staff/perms.h"
#include "ui/cart/pos_screen_model.h"
#include "ui/kit/pages/shop_id_notifier.h"

#include "ui/signin/signin_fixture.h"

#include <QFrame>
#include <QImage>

using namespace Qt::StringLiterals;

namespace {

class PosScreenTest : public signintest::SignInTest
{
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        auto auth = std::make_shared<signintest::FakeAuthBackend>();
        auth->accounts[u"owner@shop.example"_s] = {u"secret123"_s, u"uid1"_s};
        configureAuth(auth);
        // A login that succeeds yields no error, hence the false. It comes before the screen is
        // made, because the tests expect its uid and its remembered login to exist.
        ASSERT_FALSE(testsupport::run(authService().login(u"owner@shop.example"_s, u"secret123"_s)));
        backend->set({u"shops"_s, u"shopA"_s}, base::Json{{"shopName", "ຮ້ານນ້ອຍ"}},
                core::FsSetMode::Replace);
    }

    core::ShopUser user() const
    {
        core::ShopUser u;
        u.username = u"owner@shop.example"_s;
        u.name = u"Noy"_s;
        u.role = u"Manager"_s;
        u.shopId = u"shopA"_s;
        return u;
    }
};

TEST_F(PosScreenTest, StartingMakesTheUsersShopAndAccountCurrent)
{
    root->navigator()->replaceAll(new ui::PosScreen(user(), signInServices, ui::CounterServices{}));
    testsupport::spin();
    EXPECT_TRUE(bootLog.text().contains(u"PosScreen: "_s));
    EXPECT_EQ(notifiers.shopId.value(), u"shopA"_s);
    EXPECT_EQ(staff.perms.role(), u"Manager"_s);
    // The uid comes from the login in SetUp, while the name and role below come from the user
    // handed to the screen.
    EXPECT_EQ(staff.cashier.loginUid(), u"uid1"_s);
    EXPECT_EQ(staff.cashier.loginName(), u"Noy"_s);
    EXPECT_EQ(staff.cashier.role(), u"Manager"_s);
    EXPECT_EQ(labelText("posShopName"), u"ຮ້ານນ້ອຍ"_s);
    EXPECT_EQ(find<QPushButton>("posCashierChip")->text(), u"Noy (ຜູ້ຈັດການ)"_s);
}

TEST_F(PosScreenTest, SignOutForgetsTheSessionAndLeavesOnlyANewLoginPage)
{
    // A page below the screen, so that a depth of 1 afterwards shows the whole stack was replaced.
    root->navigator()->push(new QWidget);
    root->navigator()->push(new ui::PosScreen(user(), signInServices, ui::CounterServices{}));
    testsupport::spin();
    // Without this, the check at the end that the login is forgotten could pass with nothing ever
    // stored.
    ASSERT_TRUE(secrets.peek(ui::AuthService::kRememberedLoginKey));

    find<QPushButton>("posSignOut")->click();
    // Read before the event loop runs again: the shop is let go within the click itself.
    EXPECT_TRUE(notifiers.shopId.isNone());
    ASSERT_TRUE(waitForTop("cloudLoginScreen"));
    EXPECT_EQ(root->navigator()->depth(), 1);
    EXPECT_FALSE(firebaseAuth.currentUser());
    EXPECT_FALSE(secrets.peek(ui::AuthService::kRememberedLoginKey));
}

TEST_F(PosScreenTest, SignOutLabelStandsOutFromItsButton)
{
    root->navigator()->replaceAll(new ui::PosScreen(user(), signInServices, ui::CounterServices{}));
    testsupport::spin();
    auto *bar = find<QFrame>("posBar");
    auto *button = find<QPushButton>("posSignOut");
    ASSERT_TRUE(bar && button);
    const QImage shot = bar->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // Inside the button's frame: its label and icon are white, so something else must show
    // around them (white on white was the fault).
    const QRect inner = QRect(button->mapTo(bar, QPoint(0, 0)), button->size()).adjusted(4, 4, -4, -4);
    int light = 0;
    int other = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        // Takes one sample per logical pixel, scaled to the image's device pixels, so the counts
        // can be compared with the rectangle's width times height.
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QColor c = shot.pixelColor(int(x * ratio), int(y * ratio));
            (c.red() > 235 && c.green() > 235 && c.blue() > 235 ? light : other)++;
        }
    }
    EXPECT_GT(light, 0) << "no label drawn";
    // For a 100 by 40 button the inner area is 92 by 32, or 2944 samples, so more than 736 of them
    // must not be near white.
    EXPECT_GT(other, inner.width() * inner.height() / 4) << "the label has no contrasting background";
}

} // namespace
