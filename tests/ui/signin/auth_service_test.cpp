/*
 * Runs ui::AuthService against a real server process: login, automatic login, the move of a login
 * kept in preferences, and logout. Each test drives the service's coroutines to their end with
 * testsupport::run, then reads the outcome from the fixture's shared state: secrets, prefs,
 * firebaseAuth and the stored profile. One server process is shared by the suite, so SetUp has to
 * bring it back after a test that stops it. The time-out test stands apart on the plain SignInTest
 * fixture, because it needs an answer delayed on the test's own clock.
 */
#include "ui/signin/auth_service.h"

#include "data/auth/pocketbase_auth.h"
#include "support/server_process.h"

#include <QNetworkAccessManager>

#include "signin_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using signintest::FakeAuthBackend;
using signintest::SignInTest;

// Gives a login the form the former preference entries use, Base64 over UTF-8 bytes, so the Lao
// letters of a test address survive the Latin-1 step.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Reads the store directly, not through the service, and keeps three outcomes apart: no entry
// gives nullopt, an entry that does not parse gives the e-mail "<unreadable>", and a parsed one
// gives its two fields. A damaged entry therefore fails a check for "nothing remembered" instead
// of passing as a forgotten login.
std::optional<ui::RememberedLogin> storedLogin(const base::MemorySecretStore &secrets)
{
    const auto entry = secrets.peek(ui::AuthService::kRememberedLoginKey);
    if (!entry)
        return std::nullopt;
    const auto json = base::tryParseJson(entry->toUtf8());
    if (!json)
        return ui::RememberedLogin{u"<unreadable>"_s, {}};
    return ui::RememberedLogin{
            signintest::text(*json, "user"), signintest::text(*json, "secret")};
}

// Against the stand-in shop server, through the runtime's kind of backend: a fresh client
// per call for the address the fixture holds.
class AuthServiceTest : public SignInTest
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<testsupport::ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        SignInTest::SetUp();
        if (!server->isRunning())
            server->restart();
        // Read after the possible restart, so the address belongs to the process now running.
        serverUrl = server->baseUrl();
        // The lambda reads the member when it is called, so a test can move or remove the server
        // address by assigning serverUrl.
        configureAuth(std::make_shared<data::LazyAuth>([this] { return serverUrl; }, nam));
    }

    // Every preference value as text, to look for a password in the clear.
    QString allPrefsText() const
    {
        QString all;
        // Walks the keys that exist rather than a list of known ones, so a password stored under
        // an unexpected name is found too.
        for (const QString &key : prefs.keys())
            all += key + u'=' + QString::fromUtf8(base::dumpJson(*prefs.value(key))) + u'\n';
        return all;
    }

    static inline std::unique_ptr<testsupport::ServerProcess> server;
    QNetworkAccessManager nam;
};

TEST_F(AuthServiceTest, LoginRemembersTheLoginInTheCredentialStoreOnlyAndStampsTheProfile)
{
    const auto owner = server->createShopOwner();
    // The result is an optional error text; an empty optional means the login went through.
    const auto error = testsupport::run(authService().login(owner.email, owner.password));
    ASSERT_FALSE(error) << error->toStdString();

    const auto remembered = storedLogin(secrets);
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->email, owner.email);
    EXPECT_EQ(remembered->password, owner.password);
    EXPECT_FALSE(allPrefsText().contains(owner.password)) << allPrefsText().toStdString();

    const base::Json profile = profileOf(owner.uid);
    EXPECT_EQ(signintest::text(profile, "email"), owner.email);
    EXPECT_TRUE(profile.contains("lastLogin")) << base::dumpJson(profile).toStdString();
    EXPECT_EQ(firebaseAuth.currentUser()->uid, owner.uid);
}

TEST_F(AuthServiceTest, RefusedOrFailedLoginsGiveTheirTextAndRememberNothing)
{
    const auto owner = server->createShopOwner();
    // What a case takes away before it logs in: nothing, the server address, or the document
    // backend.
    enum class Arrange { Nothing, NoServer, NoFacade };
    struct Case
    {
        const char *name;
        Arrange arrange;
        QString password;
        QString expected; // the start of the text
    };
    const Case cases[] = {
            {"wrong password", Arrange::Nothing, u"not-it"_s,
                    u"Login ບໍ່ຜ່ານ: ອີເມລ ຫຼື ລະຫັດຜ່ານບໍ່ຖືກຕ້ອງ"_s},
            {"no server address", Arrange::NoServer, owner.password,
                    u"Login ບໍ່ຜ່ານ: "_s + core::authtext::serverAddressNotSet()},
            {"profile write fails", Arrange::NoFacade, owner.password, u"ເກີດຂໍ້ຜິດພາດ: "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both the address and the backend are set anew on each pass, so a case undoes what the
        // one before it took away.
        serverUrl = c.arrange == Arrange::NoServer ? QString() : server->baseUrl();
        firestore.useBackend(
                c.arrange == Arrange::NoFacade ? nullptr : std::shared_ptr<core::FsBackend>(backend));
        // Starts each attempt without a user left over from the previous pass.
        firebaseAuth.signOut();
        const auto error = testsupport::run(authService().login(owner.email, c.password));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->startsWith(c.expected)) << error->toStdString();
        EXPECT_FALSE(storedLogin(secrets));
    }
}

