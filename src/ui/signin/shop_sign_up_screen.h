#pragma once

// The new-shop page over the login page: owner name, phone, e-mail and password, and the
// confirm button. After the shop is opened a dialog sends the owner back to the login page
// to sign in. The fields keep their text after a failure. All rules live in ShopSignUpModel.
// Keys: signUpBack, signUpName, signUpPhone, signUpEmail, signUpPassword, signUpConfirm,
// signUpBusy; the success dialog signUpDoneDialog with its button signUpDoneLogin.
// Keyboard: the owner name field has the focus when the page opens; Enter walks the form and
// sends it from the last field; Enter or Escape in the success dialog goes on to the login.

#include "ui/signin/signin_services.h"

#include <QWidget>

class QLineEdit;
class QStackedWidget;

namespace ui {

class ShopSignUpModel;

class ShopSignUpScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ShopSignUpScreen(SignInServices services, QWidget *parent = nullptr);

    ShopSignUpModel *model() const { return _model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *addField(const QString &label, const QString &name, QWidget *parent);
    void confirm();
    void onSucceeded();
    void leave();

    ShopSignUpModel *_model;
    QLineEdit *_name = nullptr;
    QLineEdit *_phone = nullptr;
    QLineEdit *_email = nullptr;
    QLineEdit *_password = nullptr;
    QStackedWidget *_confirmSlot = nullptr;
    bool _focusedOnce = false;
};

} // namespace ui
