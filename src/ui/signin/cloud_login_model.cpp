/*
 * Runs the login page's network actions as coroutines and reports sign-in results through signals,
 * so no widget is touched here. doLogin raises the busy flag, asks AuthService to sign in, then
 * reads the user's profile; signInDemoOnce ends in that same path. Both check a QPointer after
 * waiting, since the page that owns the model may be destroyed while a reply is pending.
 * sendPasswordReset stands apart: it leaves the busy flag alone and returns its outcome as a
 * value.
 */
#include "ui/signin/cloud_login_model.h"

#include "base/json.h"
#include "core/auth/firebase_auth.h"
#include "core/auth/firebase_auth_exception.h"
#include "ui/signin/auth_service.h"
#include "ui/signin/shop_profile.h"

#include <QPointer>
#include <QScopeGuard>

namespace ui {

CloudLoginModel::CloudLoginModel(SignInServices services, QObject *parent)
    : QObject(parent)
    , _services(std::move(services))
{ }

void CloudLoginModel::togglePasswordHidden()
{
    _passwordHidden = !_passwordHidden;
    Q_EMIT passwordHiddenChanged(_passwordHidden);
}

void CloudLoginModel::setBusy(bool busy)
{
    // A repeated value emits nothing, so listeners hear each change once.
    if (_busy == busy)
        return;
    _busy = busy;
    Q_EMIT busyChanged(busy);
}

QCoro::Task<> CloudLoginModel::doLogin(QString email, QString password)
{
    if (_busy)
        co_return;
    setBusy(true);
    QPointer<CloudLoginModel> self(this);
    // Lowers the flag on each way out, early returns and exceptions included. It holds the
    // QPointer rather than this, because the coroutine can outlive the model.
    auto done = qScopeGuard([self] {
        if (self)
            self->setBusy(false);
    });
    const AuthService auth(_services);
    const std::optional<AuthService::LoginFailure> failure
            = co_await auth.signIn(email.trimmed(), password.trimmed());
    if (!self)
        co_return;
    if (failure) {
        Q_EMIT loginFailed(failure->text, failure->serverProblem);
        co_return;
    }
    const auto user = _services.auth->currentUser();
    if (!user)
        co_return;
    std::optional<core::ShopUser> shopUser;
    std::optional<QString> readError;
    try {
        shopUser = co_await readShopUser(*_services.docs, user->uid);
    } catch (const std::exception &e) {
        // Only stored here; the signal waits until the model is known to exist still.
        readError = QStringLiteral("ເກີດຂໍ້ຜິດພາດ: ") + base::errorText(e);
    }
    if (!self)
        co_return;
    if (readError)
        Q_EMIT loginFailed(*readError, false);
    else if (shopUser)
        Q_EMIT signedIn(*shopUser);
}

bool CloudLoginModel::isResetEmailValid(const QString &text)
{
    const QString email = text.trimmed();
    // A light test: " a@b " passes once trimmed and "ab" does not. "a@" passes too and is left to
    // the server, whose invalid-email answer sendPasswordReset translates.
    return !email.isEmpty() && email.contains(QLatin1Char('@'));
}

QCoro::Task<CloudLoginModel::ResetOutcome> CloudLoginModel::sendPasswordReset(QString email)
{
    ResetOutcome out;
    out.email = email.trimmed();
    try {
        co_await _services.auth->sendPasswordResetEmail(out.email);
        out.kind = ResetOutcome::Kind::Sent;
    } catch (const core::FirebaseAuthException &e) {
        out.kind = ResetOutcome::Kind::Refused;
        // Two known codes get their own text; another code shows the service's message behind a
        // prefix.
        if (e.code() == QLatin1String("user-not-found"))
            out.message = QStringLiteral("ບໍ່ພົບອີເມລນີ້ໃນຣະບບ");
        else if (e.code() == QLatin1String("invalid-email"))
            out.message = QStringLiteral("ຮູປແບບອີເມລໄມ່ຖູກຕ້ອງ");
        else
            out.message = QStringLiteral("ສ່ງໄມ່ໄດ້: ") + e.message();
    } catch (const std::exception &e) {
        out.kind = ResetOutcome::Kind::Failed;
        out.message = base::errorText(e);
    }
    co_return out;
}

QCoro::Task<> CloudLoginModel::signInDemoOnce()
{
    const AuthService auth(_services);
    const std::optional<RememberedLogin> demo = auth.takeDemoLogin();
    if (!demo)
        co_return;
    const QString email = demo->email;
    const QString password = demo->password;
    QPointer<CloudLoginModel> self(this);
    const std::optional<RememberedLogin> remembered = co_await auth.rememberedLogin();
    // A remembered login or a user already signed in takes precedence over the demo login.
    if (!self || remembered || _services.auth->currentUser())
        co_return;
    // doLogin returns at once if another sign-in began during the wait above.
    Q_EMIT demoFillRequested(email, password);
    co_await doLogin(email, password);
}

} // namespace ui

#include "moc_cloud_login_model.cpp"
