#pragma once

// The authentication facade the screens use: sign in, create accounts, reset passwords and
// follow the signed-in user. The program makes the default facade once and hands it down; its
// session is saved through the session store and passed to the session hook (the runtime
// configures the shop's sync there). A secondary facade over the default one (the staff-login
// one, "tempStaffCreate") signs in against the default's backend with a session of its own, so
// that an owner creates a staff account without losing the owner's own session. Event-loop
// thread only.

#include "core/auth/auth_backend.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace core {

class FirebaseAuth : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kDefaultApp = "[DEFAULT]";
    using SessionHook = std::function<void(const std::optional<AuthSession> &)>;

    // The default facade, not configured yet.
    FirebaseAuth();
    // A secondary facade named `appName` over `primary`, which must outlive it: it uses the
    // backend `primary` is configured with, and an account it creates carries the token of
    // `primary`'s session. Its own session is neither saved nor passed to the hook.
    FirebaseAuth(QString appName, FirebaseAuth &primary);
    ~FirebaseAuth() override;

    // Installs the backend and the store, then loads the saved session without saving it
    // again (it does pass through the session hook). Default facade only.
    QCoro::Task<> configure(std::shared_ptr<AuthBackend> backend,
                            std::shared_ptr<SessionStore> store);
    void setSessionHook(SessionHook hook);
    bool isConfigured() const;
    // Back to before configure: the session, the backend, the store and the hook are dropped,
    // without saving or telling anyone (tests, sign-in journey restarts).
    void reset();

    const QString &appName() const { return _appName; }
    std::optional<User> currentUser() const;
    const std::optional<AuthSession> &session() const { return _session; }

    // Calls `fn` with the current user on the next event-loop turn, then with every change,
    // for as long as `context` lives. Returns the connection, to disconnect earlier.
    QMetaObject::Connection authStateChanges(QObject *context,
                                             std::function<void(const std::optional<User> &)> fn);

    QCoro::Task<UserCredential> signInWithEmailAndPassword(QString email, QString password);
    QCoro::Task<UserCredential> createUserWithEmailAndPassword(QString email, QString password,
                                                               std::optional<base::Json> extra = {});
    void signOut();
    // Never fails: a rejected token signs out, any error keeps the session.
    QCoro::Task<> refreshSession();
    QCoro::Task<> sendPasswordResetEmail(QString email);

Q_SIGNALS:
    void authStateChanged(const std::optional<core::User> &user);

private:
    void setSession(std::optional<AuthSession> session, bool persist = true);
    bool isDefault() const { return !_secondary; }
    // The configured backend: this facade's own, or its primary's; none when not configured.
    std::shared_ptr<AuthBackend> backend() const;

    QString _appName;
    // Set on a secondary facade; cleared when the primary goes first.
    QPointer<FirebaseAuth> _primary;
    bool _secondary = false;
    std::optional<AuthSession> _session;
    std::shared_ptr<AuthBackend> _backend;
    std::shared_ptr<SessionStore> _store;
    SessionHook _hook;
    quint64 _resets = 0; // a server answer that arrives after a reset is dropped
};

} // namespace core