TEST_F(AuthServiceTest, AutoLoginUsesTheCurrentUserElseTheRememberedLogin)
{
    const auto owner = server->createShopOwner();
    EXPECT_FALSE(testsupport::run(authService().tryAutoLogin())) << "nothing remembered";

    testsupport::run(secrets.write(ui::AuthService::kRememberedLoginKey,
            QString::fromUtf8(base::dumpJson(base::Json{{"user", owner.email.toStdString()},
                    {"secret", owner.password.toStdString()}}))));
    const auto user = testsupport::run(authService().tryAutoLogin());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->uid, owner.uid);

    // With the server down the second call can succeed only through the user already signed in.
    server->stop();
    const auto again = testsupport::run(authService().tryAutoLogin());
    ASSERT_TRUE(again) << "a signed-in user needs no server";
    EXPECT_EQ(again->uid, owner.uid);
}

TEST_F(AuthServiceTest, AutoLoginWithARefusedPasswordGivesNoneAndKeepsTheLogin)
{
    const auto owner = server->createShopOwner();
    testsupport::run(secrets.write(ui::AuthService::kRememberedLoginKey,
            QString::fromUtf8(base::dumpJson(base::Json{
                    {"user", owner.email.toStdString()}, {"secret", "changed-since"}}))));
    EXPECT_FALSE(testsupport::run(authService().tryAutoLogin()));
    // The refused login must stay as it was written; a refusal is no reason to forget it.
    ASSERT_TRUE(storedLogin(secrets));
    EXPECT_EQ(storedLogin(secrets)->password, u"changed-since"_s);
}

TEST_F(AuthServiceTest, FormerPreferenceLoginMovesToTheCredentialStoreAndSignsIn)
{
    for (const bool storeRefuses : {false, true}) {
        SCOPED_TRACE(storeRefuses ? "store refuses" : "store takes it");
        // Both passes share one fixture. Without this sign-out and the removal below, the second
        // pass could sign in from what the first left behind and never touch the preference
        // entries.
        firebaseAuth.signOut();
        testsupport::run(secrets.remove(ui::AuthService::kRememberedLoginKey));
        // The bool is formatted as 0 or 1, which gives each pass an account of its own.
        const auto owner = server->createShopOwner(u"ເຈົ້າຂອງ.%1@shop.example"_s.arg(storeRefuses));
        prefs.setString(u"saved_email"_s, base64(owner.email));
        prefs.setString(u"saved_pw"_s, base64(owner.password));
        secrets.failWrites = storeRefuses;

        const auto user = testsupport::run(authService().tryAutoLogin());
        ASSERT_TRUE(user);
        EXPECT_EQ(user->uid, owner.uid);
        EXPECT_FALSE(prefs.contains(u"saved_email"_s));
        EXPECT_FALSE(prefs.contains(u"saved_pw"_s)) << "no password stays in the clear";
        const auto remembered = storedLogin(secrets);
        // When the store refuses the write, the sign-in still succeeds and the preference entries
        // still go, so nothing is remembered.
        EXPECT_EQ(bool(remembered), !storeRefuses);
        if (remembered) {
            EXPECT_EQ(remembered->email, owner.email);
            EXPECT_EQ(remembered->password, owner.password);
        }
    }
}

TEST_F(AuthServiceTest, LogoutForgetsTheLoginEverywhereAndSignsOut)
{
    const auto owner = server->createShopOwner();
    ASSERT_FALSE(testsupport::run(authService().login(owner.email, owner.password)));
    // Put back after the login, so that logout has both the store entry and the former entries to
    // clear.
    prefs.setString(u"saved_email"_s, base64(owner.email));
    prefs.setString(u"saved_pw"_s, base64(owner.password));

    testsupport::run(authService().logout());
    EXPECT_FALSE(firebaseAuth.currentUser());
    EXPECT_FALSE(storedLogin(secrets));
    EXPECT_FALSE(prefs.contains(u"saved_email"_s));
    EXPECT_FALSE(prefs.contains(u"saved_pw"_s));
    EXPECT_FALSE(testsupport::run(authService().tryAutoLogin()));
}

TEST_F(SignInTest, AutoLoginGivesUpAfterTwelveSeconds)
{
    auto slow = std::make_shared<FakeAuthBackend>();
    slow->accounts[u"owner@shop.example"_s] = {u"secret123"_s, u"uid1"_s};
    slow->clock = &clock;
    slow->delayMs = 60000;
    configureAuth(slow);
    testsupport::run(secrets.write(ui::AuthService::kRememberedLoginKey,
            uR"({"user":"owner@shop.example","secret":"secret123"})"_s));

    // The outer optional tells whether the attempt has ended, the inner one whether it gave a
    // user.
    std::optional<std::optional<core::User>> result;
    // Service and target are parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while captures stay in the lambda object.
    auto attempt = [](ui::AuthService auth, std::optional<std::optional<core::User>> *out)
            -> QCoro::Task<> { *out = co_await auth.tryAutoLogin(); };
    // Started without waiting for its end, since the test itself must move the clock for the
    // time-out to come.
    auto running = attempt(authService(), &result);
    testsupport::spin();
    // One millisecond short of the limit must leave the attempt open; the next single millisecond
    // ends it.
    clock.advance(ui::AuthService::kAutoLoginTimeoutMs - 1);
    testsupport::spin();
    EXPECT_FALSE(result);
    clock.advance(1);
    testsupport::spin();
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_TRUE(storedLogin(secrets)) << "a time-out keeps the remembered login";
    clock.advance(60000); // the late answer lands without harm
    testsupport::spin();
}

} // namespace
