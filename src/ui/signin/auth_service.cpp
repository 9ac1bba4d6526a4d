/*
 * Signs users in and out and keeps the last login for the next start. The asynchronous methods of
 * AuthService only start the free coroutines above them. signInWith is the full path:
 * authenticate, update the user's document, remember the login. tryAutoLoginWith fetches that
 * login through rememberedLoginWith and only authenticates, under a time limit. logoutWith stops
 * push messages, forgets the login and then signs out, and that order matters. The demoTaken flag
 * sits behind a pointer, so the copies of the services share it, and both a sign-out and
 * takeDemoLogin set it.
 */
#include "ui/signin/auth_service.h"

#include "base/boot_log.h"
#include "base/json.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/secrets.h"
#include "base/with_timeout.h"
#include "core/auth/firebase_auth.h"
#include "core/auth/firebase_auth_exception.h"
#include "core/docstore/field_value.h"
#include "core/docstore/firebase_firestore.h"
#include "ui/services/push_service.h"
#include "ui/signin/signin_services.h"

namespace ui {

namespace {

const QString kSavedEmail = QStringLiteral("saved_email");
const QString kSavedPassword = QStringLiteral("saved_pw");

// "YUBi" gives "a@b". fromBase64 skips characters outside its alphabet by default, so damaged text
// yields some other string and not an error.
QString decodeLegacy(const QString &base64)
{
    return QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1()));
}

// The key names "user" and "secret" must match those loginOf looks for, or stored logins can no
// longer be read.
QString entryOf(const RememberedLogin &login)
{
    base::Json entry = base::Json::object();
    entry["user"] = login.email.toStdString();
    entry["secret"] = login.password.toStdString();
    return QString::fromUtf8(base::dumpJson(entry));
}

// Gives none unless the entry is a JSON object with both values as strings. Empty strings pass
// here; tryAutoLoginWith turns them away.
std::optional<RememberedLogin> loginOf(const QString &entry)
{
    const auto json = base::tryParseJson(entry.toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    const auto user = json->find("user");
    const auto secret = json->find("secret");
    // Each comparison with end() has to come before is_string(), which dereferences the iterator.
    if (user == json->end() || !user->is_string() || secret == json->end() || !secret->is_string())
        return std::nullopt;
    return RememberedLogin{QString::fromStdString(user->get<std::string>()),
            QString::fromStdString(secret->get<std::string>())};
}

// The coroutines below take the services by value: the frame keeps its own copy, whatever
// becomes of the AuthService that started them.

// A remembered login the store refuses to keep only costs the next automatic sign-in; the
// sign-in itself has succeeded and is not undone for it.
QCoro::Task<> remember(base::SecretStore *secrets, RememberedLogin login)
{
    const QString entry = entryOf(login);
    try {
        co_await secrets->write(AuthService::kRememberedLoginKey, entry);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("AuthService: login not remembered: ") + base::errorText(e));
    }
}

// A throw at any step skips the ones after it and becomes a LoginFailure, so a login is remembered
// only once the profile write has gone through.
QCoro::Task<std::optional<AuthService::LoginFailure>> signInWith(
        SignInServices services, QString email, QString password)
{
    try {
        core::FirebaseAuth &auth = *services.auth;
        co_await auth.signInWithEmailAndPassword(email, password);
        const auto user = auth.currentUser();
        // Without a current user there is no uid to name the document; the write is left out and
        // the sign-in still counts as a success.
        if (user) {
            base::Json profile = base::Json::object();
            profile["email"] = email.toStdString();
            profile["lastLogin"] = core::FieldValue::serverTimestamp();
            const core::DocumentReference ref
                    = services.docs->collection(QStringLiteral("users")).doc(user->uid);
            // Merging leaves the other fields of the user's document as they are; a plain set
            // would replace the whole document. The timestamp is a marker that the server fills
            // with its own time.
            co_await ref.set(std::move(profile), core::SetOptions::merged());
        }
        // A named value: GCC 12 destroys a braced temporary in an awaited call twice.
        const RememberedLogin login{email, password};
        co_await remember(services.secrets, login);
        co_return std::nullopt;
    } catch (const core::FirebaseAuthException &e) {
        // These two codes set the flag that makes the page offer the server address dialog; other
        // codes leave it false and only the text is shown.
        const bool serverProblem = e.code() == QLatin1String("network-request-failed")
                || e.code() == QLatin1String("not-configured");
        co_return AuthService::LoginFailure{QStringLiteral("Login ບໍ່ຜ່ານ: ") + e.message(), serverProblem};
    } catch (const std::exception &e) {
        co_return AuthService::LoginFailure{QStringLiteral("ເກີດຂໍ້ຜິດພາດ: ") + base::errorText(e)};
    }
}

QCoro::Task<std::optional<QString>> loginWith(SignInServices services, QString email, QString password)
{
    const std::optional<AuthService::LoginFailure> failure
            = co_await signInWith(std::move(services), std::move(email), std::move(password));
    if (failure)
        co_return failure->text;
    co_return std::nullopt;
}

