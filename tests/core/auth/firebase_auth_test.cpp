/*
 * Drives the sign-in facade against a scripted backend and an in-memory store. configure loads the
 * stored session and hands it to the session hook; sign-in, refresh and sign-out then change that
 * session, save it and tell the hook and the listeners. A named instance borrows the default's
 * backend and token but keeps a session of its own, so an owner can create staff without being
 * signed out. The tests also cover the states around this: before configure, after reset, and a
 * server answer that arrives too late.
 */
#include "core/auth/firebase_auth.h"

#include "base/clock.h"
#include "core/auth/firebase_auth_exception.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

namespace {

using core::AuthSession;
using core::FirebaseAuth;

// The email is derived from the uid, so a test needs to name just the uid and the token it will
// look for.
AuthSession sessionFor(const QString &uid, const QString &token)
{
    AuthSession s;
    s.uid = uid;
    s.email = uid + QStringLiteral("@shop.la");
    s.token = token;
    return s;
}

// Stands in for the server. It records the arguments it was handed, so tests can check what the
// facade passes on, and answers with fixed sessions: "u1" for a sign-in, "staff" for a new
// account.
class FakeBackend : public core::AuthBackend
{
public:
    QString lastEmail, lastPassword;
    std::optional<QString> lastToken;
    int refreshMode = 0; // 0 new session, 1 rejected, 2 throws
    QCoro::Task<AuthSession> signIn(QString email, QString password) override
    {
        lastEmail = email;
        lastPassword = password;
        // The email and password are recorded before this check, so they change on a refused
        // sign-in too.
        if (password == u"bad")
            throw core::FirebaseAuthException(QStringLiteral("invalid-credential"), QStringLiteral("x"));
        co_return sessionFor(QStringLiteral("u1"), QStringLiteral("t1"));
    }
    QCoro::Task<AuthSession> createUser(QString email, QString password, std::optional<QString> token,
                                        std::optional<base::Json>) override
    {
        lastEmail = email;
        lastToken = token;
        co_return sessionFor(QStringLiteral("staff"), QStringLiteral("ts"));
    }
    QCoro::Task<std::optional<AuthSession>> refresh(AuthSession s) override
    {
        // An empty answer means the server refused the session, which ends it; an exception means
        // no answer was had, which must leave it alone.
        if (refreshMode == 1)
            co_return std::nullopt;
        if (refreshMode == 2)
            throw core::FirebaseAuthException(QStringLiteral("network-request-failed"), QStringLiteral("x"));
        // The session came in by value, so this returns a copy that differs in its token alone.
        s.token = QStringLiteral("refreshed");
        co_return s;
    }
    QCoro::Task<> sendPasswordReset(QString email) override
    {
        lastEmail = email;
        co_return;
    }
};

// Keeps the session in memory. An empty optional stands for a removed session, and the save
// counter lets tests tell "saved the same thing again" from "did not save".
class MemoryStore : public core::SessionStore
{
public:
    std::optional<AuthSession> saved;
    int saves = 0;
    QCoro::Task<std::optional<AuthSession>> load() override { co_return saved; }
    QCoro::Task<> save(std::optional<AuthSession> s) override
    {
        saved = s;
        ++saves;
        co_return;
    }
};

class FirebaseAuthTest : public testing::Test
{
protected:

