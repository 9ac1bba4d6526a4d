#pragma once

// The counter screen on a real store: a signed-in account ("uid1") whose profile copy lives in
// the memory document store, the shop's repository in a temporary folder, and the screen
// pushed on the root window's navigator at a chosen width. The onboarding wizard is counted,
// not shown.

#include "base/random.h"
#include "core/money/shop_currency.h"
#include "core/staff/active_cashier.h"
#include "core/staff/perms.h"
#include "data/store/pos_repository.h"
#include "ui/cart/counter_model.h"
#include "ui/pos/pos_screen.h"

#include "ui/signin/signin_fixture.h"

#include <QTemporaryDir>
#include <QTest>

namespace countertest {

class CounterScreenTest : public signintest::SignInTest
{
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        device = testsupport::run(data::PosRepository::open(
                {&clock, &random}, dir.filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("s1"));
    }
    void TearDown() override
    {
        root.reset();
        testsupport::spin();
        uitest::flushDeletes();
        device.reset();
        SignInTest::TearDown();
    }

    // Signs "uid1" in with `role` in its account record (the profile copy follows it).
    void signIn(const char *role)
    {
        auto auth = std::make_shared<signintest::FakeAuthBackend>();
        signintest::FakeAuthBackend::Account account{QStringLiteral("secret123"),
                QStringLiteral("uid1")};
        account.record = base::Json{{"role", role}, {"shopId", "s1"}};
        auth->accounts[QStringLiteral("noy@shop.example")] = account;
        configureAuth(auth);
        ASSERT_FALSE(testsupport::run(authService().login(
                QStringLiteral("noy@shop.example"), QStringLiteral("secret123"))));
    }

    // Opens the counter for a user of `role` at `width` and lets its first reads finish.
    ui::PosScreen *open(const char *role = "Admin", int width = 1200)
    {
        signIn(role);
        core::ShopUser u;
        u.username = QStringLiteral("noy@shop.example");
        u.name = QStringLiteral("Noy");
        u.role = QString::fromLatin1(role);
        u.shopId = QStringLiteral("s1");
        auto *screen = new ui::PosScreen(u, signInServices,
                {shop, &prefs, &clock, &random, &firestore, nullptr, counterShared});
        screen->setOnboardingOpener([this]() -> QCoro::Task<> {
            ++wizards;
            co_return;
        });
        root->resize(width, 760);
        root->navigator()->replaceAll(screen);
        settle();
        return screen;
    }
    void settle()
    {
        clock.advance(0);
        testsupport::spin(10);
    }
    void resizeTo(int width)
    {
        root->resize(width, 760);
        settle();
    }

    ui::CounterModel &counter() const { return *screen()->counter(); }
    ui::PosScreen *screen() const { return find<ui::PosScreen>("posScreen"); }
    bool shown(const char *name) const
    {
        auto *w = find<QWidget>(name);
        return w && w->isVisibleTo(root.get());
    }
    template<typename T = QWidget> T *inPanel(const char *name) const
    {
        auto *panel = find<QWidget>("posCartPanel");
        return panel ? panel->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    void click(const char *name) const
    {
        auto *b = find<QAbstractButton>(name);
        ASSERT_TRUE(b) << name;
        b->click();
        testsupport::spin();
    }
    void clickInPanel(const char *name) const
    {
        auto *b = inPanel<QAbstractButton>(name);
        ASSERT_TRUE(b) << name;
        b->click();
        testsupport::spin();
    }

    QTemporaryDir dir;
    base::SeededRandom random{54};
    std::unique_ptr<data::PosRepository> device;
    data::PosRepository *shop = nullptr;
    int wizards = 0;
};

} // namespace countertest
