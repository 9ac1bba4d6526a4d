#pragma once

// The server client of the user-account endpoints (collection "users"): turns replies into
// sessions or FirebaseAuthException with the user's Lao text. Lives for one call.

#include "core/auth/auth_backend.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace data {

class PocketBaseAuth
{
public:
    PocketBaseAuth(QUrl baseUrl, QNetworkAccessManager &nam, int timeoutMs = 15000);

    QCoro::Task<core::AuthSession> signIn(QString email, QString password);
    QCoro::Task<core::AuthSession> createUser(QString email, QString password,
                                              std::optional<QString> token,
                                              std::optional<base::Json> extra);
    QCoro::Task<std::optional<core::AuthSession>> refresh(core::AuthSession session);
    QCoro::Task<> sendPasswordReset(QString email);

    // The address check the runtime also runs before saving a new address.
    static QUrl guard(const QString &text);

    // A sign-in names this device (its print relay id), so that the server can tell the
    // session's device on what it writes; empty names none.
    void setDevice(QString device) { _device = std::move(device); }

private:
    struct Reply
    {
        int status = 0;
        base::Json json; // the body when it is a JSON object, else an empty map
    };
    QCoro::Task<Reply> post(QString path, base::Json body, std::optional<QString> token);
    static core::AuthSession sessionOf(const base::Json &reply);

    QUrl _base;
    QNetworkAccessManager &_nam;
    int _timeoutMs;
    QString _device;
};

// The backend the facade is configured with: a fresh client per call for the server address
// the runtime holds at that moment, so a changed address takes effect on the next call.
class LazyAuth final : public core::AuthBackend
{
public:
    using UrlSource = std::function<QString()>;
    // `device`: this device's id for every sign-in (PocketBaseAuth::setDevice); none when empty.
    using DeviceSource = std::function<QString()>;
    LazyAuth(UrlSource serverUrl, QNetworkAccessManager &nam, int timeoutMs = 15000, DeviceSource device = {});

    QCoro::Task<core::AuthSession> signIn(QString email, QString password) override;
    QCoro::Task<core::AuthSession> createUser(QString email, QString password,
                                              std::optional<QString> token,
                                              std::optional<base::Json> extra) override;
    QCoro::Task<std::optional<core::AuthSession>> refresh(core::AuthSession session) override;
    QCoro::Task<> sendPasswordReset(QString email) override;

private:
    PocketBaseAuth client() const;
    UrlSource _serverUrl;
    QNetworkAccessManager &_nam;
    int _timeoutMs;
    DeviceSource _device;
};

} // namespace data