    // googletest builds a new fixture for each test, so every test starts with a facade that is
    // not configured.
    FirebaseAuth auth;
};

TEST_F(FirebaseAuthTest, BeforeConfigureServerCallsFailNotConfigured)
{
    // Caught by hand because the code, the message and their combined text are checked, not just
    // the type.
    try {
        testsupport::run(auth.signInWithEmailAndPassword(QStringLiteral("a@b.la"), QStringLiteral("secret")));
        FAIL();
    } catch (const core::FirebaseAuthException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("not-configured"));
        EXPECT_EQ(e.message(), QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງເຊີເວີ"));
        EXPECT_EQ(e.toString(), QStringLiteral("[auth/not-configured] ຍັງບໍ່ໄດ້ຕັ້ງເຊີເວີ"));
    }
    EXPECT_THROW(testsupport::run(auth.createUserWithEmailAndPassword(QStringLiteral("a"), QStringLiteral("b"))),
                 core::FirebaseAuthException);
    EXPECT_THROW(testsupport::run(auth.sendPasswordResetEmail(QStringLiteral("a"))), core::FirebaseAuthException);
    // Without a backend these two do nothing rather than throw; an escaping exception would fail
    // the test here.
    testsupport::run(auth.refreshSession());
    auth.signOut();
    EXPECT_FALSE(auth.currentUser().has_value());
}

TEST_F(FirebaseAuthTest, SignInTrimsEmailSavesSessionAndCallsHook)
{
    auto backend = std::make_shared<FakeBackend>();
    auto store = std::make_shared<MemoryStore>();
    std::vector<std::optional<QString>> hookSeen;
    // Set before configure so that the start-up load is seen as well; an empty element records a
    // call without a session.
    auth.setSessionHook([&](const std::optional<AuthSession> &s) {
        hookSeen.push_back(s ? std::optional<QString>(s->uid) : std::nullopt);
    });
    testsupport::run(auth.configure(backend, store));
    EXPECT_EQ(store->saves, 0); // the start-up load is not saved again
    ASSERT_EQ(hookSeen.size(), 1u);
    EXPECT_FALSE(hookSeen[0].has_value());

    // The email loses its outer blanks and line break, while the password goes through untouched,
    // since blanks may belong to it.
    const auto cred = testsupport::run(auth.signInWithEmailAndPassword(QStringLiteral("  owner@shop.la \n"),
                                                                        QStringLiteral(" pass word ")));
    EXPECT_EQ(backend->lastEmail, QStringLiteral("owner@shop.la"));
    EXPECT_EQ(backend->lastPassword, QStringLiteral(" pass word "));
    ASSERT_TRUE(cred.user.has_value());
    EXPECT_EQ(cred.user->uid, QStringLiteral("u1"));
    EXPECT_EQ(store->saves, 1);
    ASSERT_TRUE(store->saved.has_value());
    EXPECT_EQ(hookSeen.back(), QStringLiteral("u1"));

    // A refused sign-in throws and leaves the earlier session in force.
    EXPECT_THROW(testsupport::run(auth.signInWithEmailAndPassword(QStringLiteral("x"), QStringLiteral("bad"))),
                 core::FirebaseAuthException);
    EXPECT_EQ(auth.currentUser()->uid, QStringLiteral("u1"));
}

TEST_F(FirebaseAuthTest, AuthStateChangesDeliversCurrentFirstThenChanges)
{
    auto store = std::make_shared<MemoryStore>();
    // A filled store plays the part of a user who signed in during an earlier run.
    store->saved = sessionFor(QStringLiteral("u9"), QStringLiteral("t9"));
    testsupport::run(auth.configure(std::make_shared<FakeBackend>(), store));
    QObject ctx;
    std::vector<std::optional<core::User>> seen;
    auth.authStateChanges(&ctx, [&](const std::optional<core::User> &u) { seen.push_back(u); });
    EXPECT_TRUE(seen.empty()); // never inside the subscribing call
    // The first value is queued, so it takes a turn of the event loop to arrive.
    testsupport::spin();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->uid, QStringLiteral("u9"));
    auth.signOut();
    testsupport::spin();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].has_value());
    EXPECT_FALSE(store->saved.has_value()); // removal saved
}

TEST_F(FirebaseAuthTest, RefreshReplacesSignsOutOrKeeps)
{
    auto backend = std::make_shared<FakeBackend>();
    auto store = std::make_shared<MemoryStore>();
    store->saved = sessionFor(QStringLiteral("u1"), QStringLiteral("t1"));
    testsupport::run(auth.configure(backend, store));
    testsupport::run(auth.refreshSession());
    EXPECT_EQ(auth.session()->token, QStringLiteral("refreshed"));
    backend->refreshMode = 2; // timed out: session stays
    // The backend throws here, and refreshSession keeps that to itself: otherwise run would pass
    // the exception on and fail the test.
    testsupport::run(auth.refreshSession());
    EXPECT_EQ(auth.session()->token, QStringLiteral("refreshed"));
    backend->refreshMode = 1; // rejected: signed out
    testsupport::run(auth.refreshSession());
    EXPECT_FALSE(auth.currentUser().has_value());
    EXPECT_FALSE(store->saved.has_value());
}

