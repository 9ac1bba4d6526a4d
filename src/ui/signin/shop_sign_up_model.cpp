/*
 * Takes a filled-in form through one sign-up: check it, create the account, then write the shop's
 * records under the new uid. The busy flag covers everything from the account call to the end, and
 * a second call during that time returns at once. A std::exception from either step becomes a
 * text, and signals go out only after the model is known to be still alive.
 */
#include "ui/signin/shop_sign_up_model.h"

#include "base/json.h"
#include "core/auth/firebase_auth.h"
#include "core/auth/firebase_auth_exception.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/state_error.h"
#include "data/shop/shop_opening.h"

#include <QPointer>

namespace ui {

namespace {

// Spaces, dashes and a plus sign are not counted, and neither are digits of other scripts: "020
// 5555 1234" gives 11, which passes the minimum of 8, while "020-555" gives 6 and is refused.
int asciiDigits(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++n;
    return n;
}

base::Json text(const QString &value)
{
    return base::Json(value.toStdString());
}

} // namespace

ShopSignUpModel::ShopSignUpModel(SignInServices services, QObject *parent)
    : QObject(parent)
    , _services(std::move(services))
{ }

void ShopSignUpModel::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    // Set before the signal, so a slot that asks isBusy gets the new value.
    _busy = busy;
    Q_EMIT busyChanged(busy);
}

QString ShopSignUpModel::check(const Form &form)
{
    // Any character counts as content here; blanks are trimmed only when the account is made.
    if (form.name.isEmpty() || form.email.isEmpty() || form.password.isEmpty())
        return QStringLiteral("ກະລຸນາປ້ອນຂໍ້ມູນໃຫ້ຄົບ!");
    if (asciiDigits(form.phone) < kMinPhoneDigits)
        return QStringLiteral("ກະລຸນາໃສ່ເບີໂທໃຫ້ຖືກ (ເຊັ່ນ 020 5555 1234)");
    return {};
}

QString ShopSignUpModel::failureText(const std::exception &error)
{
    const QString full = QString::fromUtf8(error.what());
    // Searched in the full what() text ahead of the exception's own message, so this case shows
    // the wording here.
    if (full.contains(QLatin1String("email-already-in-use")))
        return QStringLiteral("ອີເມວນີ້ຖືກໃຊ້ໄປແລ້ວ");
    if (auto *auth = dynamic_cast<const core::FirebaseAuthException *>(&error))
        if (!auth->message().isEmpty())
            return auth->message();
    return QStringLiteral("ເກີດຂໍ້ຜິດພາດ: ") + base::errorText(error);
}

// The services must have auth and docs set, since both are dereferenced once the form passes its
// check.
QCoro::Task<> ShopSignUpModel::signUp(Form form)
{
    if (_busy)
        co_return;
    const QString refusal = check(form);
    if (!refusal.isEmpty()) {
        Q_EMIT message(refusal);
        co_return;
    }
    setBusy(true);
    QPointer<ShopSignUpModel> self(this);
    // Kept in the frame: the writes go on after the account is made even if the page went.
    core::FirebaseAuth &auth = *_services.auth;
    core::FirebaseFirestore &docs = *_services.docs;
    // Carries the outcome out of the try block, so a single test of self comes before either
    // result is signalled.
    std::optional<QString> failure;
    try {
        base::Json extra = base::Json::object();
        extra["name"] = text(form.name.trimmed());
        extra["phone"] = text(form.phone.trimmed());
        const core::UserCredential credential = co_await auth.createUserWithEmailAndPassword(
                form.email.trimmed(), form.password.trimmed(), std::move(extra));
        // Without a user there is no uid to file the records under; the throw lands in the handler
        // below like any other failure.
        if (!credential.user)
            throw core::StateError(QStringLiteral("ສ້າງບັນຊີບໍ່ສຳເລັດ"),
                    QStringLiteral("account created without a signed-in user"));
        const QString uid = credential.user->uid;

        // Both records or neither: a refused write leaves the account without a profile
        // rather than a profile naming a shop that was never stored.
        auto opening = data::openShopRecords(docs, data::ShopOwner{uid, form.name, form.email, form.phone});
        co_await opening;
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        setBusy(false);
        Q_EMIT message(*failure);
        co_return;
    }
    Q_EMIT succeeded();
    // A slot of succeeded may have deleted the model, so self is tested again. Busy ends only
    // after the signal, which keeps the form locked while the slots run.
    if (self)
        setBusy(false);
}

} // namespace ui

#include "moc_shop_sign_up_model.cpp"
