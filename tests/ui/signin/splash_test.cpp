/*
 * Drives the start of the program: the splash plays or skips its intro, decides who is signed in,
 * and opens the sale screen or the login page. Tests first set up a saved session, a remembered
 * login or a cached profile, then make the splash, then move the manual clock, turning the event
 * loop around each step so that waiting coroutines can go on. The outcome is read from the
 * navigator's top page, the boot log and the preferences. The last tests call the refresh of the
 * profile cache directly, without a splash.
 */
#include "ui/signin/splash_screen.h"

#include "base/async/shared_outcome.h"
#include "base/boot_log.h"
#include "core/staff/perms.h"
#include "ui/intro/app_intro.h"
#include "ui/pos/pos_screen.h"
#include "ui/signin/progress_ring.h"
#include "ui/signin/splash_model.h"

#include <QPointer>
#include <QTest>

#include <algorithm>

#include "signin_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using signintest::FakeAuthBackend;

const QString kEmail = u"owner@shop.example"_s;
const QString kPassword = u"secret123"_s;
const QString kUid = u"uid1"_s;

class SplashTest : public signintest::SignInTest
{
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        auth = std::make_shared<FakeAuthBackend>();
        auth->clock = &clock;
        // The account is called Noy here, while the cache tests use Doc for the profile document
        // and Cached for the preferences, so a name tells where a user was read from.
        auth->accounts[kEmail] = {kPassword, kUid,
                base::Json{{"email", kEmail.toStdString()}, {"name", "Noy"}, {"role", "Manager"},
                        {"shopId", "shopA"}}};
        configureAuth(auth);
    }

    void TearDown() override
    {
        clock.advance(120000); // lets every delayed answer land before the facade goes
        testsupport::spin();
        SignInTest::TearDown();
    }

    // A sign-in saved on an earlier start: signed in, then the process starts again.
    void restoreSession()
    {
        // The sign-in leaves the session in the credential store, and configuring again resets the
        // facade and reads it back from there. It adds one to auth->signIns, and the session hook
        // writes users/uid1 from the account's record, so a test that wants another profile must
        // set it afterwards.
        testsupport::run(firebaseAuth.signInWithEmailAndPassword(kEmail, kPassword));
        testsupport::spin();
        configureAuth(auth);
        ASSERT_TRUE(firebaseAuth.currentUser());
    }

    // Saves only the login details, with no session, so the splash finds nobody signed in and has
    // to sign in with them.
    void rememberLogin()
    {
        testsupport::run(secrets.write(ui::AuthService::kRememberedLoginKey,
                QString::fromUtf8(base::dumpJson(base::Json{{"user", kEmail.toStdString()},
                        {"secret", kPassword.toStdString()}}))));
    }

    void cacheProfile(const QString &uid, const QString &name, const QString &role,
            const QString &shopId, const QString &email, bool super)
    {
        prefs.setString(u"cached_uid"_s, uid);
        prefs.setString(u"cached_name"_s, name);
        prefs.setString(u"cached_role"_s, role);
        prefs.setString(u"cached_shopId"_s, shopId);
        prefs.setString(u"cached_email"_s, email);
        prefs.setBool(u"cached_super"_s, super);
    }

    ui::SplashScreen *startSplash(bool showIntro)
    {
        ui::RootWindow::Options options;
        options.home = [this, showIntro] { return new ui::SplashScreen(signInServices, showIntro); };
        makeRoot(std::move(options));
        return find<ui::SplashScreen>("splashScreen");
    }

    // Ends the intro of a splash without one (300 ms) and lets the next page open.
    void passNoIntroDelay()
    {
        // The first turn lets the splash start its timers; without it the time could pass before
        // anything waited on it.
        testsupport::spin();
        clock.advance(ui::SplashModel::kNoIntroDelayMs);
        testsupport::spin();
    }

    // Null when the top page is not the sale screen, so tests assert it before reading fields. The
    // user belongs to that page and goes with it.
    const core::ShopUser *posUser() const
    {
        auto *pos = qobject_cast<ui::PosScreen *>(top());
        return pos ? &pos->user() : nullptr;
    }

    std::shared_ptr<FakeAuthBackend> auth;
};