TEST_F(FirebaseAuthTest, NamedInstanceCreatesStaffWithOwnersTokenAndKeepsOwner)
{
    auto backend = std::make_shared<FakeBackend>();
    auto store = std::make_shared<MemoryStore>();
    store->saved = sessionFor(QStringLiteral("owner"), QStringLiteral("ownerToken"));
    int hookCalls = 0;
    auth.setSessionHook([&](const std::optional<AuthSession> &) { ++hookCalls; });
    testsupport::run(auth.configure(backend, store));
    // The load itself calls the hook, so the later checks compare with the counts taken after it,
    // not with zero.
    const int hookAfterLoad = hookCalls;
    const int savesAfterLoad = store->saves;

    FirebaseAuth temp(QStringLiteral("tempStaffCreate"), auth);
    EXPECT_EQ(temp.appName(), QStringLiteral("tempStaffCreate"));
    EXPECT_TRUE(temp.isConfigured()); // through the default's backend
    // The new account signs in on the temporary instance, yet the request carries the owner's
    // token, read from the default instance.
    testsupport::run(temp.createUserWithEmailAndPassword(QStringLiteral(" staff@shop.la "), QStringLiteral("123456")));
    EXPECT_EQ(backend->lastEmail, QStringLiteral("staff@shop.la"));
    EXPECT_EQ(backend->lastToken, QStringLiteral("ownerToken"));
    EXPECT_EQ(temp.currentUser()->uid, QStringLiteral("staff"));
    EXPECT_EQ(auth.currentUser()->uid, QStringLiteral("owner"));
    // Neither hook nor store may hear of the staff session, or it would replace the owner's.
    EXPECT_EQ(hookCalls, hookAfterLoad);
    EXPECT_EQ(store->saves, savesAfterLoad);

    temp.signOut();
    EXPECT_FALSE(temp.currentUser().has_value());
    EXPECT_EQ(auth.currentUser()->uid, QStringLiteral("owner"));
    // Signing out the temporary instance must not save a removal, which would wipe the owner's
    // stored session.
    EXPECT_EQ(store->saves, savesAfterLoad);

    auth.signOut();
    // With the owner signed out, the account is still created, but no token goes along.
    testsupport::run(temp.createUserWithEmailAndPassword(QStringLiteral("s2"), QStringLiteral("123456")));
    EXPECT_FALSE(backend->lastToken.has_value());
}

TEST_F(FirebaseAuthTest, ResetForgetsTheSessionAndDropsAnAnswerStillOnItsWay)
{
    // The server's answer to a sign-in arrives only after the reset: it must not sign the
    // reset facade in again.
    class SlowBackend : public FakeBackend
    {
    public:
        QCoro::Task<AuthSession> signIn(QString, QString) override
        {
            // Waits on a manual clock, so the answer stays open until the test advances it.
            co_await base::delay(clock, 50);
            co_return sessionFor(QStringLiteral("late"), QStringLiteral("tl"));
        }
        base::ManualClock clock;
    };
    auto backend = std::make_shared<SlowBackend>();
    auto store = std::make_shared<MemoryStore>();
    store->saved = sessionFor(QStringLiteral("u1"), QStringLiteral("t1"));
    int hookCalls = 0;
    auth.setSessionHook([&](const std::optional<AuthSession> &) { ++hookCalls; });
    testsupport::run(auth.configure(backend, store));
    ASSERT_TRUE(auth.currentUser().has_value());
    const int hookAfterLoad = hookCalls;
    const int savesAfterLoad = store->saves;

    // A QCoro task starts running when called, so the sign-in is already waiting in the backend
    // when reset comes.
    auto signingIn = auth.signInWithEmailAndPassword(QStringLiteral("a@b.la"), QStringLiteral("pw"));
    auth.reset();
    EXPECT_FALSE(auth.isConfigured());
    EXPECT_FALSE(auth.currentUser().has_value());
    // Must follow the reset. The test's own pointer keeps the backend and its clock alive although
    // the facade has been reset.
    backend->clock.advance(50);
    // The overtaken sign-in ends without an exception and reports no user.
    const core::UserCredential late = testsupport::run(std::move(signingIn));
    EXPECT_FALSE(late.user.has_value());
    EXPECT_FALSE(auth.currentUser().has_value());
    EXPECT_EQ(hookCalls, hookAfterLoad); // the hook went with the reset, and nothing was saved
    EXPECT_EQ(store->saves, savesAfterLoad);
    EXPECT_THROW(testsupport::run(auth.sendPasswordResetEmail(QStringLiteral("a"))), core::FirebaseAuthException);
}

TEST(AuthSession, JsonFormIsStrictOnUidAndToken)
{
    // The text has no record; reading puts an empty object in its place, which the dump below
    // shows.
    const auto s = AuthSession::fromJson(base::Json::parse(R"({"uid":"a","email":"e@x","token":"t"})"));
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->record.is_object());
    EXPECT_EQ(base::dumpJson(s->toJson()), QByteArray(R"({"uid":"a","email":"e@x","token":"t","record":{}})"));
    // Refused in turn: a missing token, a uid that is not text, an email that is present but not
    // text, and a document that is no object.
    EXPECT_FALSE(AuthSession::fromJson(base::Json::parse(R"({"uid":"a"})")).has_value());
    EXPECT_FALSE(AuthSession::fromJson(base::Json::parse(R"({"uid":1,"token":"t"})")).has_value());
    EXPECT_FALSE(AuthSession::fromJson(base::Json::parse(R"({"uid":"a","token":"t","email":5})")).has_value());
    EXPECT_FALSE(AuthSession::fromJson(base::Json::parse(R"([1])")).has_value());
}

} // namespace
