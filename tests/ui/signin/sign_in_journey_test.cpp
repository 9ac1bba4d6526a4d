// The sign-in journey over the real runtime and the stand-in shop server, as a shop owner
// meets it: first start, sign-in, restarts with and without the server, a new shop.

#include "base/boot_log.h"
#include "base/random.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/state_error.h"
#include "data/store/pos_repository.h"
#include "data/runtime/legacy_runtime.h"
#include "support/server_process.h"
#include "ui/pos/pos_screen.h"
#include "ui/printing/printing_services.h"
#include "ui/signin/cloud_login_screen.h"
#include "ui/signin/splash_screen.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "signin_fixture.h"

using namespace Qt::StringLiterals;

namespace {

class SignInJourneyTest : public uitest::RootTest
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<testsupport::ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (!server->isRunning())
            server->restart();
        uitest::RootTest::SetUp();
        prefs = std::make_unique<base::FilePrefs>(dir.filePath(u"prefs.json"_s));
        prefs->setString(u"pb_server_url"_s, server->baseUrl());
        init();
    }

    void TearDown() override
    {
        shutDown();
        uitest::RootTest::TearDown();
    }

    void init()
    {
        data::LegacyRuntime::Options o;
        o.prefs = prefs.get();
        o.secrets = &secrets;
        o.auth = &firebaseAuth;
        o.docs = &firestore;
        o.clock = &clock;
        o.random = &random;
        o.finance = &finance;
        o.databasePath = dir.filePath(u"vexlo_pos.db"_s);
        testsupport::run(runtime.init(std::move(o)));
        signInServices = ui::SignInServices::fromRuntime(runtime,
                secrets, clock, firebaseAuth, firestore, staff);
        signInServices.notifiers = &notifiers;
        signInServices.demoEmail.reset();
        signInServices.demoPassword.reset();
    }

    void shutDown()
    {
        root.reset();
        testsupport::spin();
        uitest::flushDeletes();
        // The old store closes once the sync work still under way has ended (it uses the
        // fixture's clock), before the next start opens the same file or the fixture goes.
        QPointer<data::PosRepository> old;
        try {
            old = &runtime.root();
        } catch (const core::StateError &) {
        }
        runtime.reset();
        EXPECT_TRUE(testsupport::spinUntil([&] { return old.isNull(); }, 30000));
        // The next start has the theme, language and shop of a new process.
        notifiers.shopId.clear();
        notifiers.locale.setValue(u"lo"_s);
        notifiers.theme.setValue(ui::ThemeMode::Light);
        bootLog.clear(); // the next start's lines only
    }

    // The program ends and starts again over the same files and credential store.
    void restart()
    {
        shutDown();
        prefs = std::make_unique<base::FilePrefs>(dir.filePath(u"prefs.json"_s));
        init();
    }

    // The root window with the splash, the intro tapped away; the pages shown are recorded.
    void startApp()
    {
        shown.clear();
        ui::RootWindow::Options options;
        options.home = [this] { return new ui::SplashScreen(signInServices, true); };
        makeRoot(std::move(options));
        QObject::connect(root->navigator(), &ui::Navigator::topChanged, root.get(),
                [this](QWidget *page) { shown << page->objectName(); });
        testsupport::spin();
        QTest::mouseClick(find("app-intro"), Qt::LeftButton);
    }

    QString topName() const
    {
        QWidget *top = root->navigator()->top();
        return top ? top->objectName() : u"<none>"_s;
    }
    bool waitForTop(const char *name)
    {
        return testsupport::spinUntil([&] { return topName() == QLatin1String(name); }, 10000);
    }
    const core::ShopUser *posUser() const
    {
        auto *pos = qobject_cast<ui::PosScreen *>(root->navigator()->top());
        return pos ? &pos->user() : nullptr;
    }
    void signIn(const QString &email, const QString &password)
    {
        find<QLineEdit>("loginEmail")->setText(email);
        find<QLineEdit>("loginPassword")->setText(password);
        find<QPushButton>("loginButton")->click();
    }

    static inline std::unique_ptr<testsupport::ServerProcess> server;
    QTemporaryDir dir;
    std::unique_ptr<base::FilePrefs> prefs;
    base::MemorySecretStore secrets;
    base::SeededRandom random{11};
    QStringList shown;
};