struct CacheCase
{
    const char *name;
    bool cacheMine;
    bool profileExists;
    // Expected sale-screen user; an empty name means the login page opens.
    const char *userName;
    const char *role;
    const char *shopId;
    const char *username;
    bool super;
};

// The cached values are the same in each row and only their uid differs. Row one must show Cached
// although the document says Doc; row two must pass over the foreign cache and show Doc; row three
// has neither source to use.
const CacheCase cacheCases[] = {
        {"OwnCacheIsUsedWithoutReading", true, true, "Cached", "Cashier", "shopCached",
                "cached@shop.example", true},
        {"AnotherAccountsCacheIsNeverUsed", false, true, "Doc", "Manager", "shopA",
                "owner@shop.example", false},
        {"NoProfileAndAForeignCacheOpensTheLoginPage", false, false, "", "", "", "", false},
};

class SplashCacheTest : public SplashTest, public testing::WithParamInterface<CacheCase>
{ };

TEST_P(SplashCacheTest, ChoosesTheShopUser)
{
    const CacheCase &c = GetParam();
    restoreSession();
    // Set or removed only now because restoreSession() has just stored a profile named Noy through
    // the session hook.
    base::Json profile{{"email", kEmail.toStdString()}, {"name", "Doc"}, {"role", "Manager"},
            {"shopId", "shopA"}};
    if (c.profileExists)
        backend->set({u"users"_s, kUid}, profile, core::FsSetMode::Replace);
    else
        backend->remove({u"users"_s, kUid});
    cacheProfile(c.cacheMine ? kUid : u"someone-else"_s, u"Cached"_s, u"Cashier"_s,
            u"shopCached"_s, u"cached@shop.example"_s, true);

    startSplash(false);
    passNoIntroDelay();

    if (!*c.userName) {
        EXPECT_EQ(topName(), u"cloudLoginScreen"_s);
        EXPECT_EQ(prefs.getString(u"cached_name"_s), u"Cached"_s) << "the other cache is kept";
        return;
    }
    ASSERT_TRUE(posUser()) << topName().toStdString();
    EXPECT_EQ(posUser()->name, QString::fromUtf8(c.userName));
    EXPECT_EQ(posUser()->role, QString::fromUtf8(c.role));
    EXPECT_EQ(posUser()->shopId, QString::fromUtf8(c.shopId));
    EXPECT_EQ(posUser()->username, QString::fromUtf8(c.username));
    EXPECT_EQ(posUser()->superAdmin, c.super);
    EXPECT_EQ(root->navigator()->depth(), 1) << "the splash leaves the stack";
    // The background refresh rewrote the cache from the profile.
    EXPECT_EQ(prefs.getString(u"cached_uid"_s), kUid);
    // In the first row the page keeps the user from the old cache, Cached, while the preferences
    // already hold Doc.
    EXPECT_EQ(prefs.getString(u"cached_name"_s), u"Doc"_s);
    EXPECT_TRUE(bootLog.text().contains(u"splash(bg): profile cache refreshed"_s));
}

