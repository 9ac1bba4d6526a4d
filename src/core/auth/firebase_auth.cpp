/*
 * Signs users in and out through an exchangeable backend and holds the current session. A new
 * session goes through setSession, which saves it and calls the hook on the default facade and
 * emits the signal on either kind; reset alone clears it silently. The calls that set a session
 * from an awaited answer first note the reset counter or the current token, and drop the answer if
 * that has changed meanwhile.
 */
#include "core/auth/firebase_auth.h"

#include "core/auth/firebase_auth_exception.h"

#include <QPointer>
#include <QTimer>


namespace core {

namespace {

FirebaseAuthException notConfigured()
{
    return FirebaseAuthException(QStringLiteral("not-configured"), authtext::notConfigured());
}

// Saving is started and not waited for; a failed save is not reported to the user.
QCoro::Task<> saveQuietly(std::shared_ptr<SessionStore> store, std::optional<AuthSession> s)
{
    try {
        // Nobody holds this task, so it works on its own copies of the store pointer and the
        // session, which outlast a reset of the facade.
        co_await store->save(std::move(s));
    } catch (...) {
    }
}

} // namespace

FirebaseAuth::FirebaseAuth()
    : _appName(QString::fromLatin1(kDefaultApp))
{ }

FirebaseAuth::FirebaseAuth(QString appName, FirebaseAuth &primary)
    : _appName(std::move(appName))
    , _primary(&primary)
    , _secondary(true)
{ }

FirebaseAuth::~FirebaseAuth() = default;

QCoro::Task<> FirebaseAuth::configure(std::shared_ptr<AuthBackend> backend,
                                      std::shared_ptr<SessionStore> store)
{
    _backend = std::move(backend);
    _store = store;
    QPointer<FirebaseAuth> self(this);
    const quint64 resets = _resets;
    std::optional<AuthSession> loaded;
    if (store) {
        try {
            loaded = co_await store->load();
        } catch (...) {
            loaded.reset();
        }
    }
    // This runs after a failed or empty load too, so listeners are then told that nobody is signed
    // in.
    if (self && self->_resets == resets)
        self->setSession(std::move(loaded), false);
}

void FirebaseAuth::setSessionHook(SessionHook hook)
{
    _hook = std::move(hook);
}

bool FirebaseAuth::isConfigured() const
{
    return backend() != nullptr;
}

void FirebaseAuth::reset()
{
    // A sign-in still waiting noted the old number, say 0, finds 1 on return and gives up; a
    // refresh notices by the missing session instead.
    ++_resets;
    _session.reset();
    _backend.reset();
    _store.reset();
    _hook = nullptr;
}

std::shared_ptr<AuthBackend> FirebaseAuth::backend() const
{
    if (!_secondary)
        return _backend;
    // Looked up on each call and not copied, so a secondary facade follows a later configure or
    // reset of its primary.
    return _primary ? _primary->_backend : nullptr;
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
    // The user is read when the timer fires, so a change made before then already shows in the
    // first call. The lambda copies fn here, before the connect below moves it away.
    QTimer::singleShot(0, context, [guard, self, fn] {
        if (guard && self)
            fn(self->currentUser());
    });
    return connect(this, &FirebaseAuth::authStateChanged, context, std::move(fn), Qt::QueuedConnection);
}

void FirebaseAuth::setSession(std::optional<AuthSession> session, bool persist)
{
    // Stored before anyone is told, so the hook and the listeners already find the new session
    // when they ask this facade.
    _session = std::move(session);
    if (isDefault()) {
        if (persist && _store)
            saveQuietly(_store, _session);
        if (_hook)
            _hook(_session);
    }
    Q_EMIT authStateChanged(currentUser());
}

QCoro::Task<UserCredential> FirebaseAuth::signInWithEmailAndPassword(QString email, QString password)
{
    auto backend = this->backend();
    if (!backend)
        throw notConfigured();
    QPointer<FirebaseAuth> self(this);
    const quint64 resets = _resets;
    AuthSession s = co_await backend->signIn(email.trimmed(), password);
    // A reset while the server answered drops the answer, as the facade's end does.
    if (!self || self->_resets != resets)
        co_return UserCredential{};
    setSession(std::move(s));
    co_return UserCredential{currentUser()};
}

QCoro::Task<UserCredential> FirebaseAuth::createUserWithEmailAndPassword(QString email, QString password,
                                                                         std::optional<base::Json> extra)
{
    auto backend = this->backend();
    if (!backend)
        throw notConfigured();
    std::optional<QString> token;
    // The new account is created with the token of the primary's session, as this facade's own
    // session is a different one. With nobody signed in on the primary, no token is sent.
    if (_secondary && _primary && _primary->session())
        token = _primary->session()->token;
    QPointer<FirebaseAuth> self(this);
    const quint64 resets = _resets;
    AuthSession s = co_await backend->createUser(email.trimmed(), password, token, std::move(extra));
    if (!self || self->_resets != resets)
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
    auto backend = this->backend();
    if (!backend)
        co_return;
    QPointer<FirebaseAuth> self(this);
    // The token and not the uid marks the session, so a new sign-in by the same user that brings
    // another token also counts as a change.
    const QString oldToken = _session->token;
    try {
        auto fresh = co_await backend->refresh(*_session);
        // A sign-out or another sign-in while the refresh was under way wins.
        if (!self || !self->_session || self->_session->token != oldToken)
            co_return;
        // None from the backend ends the session just as signOut does, with the save, the hook and
        // the signal.
        self->setSession(std::move(fresh));
    } catch (...) {
        // Offline or a busy server: the session stays.
    }
}

QCoro::Task<> FirebaseAuth::sendPasswordResetEmail(QString email)
{
    auto backend = this->backend();
    if (!backend)
        throw notConfigured();
    co_await backend->sendPasswordReset(email.trimmed());
}

} // namespace core

#include "moc_firebase_auth.cpp"
