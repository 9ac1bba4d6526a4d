#pragma once

// State and actions of the login page: the busy flag, the hidden-password flag, signing in,
// the password-reset request and the one automatic demo sign-in. Signals tell the page what
// to show; the page holds no rules. Event-loop thread.

#include "core/staff/shop_user.h"
#include "ui/signin/signin_services.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

namespace ui {

class CloudLoginModel : public QObject
{
    Q_OBJECT
public:
    // How a password-reset request ended.
    struct ResetOutcome
    {
        enum class Kind { Sent, Refused, Failed };
        Kind kind = Kind::Sent;
        QString email; // as sent (trimmed)
        QString message; // Refused: the Lao reason; Failed: the error's text
    };

    explicit CloudLoginModel(SignInServices services, QObject *parent = nullptr);

    bool isBusy() const { return _busy; }
    bool isPasswordHidden() const { return _passwordHidden; }
    void togglePasswordHidden();

    // Signs in with the trimmed e-mail and password; ignored while busy. Ends with
    // signedIn (the profile exists), loginFailed (the text to show, and whether the server
    // could not be reached or has no address), or neither (signed in without a profile
    // document: the page stays).
    QCoro::Task<> doLogin(QString email, QString password);

    // The reset address is usable: trimmed, not empty, holding "@".
    static bool isResetEmailValid(const QString &text);
    QCoro::Task<ResetOutcome> sendPasswordReset(QString email);

    // When AuthService hands out the demo login and no login is remembered: fills the
    // fields (demoFillRequested) and signs in with it.
    QCoro::Task<> signInDemoOnce();

Q_SIGNALS:
    void busyChanged(bool busy);
    void passwordHiddenChanged(bool hidden);
    void signedIn(const core::ShopUser &user);
    void loginFailed(const QString &message, bool serverProblem);
    void demoFillRequested(const QString &email, const QString &password);

private:
    void setBusy(bool busy);

    SignInServices _services;
    bool _busy = false;
    bool _passwordHidden = true;
};

} // namespace ui
