#pragma once

// The login page: sign in with e-mail and password against the shop's server, ask for a
// password-reset link, set the server address, or go on to open a new shop. A successful
// sign-in replaces the whole navigation stack with the sale screen. All state and every call
// live in CloudLoginModel.
// Keys: loginTitle, loginEmail, loginPassword, loginEye (the eye action), loginButton,
// loginBusy, forgotPassword, newShopButton, serverSettingsButton.
// Keyboard: the e-mail field has the focus when the page opens; Enter signs in from either
// field; Tab walks the page top to bottom; a dialog's close gives the focus back to the field
// that was being typed in.

#include "core/staff/shop_user.h"
#include "ui/signin/signin_services.h"

#include <QCoro/QCoroTask>

#include <QWidget>

class QAction;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace ui {

class CloudLoginModel;
class ServerSettingsButton;

class CloudLoginScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CloudLoginScreen(SignInServices services, QWidget *parent = nullptr);

    CloudLoginModel *model() const { return _model; }

private:
    QWidget *buildHeader();
    QWidget *buildCard();
    QWidget *buildNewShopCard();
    void doLogin();
    void forgotPassword();
    QCoro::Task<> sendReset(QString email);
    void onBusyChanged(bool busy);
    void onPasswordHiddenChanged(bool hidden);
    void onSignedIn(const core::ShopUser &user);
    void onLoginFailed(const QString &message, bool serverProblem);

protected:
    void showEvent(QShowEvent *event) override;

private:
    SignInServices _services;
    CloudLoginModel *_model;
    QLineEdit *_email = nullptr;
    QLineEdit *_password = nullptr;
    QAction *_eye = nullptr;
    QStackedWidget *_loginSlot = nullptr;
    QPushButton *_login = nullptr;
    QPushButton *_forgot = nullptr;
    ServerSettingsButton *_server = nullptr;
    QWidget *_typing = nullptr; // the field Enter or the button signed in from
    bool _focusedOnce = false;
};

} // namespace ui
