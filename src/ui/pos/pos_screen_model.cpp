/*
 * Brings a signed-in account's session up on the counter and takes it down again. start runs
 * straight through: it publishes the shop, the role and the cashier for the rest of the program
 * and leaves push messages to a spawned task it does not wait for. loadShopName and signOut are
 * coroutines, so each holds a guarded pointer to the model and tests it after the await, before
 * touching a member again.
 */
#include "ui/pos/pos_screen_model.h"

#include "base/async.h"
#include "base/boot_log.h"
#include "base/log.h"
#include "core/staff/active_cashier.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/document_snapshot.h"
#include "core/docstore/firebase_firestore.h"
#include "core/staff/perms.h"
#include "ui/services/push_service.h"
#include "ui/shell/shop_id_notifier.h"
#include "ui/signin/auth_service.h"
#include "ui/signin/shop_profile.h"
#include "ui/signin/signin_services.h"

#include <QPointer>

namespace ui {

namespace {

// Handed to the push service as a function, so each call reads the token of the session at that
// moment; empty when there is no session.
QString currentToken()
{
    const auto &session = core::FirebaseAuth::instance().session();
    return session ? session->token : QString();
}

// The URL is taken by value because the spawned task can outlive start, whose local string a
// reference would leave dangling.
QCoro::Task<> startPush(QString serverUrl)
{
    co_await PushService::start(std::move(serverUrl), &currentToken);
}

} // namespace

PosScreenModel::PosScreenModel(core::ShopUser user, QObject *parent)
    : QObject(parent)
    , _user(std::move(user))
{ }

void PosScreenModel::start()
{
    if (_started)
        return;
    _started = true;
    base::bootLog(QStringLiteral("PosScreen: start shop=%1 role=%2").arg(_user.shopId, _user.role));
    currentShopIdNotifier().setValue(_user.shopId);
    core::Perms::setRole(_user.role);
    const auto account = core::FirebaseAuth::instance().currentUser();
    core::ActiveCashier::signIn(_user.name, _user.role, account ? account->uid : QString());
    const SignInServices &services = SignInServices::get();
    const QString serverUrl = services.serverUrl ? services.serverUrl() : QString();
    base::spawn(startPush(serverUrl), QStringLiteral("PosScreen: push start"));
}

QCoro::Task<> PosScreenModel::loadShopName()
{
    QPointer<PosScreenModel> self(this);
    const core::DocumentReference ref = core::FirebaseFirestore::instance()
                                                .collection(QStringLiteral("shops"))
                                                .doc(_user.shopId);
    try {
        const core::DocumentSnapshot doc = co_await ref.get();
        if (!self || !doc.exists())
            co_return;
        _shopName = profileText(doc.data(), "shopName", QString());
        Q_EMIT shopNameChanged(_shopName);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("PosScreen: shop name: ") + base::errorText(e));
    }
}

QCoro::Task<> PosScreenModel::signOut()
{
    if (_signingOut)
        co_return;
    _signingOut = true;
    Q_EMIT signingOutChanged(true);
    QPointer<PosScreenModel> self(this);
    // Cleared before the await, so the current shop is already gone while the logout runs.
    currentShopIdNotifier().clear();
    co_await AuthService::logout();
    if (!self)
        co_return;
    Q_EMIT signedOut();
}

} // namespace ui
