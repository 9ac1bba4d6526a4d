#include "core/auth/firebase_auth.h"

#include "base/service_registry.h"
#include "core/auth/firebase_auth_exception.h"

#include <QPointer>
#include <QTimer>

#include <set>

namespace core {

namespace {

struct AuthState
{
    std::map<QString, std::unique_ptr<FirebaseAuth>> instances;
    std::shared_ptr<AuthBackend> backend;
    std::shared_ptr<SessionStore> store;
    FirebaseAuth::SessionHook hook;
    std::set<QString> apps{QString::fromLatin1(FirebaseAuth::kDefaultApp)};
};

AuthState &state()
{
    return base::ServiceRegistry::current().part<AuthState>();
}

FirebaseAuthException notConfigured()
{
    return FirebaseAuthException(QStringLiteral("not-configured"), authtext::notConfigured());
}

// Saving is started and not waited for; a failed save is not reported to the user.
QCoro::Task<> saveQuietly(std::shared_ptr<SessionStore> store, std::optional<AuthSession> s)
{
    try {
        co_await store->save(std::move(s));
    } catch (...) {
    }
}

} // namespace

FirebaseAuth::FirebaseAuth(QString appName) : _appName(std::move(appName)) {}

FirebaseAuth &FirebaseAuth::instance()
{
    return instanceFor(QString::fromLatin1(kDefaultApp));
}

FirebaseAuth &FirebaseAuth::instanceFor(const QString &appName)
{
    auto &inst = state().instances;
    auto it = inst.find(appName);
    if (it == inst.end())
        it = inst.emplace(appName, std::unique_ptr<FirebaseAuth>(new FirebaseAuth(appName))).first;
    return *it->second;
}

QCoro::Task<> FirebaseAuth::configure(std::shared_ptr<AuthBackend> backend,
                                      std::shared_ptr<SessionStore> store)
{
    state().backend = std::move(backend);
    state().store = store;
    std::optional<AuthSession> loaded;
    if (store) {
        try {
            loaded = co_await store->load();
        } catch (...) {
            loaded.reset();
        }
    }
    instance().setSession(std::move(loaded), false);
}

void FirebaseAuth::setSessionHook(SessionHook hook)
{
    state().hook = std::move(hook);
}

bool FirebaseAuth::isConfigured()
{
    return state().backend != nullptr;
}

void FirebaseAuth::resetAll()
{
    auto &s = state();
    s.instances.clear();
    s.backend.reset();
    s.store.reset();
    s.hook = nullptr;
    s.apps = {QString::fromLatin1(kDefaultApp)};
}

void FirebaseAuth::dropInstance(const QString &appName)
{
    state().instances.erase(appName);
}

std::optional<User> FirebaseAuth::currentUser() const
{
    if (!_session)
        return std::nullopt;
    return User{_session->uid, _session->email};
}

QMetaObject::Connection FirebaseAuth::authStateChanges(QObject *context,
                                                       std::function<void(const std::optional<User> &)> fn)
{
    // The first value is delivered on the next turn, like every later one, so a listener
    // never runs inside the call that subscribes it.
    QPointer<QObject> guard(context);
    QPointer<FirebaseAuth> self(this);
    QTimer::singleShot(0, context, [guard, self, fn] {
        if (guard && self)
            fn(self->currentUser());
    });
    return connect(this, &FirebaseAuth::authStateChanged, context, std::move(fn), Qt::QueuedConnection);
}

void FirebaseAuth::setSession(std::optional<AuthSession> session, bool persist)
{
    _session = std::move(session);
    if (isDefault()) {
        auto &s = state();
        if (persist && s.store)
            saveQuietly(s.store, _session);
        if (s.hook)
            s.hook(_session);
    }
    Q_EMIT authStateChanged(currentUser());
}

QCoro::Task<UserCredential> FirebaseAuth::signInWithEmailAndPassword(QString email, QString password)
{
    auto backend = state().backend;
    if (!backend)
        throw notConfigured();
    QPointer<FirebaseAuth> self(this);
    AuthSession s = co_await backend->signIn(email.trimmed(), password);
    if (!self)
        co_return UserCredential{};
    setSession(std::move(s));
    co_return UserCredential{currentUser()};
}

QCoro::Task<UserCredential> FirebaseAuth::createUserWithEmailAndPassword(QString email, QString password,
                                                                         std::optional<base::Json> extra)
{
    auto backend = state().backend;
    if (!backend)
        throw notConfigured();
    std::optional<QString> token;
    if (!isDefault()) {
        const auto &owner = instance().session();
        if (owner)
            token = owner->token;
    }
    QPointer<FirebaseAuth> self(this);
    AuthSession s = co_await backend->createUser(email.trimmed(), password, token, std::move(extra));
    if (!self)
        co_return UserCredential{};
    setSession(std::move(s));
    co_return UserCredential{currentUser()};
}

void FirebaseAuth::signOut()
{
    setSession(std::nullopt);
}

QCoro::Task<> FirebaseAuth::refreshSession()
{
    if (!_session)
        co_return;
    auto backend = state().backend;
    if (!backend)
        co_return;
    QPointer<FirebaseAuth> self(this);
    const QString oldToken = _session->token;
    try {
        auto fresh = co_await backend->refresh(*_session);
        // A sign-out or another sign-in while the refresh was under way wins.
        if (!self || !self->_session || self->_session->token != oldToken)
            co_return;
        self->setSession(std::move(fresh));
    } catch (...) {
        // Offline or a busy server: the session stays.
    }
}

QCoro::Task<> FirebaseAuth::sendPasswordResetEmail(QString email)
{
    auto backend = state().backend;
    if (!backend)
        throw notConfigured();
    co_await backend->sendPasswordReset(email.trimmed());
}

Firebase::App Firebase::app()
{
    if (!hasApp(QString::fromLatin1(FirebaseAuth::kDefaultApp)))
        throw FirebaseAuthException(QStringLiteral("no-app"), QStringLiteral("ບໍ່ມີແອັປ [DEFAULT]"));
    return App{QString::fromLatin1(FirebaseAuth::kDefaultApp)};
}

Firebase::App Firebase::initializeApp(const QString &name)
{
    state().apps.insert(name);
    return App{name};
}

void Firebase::deleteApp(const QString &name)
{
    FirebaseAuth::dropInstance(name);
    state().apps.erase(name);
}

bool Firebase::hasApp(const QString &name)
{
    return state().apps.count(name) > 0;
}

} // namespace core