TEST_F(SignInJourneyTest, FirstStartSignsInAndLaterStartsGoStraightToTheShop)
{
    const auto owner = server->createShopOwner({}, u"secret123"_s, base::Json{{"name", "Noy"}});

    startApp();
    ASSERT_TRUE(waitForTop("cloudLoginScreen")) << topName().toStdString();
    signIn(owner.email, owner.password);
    ASSERT_TRUE(waitForTop("posScreen")) << topName().toStdString();
    EXPECT_EQ(posUser()->shopId, owner.shopId);
    EXPECT_EQ(posUser()->name, u"Noy"_s);
    EXPECT_EQ(notifiers.shopId.value(), owner.shopId);

    // A restart restores the saved session: the splash opens the shop, never the login page.
    restart();
    startApp();
    ASSERT_TRUE(waitForTop("posScreen")) << shown.join(u',').toStdString();
    EXPECT_FALSE(shown.contains(u"cloudLoginScreen"_s)) << shown.join(u',').toStdString();
    EXPECT_EQ(posUser()->shopId, owner.shopId);
    EXPECT_EQ(prefs->getString(u"cached_uid"_s), owner.uid) << "the profile cache is written";

    // Without the saved session the remembered login signs in again by itself.
    testsupport::run(secrets.remove(u"pb_session"_s));
    restart();
    startApp();
    ASSERT_TRUE(waitForTop("posScreen")) << shown.join(u',').toStdString();
    EXPECT_FALSE(shown.contains(u"cloudLoginScreen"_s));
    EXPECT_TRUE(bootLog.text().contains(u"splash: after autoLogin user="_s + owner.uid));
}

TEST_F(SignInJourneyTest, WithTheServerStoppedASignedInUserReachesTheShopFromTheCache)
{
    const auto owner = server->createShopOwner({}, u"secret123"_s, base::Json{{"name", "Kham"}});
    startApp();
    ASSERT_TRUE(waitForTop("cloudLoginScreen"));
    signIn(owner.email, owner.password);
    ASSERT_TRUE(waitForTop("posScreen"));
    restart(); // the splash of a start with the server up writes the profile cache
    startApp();
    ASSERT_TRUE(waitForTop("posScreen"));
    ASSERT_EQ(prefs->getString(u"cached_uid"_s), owner.uid);

    server->stop();
    restart();
    startApp();
    ASSERT_TRUE(waitForTop("posScreen")) << shown.join(u',').toStdString();
    EXPECT_FALSE(shown.contains(u"cloudLoginScreen"_s));
    EXPECT_EQ(posUser()->shopId, owner.shopId);
    EXPECT_EQ(posUser()->name, u"Kham"_s);
}

TEST_F(SignInJourneyTest, ANewShopIsOpenedAndItsOwnerSignsIntoIt)
{
    startApp();
    ASSERT_TRUE(waitForTop("cloudLoginScreen"));
    find<QPushButton>("newShopButton")->click();
    ASSERT_TRUE(waitForTop("shopSignUpScreen"));
    const QString email = u"shop.%1@shop.example"_s.arg(random.chars(8, base::kIdAlphabet));
    find<QLineEdit>("signUpName")->setText(u"ນ້ອຍ"_s);
    find<QLineEdit>("signUpPhone")->setText(u"020 5555 1234"_s);
    find<QLineEdit>("signUpEmail")->setText(email);
    find<QLineEdit>("signUpPassword")->setText(u"secret123"_s);
    find<QPushButton>("signUpConfirm")->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return find("signUpDoneLogin"); }, 10000));
    find<QPushButton>("signUpDoneLogin")->click();
    ASSERT_TRUE(waitForTop("cloudLoginScreen"));

    signIn(email, u"secret123"_s);
    ASSERT_TRUE(waitForTop("posScreen"));
    const auto uid = firebaseAuth.currentUser()->uid;
    EXPECT_EQ(posUser()->shopId, uid) << "the new shop's id is its owner's";
    EXPECT_EQ(posUser()->role, u"Admin"_s);
    EXPECT_TRUE(testsupport::spinUntil(
            [&] { return labelText("posShopName") == u"ນ້ອຍ Shop"_s; }))
            << labelText("posShopName").toStdString();
}

} // namespace
