#include "ui/signin/auth_service.h"

#include "base/boot_log.h"
#include "base/json.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/secrets.h"
#include "base/service_registry.h"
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

struct DemoLoginPart
{
    bool taken = false;
};

bool &demoTaken()
{
    return base::ServiceRegistry::current().part<DemoLoginPart>().taken;
}

QString decodeLegacy(const QString &base64)
{
    return QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1()));
}

QString entryOf(const RememberedLogin &login)
{
    base::Json entry = base::Json::object();
    entry["user"] = login.email.toStdString();
    entry["secret"] = login.password.toStdString();
    return QString::fromUtf8(base::dumpJson(entry));
}

std::optional<RememberedLogin> loginOf(const QString &entry)
{
    const auto json = base::tryParseJson(entry.toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    const auto user = json->find("user");
    const auto secret = json->find("secret");
    if (user == json->end() || !user->is_string() || secret == json->end() || !secret->is_string())
        return std::nullopt;
    return RememberedLogin{QString::fromStdString(user->get<std::string>()),
            QString::fromStdString(secret->get<std::string>())};
}

QString currentToken()
{
    const auto &session = core::FirebaseAuth::instance().session();
    return session ? session->token : QString();
}

QString serverUrlNow()
{
    const auto &services = SignInServices::get();
    return services.serverUrl ? services.serverUrl() : QString();
}

// A remembered login the store refuses to keep only costs the next automatic sign-in; the
// sign-in itself has succeeded and is not undone for it.
QCoro::Task<> remember(RememberedLogin login)
{
    base::SecretStore *secrets = SignInServices::get().secrets;
    const QString entry = entryOf(login);
    try {
        co_await secrets->write(AuthService::kRememberedLoginKey, entry);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("AuthService: login not remembered: ") + base::errorText(e));
    }
}

} // namespace

QCoro::Task<std::optional<QString>> AuthService::login(QString email, QString password)
{
    const std::optional<LoginFailure> failure
            = co_await signIn(std::move(email), std::move(password));
    if (failure)
        co_return failure->text;
    co_return std::nullopt;
}

QCoro::Task<std::optional<AuthService::LoginFailure>> AuthService::signIn(
        QString email, QString password)
{
    try {
        auto &auth = core::FirebaseAuth::instance();
        co_await auth.signInWithEmailAndPassword(email, password);
        const auto user = core::FirebaseAuth::instance().currentUser();
        if (user) {
            base::Json profile = base::Json::object();
            profile["email"] = email.toStdString();
            profile["lastLogin"] = core::FieldValue::serverTimestamp();
            const core::DocumentReference ref = core::FirebaseFirestore::instance()
                                                        .collection(QStringLiteral("users"))
                                                        .doc(user->uid);
            co_await ref.set(std::move(profile), core::SetOptions::merged());
        }
        // A named value: GCC 12 destroys a braced temporary in an awaited call twice.
        const RememberedLogin login{email, password};
        co_await remember(login);
        co_return std::nullopt;
    } catch (const core::FirebaseAuthException &e) {
        const bool serverProblem = e.code() == QLatin1String("network-request-failed")
                || e.code() == QLatin1String("not-configured");
        co_return LoginFailure{QStringLiteral("Login ບໍ່ຜ່ານ: ") + e.message(), serverProblem};
    } catch (const std::exception &e) {
        co_return LoginFailure{QStringLiteral("ເກີດຂໍ້ຜິດພາດ: ") + base::errorText(e)};
    }
}

QCoro::Task<std::optional<RememberedLogin>> AuthService::rememberedLogin()
{
    const SignInServices &services = SignInServices::get();
    base::SecretStore *secrets = services.secrets;
    base::Prefs *prefs = services.prefs;
    std::optional<QString> entry;
    try {
        entry = co_await secrets->read(kRememberedLoginKey);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("AuthService: credential store unreadable: ")
                + base::errorText(e));
    }
    if (entry)
        co_return loginOf(*entry);
    const auto email = prefs->getStringOpt(kSavedEmail);
    const auto password = prefs->getStringOpt(kSavedPassword);
    if (!email || !password)
        co_return std::nullopt;
    RememberedLogin legacy{decodeLegacy(*email), decodeLegacy(*password)};
    prefs->remove(kSavedEmail);
    prefs->remove(kSavedPassword);
    co_await remember(legacy);
    co_return legacy;
}

QCoro::Task<std::optional<core::User>> AuthService::tryAutoLogin()
{
    if (auto user = core::FirebaseAuth::instance().currentUser())
        co_return user;
    base::Clock *clock = SignInServices::get().clock;
    try {
        const std::optional<RememberedLogin> login = co_await rememberedLogin();
        if (!login || login->email.isEmpty() || login->password.isEmpty())
            co_return std::nullopt;
        auto &auth = core::FirebaseAuth::instance();
        co_await base::withTimeout(clock, kAutoLoginTimeoutMs,
                auth.signInWithEmailAndPassword(login->email, login->password));
        co_return core::FirebaseAuth::instance().currentUser();
    } catch (const std::exception &e) {
        base::printConsole(QStringLiteral("auto-login failed: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

std::optional<RememberedLogin> AuthService::takeDemoLogin()
{
    if (demoTaken())
        return std::nullopt;
    demoTaken() = true;
    const SignInServices &services = SignInServices::get();
    if (!services.demoEmail || !services.demoPassword)
        return std::nullopt;
    return RememberedLogin{*services.demoEmail, *services.demoPassword};
}

void AuthService::resetDemoLogin()
{
    demoTaken() = false;
}

QCoro::Task<> AuthService::logout()
{
    demoTaken() = true;
    base::Clock *clock = SignInServices::get().clock;
    try {
        co_await base::withTimeout(
                clock, kPushStopTimeoutMs, PushService::stop(serverUrlNow(), &currentToken));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("AuthService: push stop: ") + base::errorText(e));
    }
    // Signing out goes ahead even when the credential store cannot forget the login: the
    // user asked to leave, and leaving must not depend on the store.
    try {
        co_await clearCreds();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("AuthService: remembered login not cleared: ")
                + base::errorText(e));
    }
    core::FirebaseAuth::instance().signOut();
}

QCoro::Task<> AuthService::clearCreds()
{
    const SignInServices &services = SignInServices::get();
    base::Prefs *prefs = services.prefs;
    base::SecretStore *secrets = services.secrets;
    if (prefs->contains(kSavedEmail))
        prefs->remove(kSavedEmail);
    if (prefs->contains(kSavedPassword))
        prefs->remove(kSavedPassword);
    co_await secrets->remove(kRememberedLoginKey);
}

} // namespace ui
