#pragma once

// Signing in and out on this device, behind the login page and the splash: it signs in
// through the default authentication facade, remembers the last successful login so that the
// next start signs in by itself, and signs out. Over the SignInServices it is made with; each
// call works on its own copy of them, so the object may go while a call is under way.
//
// The remembered login is one entry of the credential store (kRememberedLoginKey) holding the
// e-mail as the user name and the password as the secret; nothing of it is ever written to
// the preferences. Earlier versions kept it in the preferences "saved_email" and "saved_pw"
// (Base64 of the UTF-8 text): such a pair is moved into the credential store the first time it
// is read, and the preference keys are removed whether or not the store took it, so no
// password stays in the clear.

#include "core/auth/auth_session.h"
#include "ui/signin/signin_services.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace ui {

struct RememberedLogin
{
    QString email;
    QString password;
};

class AuthService
{
public:
    static constexpr qint64 kAutoLoginTimeoutMs = 12000;
    static constexpr qint64 kPushStopTimeoutMs = 5000;
    static inline const QString kRememberedLoginKey = QStringLiteral("remembered_login");

    // A failed sign-in: the text to show, and whether the server could not be reached or no
    // address is set (the page then offers the server address dialog).
    struct LoginFailure
    {
        QString text;
        bool serverProblem = false;
    };

    explicit AuthService(SignInServices services);

    // None on success, else the text to show: "Login ບໍ່ຜ່ານ: " + the facade's message for a
    // refused sign-in, "ເກີດຂໍ້ຜິດພາດ: " + the error's text for any other failure.
    QCoro::Task<std::optional<QString>> login(QString email, QString password) const;
    // As login, with the kind of failure.
    QCoro::Task<std::optional<LoginFailure>> signIn(QString email, QString password) const;
    // The current user, else a sign-in with the remembered login (at most 12 s); none on any
    // failure, which only the console hears of. The remembered login stays either way.
    QCoro::Task<std::optional<core::User>> tryAutoLogin() const;
    // Stops push messages (at most 5 s), forgets the remembered login, signs out.
    QCoro::Task<> logout() const;
    // Forgets the remembered login, former preference keys included.
    QCoro::Task<> clearCreds() const;

    // The remembered login, moving a former preference pair in first; none when there is
    // none or the store cannot be read.
    QCoro::Task<std::optional<RememberedLogin>> rememberedLogin() const;

    // The demo login of the services, handed out once for the life of the services and never
    // after a sign-out, so a user who signed out stays signed out.
    std::optional<RememberedLogin> takeDemoLogin() const;
    // Hands the demo login out again (tests).
    void resetDemoLogin() const;

private:
    SignInServices _services;
};

} // namespace ui
