/*
 * Runs the signed-in session of the sale screen. start() publishes the shop, role and cashier to
 * the shared notifiers and staff, openCounter() creates the settings and then the lists and begins
 * loading them, and signOut() clears the shared state before logging out. The loading and sign-out
 * steps are coroutines that may resume after the model is deleted, so they hold a QPointer to it
 * and test that before touching a member again.
 */
#include "ui/cart/pos_screen_model.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/counter/counter_prefs.h"
#include "core/print/bluetooth_print_service.h"
#include "core/staff/till_staff.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/document_snapshot.h"
#include "core/docstore/firebase_firestore.h"
#include "core/counter/cashier_switch.h"
#include "core/counter/queue_rules.h"
#include "data/store/pos_repository.h"
#include "ui/cart/counter_lists.h"
#include "ui/cart/counter_settings.h"
#include "ui/printing/printing_services.h"
#include "ui/services/push_service.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/signin/auth_service.h"
#include "ui/signin/shop_profile.h"

#include <QPointer>

namespace ui {

namespace {

// The token is read from the session at each call, not captured once, so a changed token is picked
// up; without a session it is empty. `auth` is kept as a plain pointer and must outlive the
// callback.
QCoro::Task<> startPush(QString serverUrl, core::FirebaseAuth *auth)
{
    co_await PushService::start(std::move(serverUrl), [auth] {
        const auto &session = auth->session();
        return session ? session->token : QString();
    });
}

} // namespace

PosScreenModel::PosScreenModel(core::ShopUser user, SignInServices signIn, QObject *parent)
    : QObject(parent)
    , _user(std::move(user))
    , _signIn(std::move(signIn))
{ }

// QObject would delete the children in the order they were created, _settings first. Deleting
// _lists by hand reverses that and also takes it off the child list, so it is not deleted twice.
PosScreenModel::~PosScreenModel()
{
    dispose();
    // The lists read amounts in the settings' currency: they go first.
    delete _lists;
}

// Needs prefs, clock and shared.printing to be set, as all three are dereferenced unchecked;
// urls() below does accept missing printing.
core::PrintContext CounterServices::printContext() const
{
    core::PrintContext ctx = shared.printing->contextOver(*prefs, *clock);
    ctx.printRelay = shared.relay;
    ctx.finance = shared.finance;
    return ctx;
}

core::UrlOpener *CounterServices::urls() const
{
    return shared.printing ? shared.printing->urls : nullptr;
}

// _lists doubles as the mark of an open counter. A second call, or one lacking any of the services
// tested here, leaves the model as it was.
void PosScreenModel::openCounter(CounterServices services)
{
    if (_lists || !services.repo || !services.prefs || !services.clock || !services.random
            || !services.staff)
        return;
    _services = services;
    // The settings come first because the lists are built with their finance().
    _settings = new CounterSettings(
            {*services.repo, *services.prefs, *services.clock, *services.random, *services.staff,
                    services.shared.categoryLabels, services.shared.finance},
            _user, this);
    _lists = new CounterLists(
            *services.repo, *services.clock, _user.shopId, _settings->finance(), this);
    _settings->cacheCategoryLabels(_settings->categories());
    // Not awaited, so watchConfig() below starts without waiting for the preferences to load.
    base::spawn(loadData(), QStringLiteral("PosScreen: load data"));
    _settings->watchConfig();
}

QCoro::Task<> PosScreenModel::loadData()
{
    if (!_lists)
        co_return;
    QPointer<PosScreenModel> self(this);
    _lists->watch();
    co_await _settings->loadPrefs();
    // `self` has to be tested first: if the model is gone, reading _settings would already be
    // invalid.
    if (!self || _settings->isDisposed())
        co_return;
    co_await _lists->loadToday();
}

QString PosScreenModel::who() const
{
    const QString &active = _signIn.staff->cashier.name();
    return active.isEmpty() ? _user.name : active;
}

// Call only after openCounter(): the repository, clock and lists are used unchecked here and in
// peekQueue().
QCoro::Task<qint64> PosScreenModel::nextQueueNo()
{
    const qint64 answer = _services.repo->forShop(_user.shopId).orders().nextQueueNo();
    co_return core::queueOrFallback(answer, _lists->sales(), _services.clock->nowLocal());
}

QCoro::Task<qint64> PosScreenModel::peekQueue()
{
    // Stays 0 when the peek throws, so a failure takes the same fallback as a store that has no
    // number to give.
    qint64 answer = 0;
    try {
        answer = _services.repo->orders().peekQueueNo();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("PosScreen: queue peek: ") + base::errorText(e));
    }
    co_return core::queueOrFallback(answer, _lists->sales(), _services.clock->nowLocal());
}

// Works before openCounter(), when both pointers are null. The destructor calls it again after an
// owner's own call, so dispose() of the lists and of the settings must bear repeating.
void PosScreenModel::dispose()
{
    if (_lists)
        _lists->dispose();
    if (_settings)
        _settings->dispose();
}

void PosScreenModel::start()
{
    if (_started)
        return;
    _started = true;
    base::logLine(QStringLiteral("PosScreen: start shop=%1 role=%2").arg(_user.shopId, _user.role));
    notifiers().shopId.setValue(_user.shopId);
    _signIn.staff->perms.setRole(_user.role);
    // There may be no current account; the cashier is then signed in with an empty uid.
    const auto account = _signIn.auth->currentUser();
    _signIn.staff->cashier.signIn(_user.name, _user.role, account ? account->uid : QString());
    const QString serverUrl = _signIn.serverUrl ? _signIn.serverUrl() : QString();
    base::spawn(startPush(serverUrl, _signIn.auth), QStringLiteral("PosScreen: push start"));
}

QCoro::Task<> PosScreenModel::loadShopName()
{
    QPointer<PosScreenModel> self(this);
    const core::DocumentReference ref
            = _signIn.docs->collection(QStringLiteral("shops")).doc(_user.shopId);
    try {
        const core::DocumentSnapshot doc = co_await ref.get();
        // A missing document leaves the name as it was and emits nothing.
        if (!self || !doc.exists())
            co_return;
        _shopName = profileText(doc.data(), "shopName", QString());
        Q_EMIT shopNameChanged(_shopName);
    } catch (const std::exception &e) {
        // Touches no member, because the read may fail after the model is gone.
        base::logLine(QStringLiteral("PosScreen: shop name: ") + base::errorText(e));
    }
}

QCoro::Task<> PosScreenModel::signOut()
{
    if (_signingOut)
        co_return;
    // Set before the first co_await, so a second call made during the logout returns above.
    _signingOut = true;
    Q_EMIT signingOutChanged(true);
    QPointer<PosScreenModel> self(this);
    notifiers().shopId.clear();
    // The cashier switched in by PIN must not come back at the next sign-in.
    if (_services.prefs)
        core::counterPrefs::activeCashier.clear(*_services.prefs, _user.shopId);
    _signIn.staff->cashier.reset();
    // Kept in the coroutine's frame, so it lasts through the await even if the model is deleted
    // meanwhile.
    const AuthService session(_signIn);
    co_await session.logout();
    if (!self)
        co_return;
    Q_EMIT signedOut();
}

} // namespace ui

#include "moc_pos_screen_model.cpp"
