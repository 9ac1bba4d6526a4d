#pragma once

#include "core/auth/auth_session.h"

#include <QCoro/QCoroTask>

namespace core {

// The server side of authentication, exchangeable (the server client in production, fakes in
// tests). Failures are FirebaseAuthException, or the backend's own errors passed through.
class AuthBackend
{
public:
    virtual ~AuthBackend() = default;
    virtual QCoro::Task<AuthSession> signIn(QString email, QString password) = 0;
    virtual QCoro::Task<AuthSession> createUser(QString email, QString password,
                                                std::optional<QString> token,
                                                std::optional<base::Json> extra) = 0;
    // None when the server no longer accepts the session's token.
    virtual QCoro::Task<std::optional<AuthSession>> refresh(AuthSession session) = 0;
    virtual QCoro::Task<> sendPasswordReset(QString email) = 0;
};

// Keeps the default session across restarts.
class SessionStore
{
public:
    virtual ~SessionStore() = default;
    virtual QCoro::Task<std::optional<AuthSession>> load() = 0;
    virtual QCoro::Task<> save(std::optional<AuthSession> session) = 0;
};

} // namespace core
