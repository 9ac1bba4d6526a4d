#pragma once

// The authentication facade the screens use: sign in, create accounts, reset passwords and
// follow the signed-in user. One instance per app name; the default instance's session is
// saved through the session store and passed to the session hook (the runtime configures the
// shop's sync there). A named instance ("tempStaffCreate") lets an owner create a staff
// account without losing the owner's own session. Event-loop thread only.

#include "core/auth/auth_backend.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

namespace core {

class FirebaseAuth : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kDefaultApp = "[DEFAULT]";
    using SessionHook = std::function<void(const std::optional<AuthSession> &)>;

    static FirebaseAuth &instance();
    static FirebaseAuth &instanceFor(const QString &appName);

    // Installs the backend and the store, then loads the saved session onto the default
    // instance without saving it again (it does pass through the session hook).
    static QCoro::Task<> configure(std::shared_ptr<AuthBackend> backend,
                                   std::shared_ptr<SessionStore> store);
    static void setSessionHook(SessionHook hook);
    static bool isConfigured();
    // Drops every instance, the backend, the store and the hook (tests, sign-in journey
    // restarts).
    static void resetAll();
    // Removes the instance of `appName` (its app was deleted).
    static void dropInstance(const QString &appName);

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
    explicit FirebaseAuth(QString appName);
    void setSession(std::optional<AuthSession> session, bool persist = true);
    bool isDefault() const { return _appName == QLatin1String(kDefaultApp); }

    QString _appName;
    std::optional<AuthSession> _session;
};

// The app registry: "[DEFAULT]" always, plus apps registered by name.
class Firebase
{
public:
    struct App
    {
        QString name;
    };
    static App app(); // the default app
    static App initializeApp(const QString &name);
    static void deleteApp(const QString &name);
    static bool hasApp(const QString &name);
};

} // namespace core