INSTANTIATE_TEST_SUITE_P(All, SplashCacheTest, testing::ValuesIn(cacheCases),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(SplashTest, NobodySignedInOrRememberedOpensTheLoginPage)
{
    auto *splash = startSplash(false);
    ASSERT_TRUE(splash);
    EXPECT_EQ(ui::plainText(find<QLabel>("splashChecking")), u"ກຳລັງກວດສອບບັນຊີ..."_s);
    testsupport::spin();
    // One millisecond short of the intro time, then the last one: with 300 ms the page must still
    // be the splash at 299 and be gone at 300.
    clock.advance(ui::SplashModel::kNoIntroDelayMs - 1);
    testsupport::spin();
    EXPECT_EQ(topName(), u"splashScreen"_s) << "never before the intro time";
    clock.advance(1);
    testsupport::spin();
    EXPECT_EQ(topName(), u"cloudLoginScreen"_s);
    const QString log = bootLog.text();
    EXPECT_TRUE(log.contains(u"splash: auth resolved user=null"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"splash: after autoLogin user=null"_s)) << log.toStdString();
    EXPECT_EQ(auth->signIns, 0);
}

namespace {

// Takes its outcome by value so that the coroutine's frame holds a copy for as long as it waits. A
// coroutine lambda would keep its captures in the lambda object instead, which may be gone by the
// time it resumes. Copies share one state, so completing the test's copy wakes this one.
QCoro::Task<> untilOutcome(base::SharedOutcome<> outcome)
{
    co_await outcome;
}

} // namespace

// The program reads the saved session after its first window: the splash decides only once it
// is in, so a restored session opens the sale screen however late it comes, with no sign-in.
TEST_F(SplashTest, TheDecisionWaitsForTheSavedSessionToBeRead)
{
    restoreSession();
    const int signIns = auth->signIns;
    firebaseAuth.reset(); // a new start: the credential store not read yet
    base::SharedOutcome<> read;
    signInServices.sessionRestored = [read] { return untilOutcome(read); };
    startSplash(false);
    passNoIntroDelay();
    EXPECT_EQ(topName(), u"splashScreen"_s) << "no decision before the session is in";
    // The facade must hold the session before the outcome completes, as the splash decides on what
    // it finds there once it is let go.
    configureAuth(auth);
    read.complete();
    passNoIntroDelay();
    ASSERT_TRUE(posUser()) << topName().toStdString();
    EXPECT_EQ(posUser()->name, u"Noy"_s);
    EXPECT_EQ(auth->signIns, signIns);
}

TEST_F(SplashTest, RememberedLoginSignsInAndOpensTheSaleScreen)
{
    rememberLogin();
    startSplash(false);
    passNoIntroDelay();
    ASSERT_TRUE(posUser()) << topName().toStdString();
    EXPECT_EQ(posUser()->name, u"Noy"_s);
    EXPECT_EQ(posUser()->shopId, u"shopA"_s);
    EXPECT_TRUE(bootLog.text().contains(u"splash: after autoLogin user=uid1"_s));
}

TEST_F(SplashTest, ADecisionMadeDuringTheIntroWaitsForItsEndWithoutARing)
{
    restoreSession();
    auto *splash = startSplash(true);
    ASSERT_TRUE(splash);
    bool ringShown = false;
    QObject::connect(splash->model(), &ui::SplashModel::waitingChanged, splash,
            [&](bool waiting) { ringShown = ringShown || waiting; });
    testsupport::spin();
    // The decision is already logged while the splash is still on top: only the end of the intro
    // is being waited for.
    EXPECT_TRUE(bootLog.text().contains(u"splash: -> PosScreen"_s));
    EXPECT_EQ(topName(), u"splashScreen"_s);

    QTest::mouseClick(find("app-intro"), Qt::LeftButton);
    testsupport::spin();
    EXPECT_TRUE(posUser()) << topName().toStdString();
    clock.advance(ui::SplashModel::kLateMs);
    testsupport::spin();
    EXPECT_FALSE(ringShown);
}

// The sale screen is made while the intro plays, once its last frame is up, and is the page
// shown when the intro ends; a splash that goes before then takes it along.
TEST_F(SplashTest, TheSaleScreenIsMadeDuringTheIntroAndShownAtItsEnd)
{
    for (const bool handOver : {true, false}) {
        SCOPED_TRACE(handOver ? "handed over" : "splash gone first");
        restoreSession();
        const qint64 start = clock.nowMs();
        auto *splash = startSplash(true);
        ASSERT_TRUE(splash);
        ui::IntroPlayer *player = splash->findChild<ui::AppIntro *>()->player();
        QPointer<ui::PosScreen> made;
        int framesWhenMade = -1;
        ASSERT_TRUE(testsupport::spinUntil([&] {
            made = root->findChild<ui::PosScreen *>();
            if (made) {
                framesWhenMade = player->framesShown();
                return true;
            }
            // Time moves on in steps shorter than any frame once the picture is open, and
            // never as far as the intro's safety end: the frames come from a worker thread.
            const qint64 due = clock.nextDueMs();
            // A negative due time means no timer is waiting. Until the picture is open, time
            // stands still; after that a step is at most 20 ms and stops at the next timer: from
            // 1000 with one due at 1012 it goes to 1012, with one due at 1033 to 1020.
            if (player->frameCount() == 0 || due < 0)
                clock.advance(0);
            else
                clock.setNowMs(std::min({clock.nowMs() + 20, due, start + ui::IntroPlayer::kSafetyMs - 1}));
            return false;
        }, 20000));
        EXPECT_EQ(topName(), u"splashScreen"_s) << "never shown before the intro's end";
        EXPECT_TRUE(made->isHidden());
        EXPECT_EQ(made->parentWidget(), root->navigator());
        EXPECT_EQ(framesWhenMade, player->frameCount()) << "made once the last frame is up";
        EXPECT_FALSE(player->isFinished());
        if (handOver) {
            QTest::mouseClick(find("app-intro"), Qt::LeftButton);
            testsupport::spin();
            EXPECT_EQ(top(), made.data());
            EXPECT_TRUE(made->isVisible());
            EXPECT_EQ(root->findChildren<ui::PosScreen *>().size(), 1);
        } else {
            root->navigator()->replaceAll(new QWidget);
            testsupport::spin();
            // Objects given to deleteLater() go only when their DeferredDelete event is handled,
            // so those events are sent here before the pointer is checked. QPointer turns null
            // when its object is destroyed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(made.isNull());
        }
        root->navigator()->replaceAll(new QWidget);
        testsupport::spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SplashTest, AnIntroEndedBeforeTheDecisionShowsTheRingAfter700ms)
{
    // Set before the splash starts, since the backend reads the delay when the sign-in is called.
    // The answer is thus still out when the intro ends and when the ring is due.
    auth->delayMs = 5000;
    rememberLogin();
    auto *splash = startSplash(true);
    ASSERT_TRUE(splash);
    testsupport::spin();
    QTest::mouseClick(find("app-intro"), Qt::LeftButton);
    auto *ring = find<ui::ProgressRing>("splashWaiting");
    ASSERT_TRUE(ring);
    clock.advance(ui::SplashModel::kLateMs - 1);
    testsupport::spin();
    EXPECT_TRUE(ring->isHidden());
    clock.advance(1);
    testsupport::spin();
    EXPECT_FALSE(ring->isHidden());
    EXPECT_EQ(topName(), u"splashScreen"_s);

    clock.advance(5000);
    testsupport::spin();
    EXPECT_TRUE(posUser()) << topName().toStdString();
}

TEST_F(SplashTest, ASecondIntroEndChangesNothing)
{
    auto *splash = startSplash(true);
    ASSERT_TRUE(splash);
    ui::SplashModel *model = splash->model();
    const int before = clock.pendingTimers();
    // No decision is in yet, so the first end of the intro starts a timer for the ring; the second
    // must return without starting another.
    model->onIntroFinished();
    EXPECT_EQ(clock.pendingTimers(), before + 1);
    model->onIntroFinished();
    EXPECT_EQ(clock.pendingTimers(), before + 1) << "no second late timer";
    EXPECT_TRUE(model->isIntroDone());
}

struct RefreshCase
{
    const char *name;
    const char *profile; // null: no profile document
    const char *shopId;
    const char *userName;
    const char *role;
    const char *email;
    bool super;
};

// The second row shows the fallbacks for missing fields: the uid as shop, Owner as name, Admin as
// role and an empty e-mail. Its superAdmin is the string "true", not the JSON value, and so gives
// no such right.
const RefreshCase refreshCases[] = {
        {"full", R"({"email":"a@b.la","name":"Noy","role":"Manager","shopId":"s9","superAdmin":true})",
                "s9", "Noy", "Manager", "a@b.la", true},
        {"defaults", R"({"superAdmin":"true"})", "uid1", "Owner", "Admin", "", false},
        {"no document", nullptr, "", "", "", "", false},
};

TEST_F(SplashTest, RefreshRewritesTheProfileCache)
{
    for (const RefreshCase &c : refreshCases) {
        SCOPED_TRACE(c.name);
        for (const QString &key : prefs.keys())
            prefs.remove(key);
        staff.perms.reset();
        if (c.profile)
            backend->set({u"users"_s, kUid}, base::parseJson(QByteArray(c.profile)),
                    core::FsSetMode::Replace);
        else
            backend->remove({u"users"_s, kUid});
        testsupport::run(ui::SplashModel::refreshProfileCache(signInServices, kUid));
        if (!c.profile) {
            EXPECT_TRUE(prefs.keys().isEmpty());
            continue;
        }
        EXPECT_EQ(prefs.getString(u"cached_uid"_s), kUid);
        EXPECT_EQ(prefs.getString(u"cached_shopId"_s), QString::fromUtf8(c.shopId));
        EXPECT_EQ(prefs.getString(u"cached_name"_s), QString::fromUtf8(c.userName));
        EXPECT_EQ(prefs.getString(u"cached_role"_s), QString::fromUtf8(c.role));
        // The optional form tells an empty e-mail that was written from a key that is absent,
        // which would fail here.
        EXPECT_EQ(prefs.getStringOpt(u"cached_email"_s), QString::fromUtf8(c.email));
        EXPECT_EQ(prefs.value(u"cached_super"_s), base::Json(c.super));
        EXPECT_EQ(staff.perms.role(), QString::fromUtf8(c.role));
    }
}

TEST_F(SplashTest, RefreshGivesNoRightsToACashierSwitchedInByPin)
{
    backend->set({u"users"_s, kUid}, base::Json{{"role", "Admin"}}, core::FsSetMode::Replace);
    // The owner signs in and then a cashier takes over by PIN: the refresh is for the account
    // uid1, but the person at the till is now staff7.
    staff.cashier.signIn(u"Owner"_s, u"Admin"_s, kUid);
    staff.cashier.set(u"staff7"_s, u"Kham"_s, u"Cashier"_s);
    staff.perms.setRole(u"Cashier"_s);

    testsupport::run(ui::SplashModel::refreshProfileCache(signInServices, kUid));
    EXPECT_EQ(prefs.getString(u"cached_role"_s), u"Admin"_s);
    EXPECT_EQ(staff.perms.role(), u"Cashier"_s);

    staff.cashier.backToLogin();
    testsupport::run(ui::SplashModel::refreshProfileCache(signInServices, kUid));
    EXPECT_EQ(staff.perms.role(), u"Admin"_s);
}

TEST_F(SplashTest, AFailedRefreshKeepsTheCacheAndIsOnlyLogged)
{
    cacheProfile(kUid, u"Kept"_s, u"Manager"_s, u"shopA"_s, kEmail, false);
    // The read throws, yet run() must return normally: the refresh catches the error, leaves the
    // cached name alone and logs the message.
    backend->failReads(std::make_exception_ptr(base::Error(u"ອ່ານບໍ່ໄດ້"_s)));
    testsupport::run(ui::SplashModel::refreshProfileCache(signInServices, kUid));
    EXPECT_EQ(prefs.getString(u"cached_name"_s), u"Kept"_s);
    EXPECT_TRUE(bootLog.text().contains(u"splash(bg): refresh failed: ອ່ານບໍ່ໄດ້"_s))
            << bootLog.text().toStdString();
}

} // namespace