// The credential store comes first and the old preference pair second. A store that throws counts
// as having no entry, so the old pair is still tried.
QCoro::Task<std::optional<RememberedLogin>> rememberedLoginWith(SignInServices services)
{
    base::SecretStore *secrets = services.secrets;
    base::Prefs *prefs = services.prefs;
    std::optional<QString> entry;
    try {
        entry = co_await secrets->read(AuthService::kRememberedLoginKey);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("AuthService: credential store unreadable: ")
                + base::errorText(e));
    }
    // An entry that exists settles the matter even if loginOf cannot read it: the result is then
    // none, and the preferences are not consulted.
    if (entry)
        co_return loginOf(*entry);
    const auto email = prefs->getStringOpt(kSavedEmail);
    const auto password = prefs->getStringOpt(kSavedPassword);
    // Half a pair is no login, and it is left where it is until clearCredsWith removes it.
    if (!email || !password)
        co_return std::nullopt;
    RememberedLogin legacy{decodeLegacy(*email), decodeLegacy(*password)};
    // Both values are decoded by now, and the keys go before the wait for the store. If the write
    // then fails, this call still returns the login, but the next start finds none.
    prefs->remove(kSavedEmail);
    prefs->remove(kSavedPassword);
    co_await remember(secrets, legacy);
    co_return legacy;
}

QCoro::Task<std::optional<core::User>> tryAutoLoginWith(SignInServices services)
{
    core::FirebaseAuth &auth = *services.auth;
    // A user who is already signed in is returned at once, without touching the credential store.
    if (auto user = auth.currentUser())
        co_return user;
    base::Clock *clock = services.clock;
    try {
        const std::optional<RememberedLogin> login = co_await rememberedLoginWith(services);
        if (!login || login->email.isEmpty() || login->password.isEmpty())
            co_return std::nullopt;
        // The limit of 12000 ms covers the sign-in alone; the time spent reading the credential
        // store before it is not counted.
        co_await base::withTimeout(clock, AuthService::kAutoLoginTimeoutMs,
                auth.signInWithEmailAndPassword(login->email, login->password));
        co_return auth.currentUser();
    } catch (const std::exception &e) {
        base::printConsole(QStringLiteral("auto-login failed: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

// The store comes last because its removal may throw, and by then the preference pair is already
// gone. logoutWith catches that error, while clearCreds hands it to its caller.
QCoro::Task<> clearCredsWith(SignInServices services)
{
    base::Prefs *prefs = services.prefs;
    base::SecretStore *secrets = services.secrets;
    if (prefs->contains(kSavedEmail))
        prefs->remove(kSavedEmail);
    if (prefs->contains(kSavedPassword))
        prefs->remove(kSavedPassword);
    co_await secrets->remove(AuthService::kRememberedLoginKey);
}

// The demo login is marked as taken before the first wait, so takeDemoLogin gives none even while
// the sign-out is still running.
QCoro::Task<> logoutWith(SignInServices services)
{
    *services.demoTaken = true;
    core::FirebaseAuth &auth = *services.auth;
    const QString serverUrl = services.serverUrl ? services.serverUrl() : QString();
    // The token is read from the session when it is asked for, not when the sign-out starts, and
    // is empty without a session. This is why stopping push comes before signOut().
    const auto currentToken = [facade = &auth] {
        const auto &session = facade->session();
        return session ? session->token : QString();
    };
    try {
        // A server that does not answer holds the sign-out up for 5000 ms at most.
        co_await base::withTimeout(
                services.clock, AuthService::kPushStopTimeoutMs, PushService::stop(serverUrl, currentToken));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("AuthService: push stop: ") + base::errorText(e));
    }
    // Signing out goes ahead even when the credential store cannot forget the login: the
    // user asked to leave, and leaving must not depend on the store.
    try {
        co_await clearCredsWith(services);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("AuthService: remembered login not cleared: ")
                + base::errorText(e));
    }
    // Reached after a failed push stop or a failed clearing too, since both blocks above catch
    // their errors.
    auth.signOut();
}

} // namespace

AuthService::AuthService(SignInServices services)
    : _services(std::move(services))
{ }

QCoro::Task<std::optional<QString>> AuthService::login(QString email, QString password) const
{
    // This method is no coroutine itself: it copies the services into loginWith's parameters and
    // returns, so no frame refers to `this`. The other asynchronous methods work the same way.
    return loginWith(_services, std::move(email), std::move(password));
}

QCoro::Task<std::optional<AuthService::LoginFailure>> AuthService::signIn(
        QString email, QString password) const
{
    return signInWith(_services, std::move(email), std::move(password));
}

QCoro::Task<std::optional<RememberedLogin>> AuthService::rememberedLogin() const
{
    return rememberedLoginWith(_services);
}

QCoro::Task<std::optional<core::User>> AuthService::tryAutoLogin() const
{
    return tryAutoLoginWith(_services);
}

// The flag is set before the demo login is looked for, so the first call uses up the chance even
// when none is configured: a second call gives none either way.
std::optional<RememberedLogin> AuthService::takeDemoLogin() const
{
    if (*_services.demoTaken)
        return std::nullopt;
    *_services.demoTaken = true;
    if (!_services.demoEmail || !_services.demoPassword)
        return std::nullopt;
    return RememberedLogin{*_services.demoEmail, *_services.demoPassword};
}

// Clears the mark of a sign-out as well, as both use the same flag.
void AuthService::resetDemoLogin() const
{
    *_services.demoTaken = false;
}

QCoro::Task<> AuthService::logout() const
{
    return logoutWith(_services);
}

// Unlike logout, this leaves the session and the demo flag alone.
QCoro::Task<> AuthService::clearCreds() const
{
    return clearCredsWith(_services);
}

} // namespace ui
