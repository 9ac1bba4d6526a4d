#pragma once

// Opening a new shop from the login page: checks the form, creates the owner's account on
// the shop's server (which signs it in), then writes the owner's profile "users/<uid>" and the
// shop document "shops/<uid>"; the new shop's id is the owner's uid. Event-loop thread.

#include "ui/signin/signin_services.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

namespace ui {

class ShopSignUpModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMinPhoneDigits = 8;

    struct Form
    {
        QString name;
        QString phone;
        QString email;
        QString password;
    };

    explicit ShopSignUpModel(SignInServices services, QObject *parent = nullptr);

    bool isBusy() const { return _busy; }

    // The form's refusal before anything is sent, or an empty text when it may go.
    static QString check(const Form &form);
    // The message a failure of account creation or of the writes shows.
    static QString failureText(const std::exception &error);

    // Ignored while busy. Ends with succeeded, or with message (a refusal or a failure).
    QCoro::Task<> signUp(Form form);

Q_SIGNALS:
    void busyChanged(bool busy);
    void message(const QString &text);
    void succeeded();

private:
    void setBusy(bool busy);

    SignInServices _services;
    bool _busy = false;
};

} // namespace ui
