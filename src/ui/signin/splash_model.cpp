/*
 * Runs the start-up decision as a chain of coroutines and hands the result to the page through
 * signals. start launches checkCloudAuth, which gets a user from firstAuthState or an automatic
 * login, looks up the shop user, and passes it, or none, to go. go announces the choice, waits for
 * the intro and then asks for navigation, while refreshProfileCache runs on its own. The model may
 * be destroyed during a wait, so its coroutines keep a QPointer to it, or local copies of what
 * they need. The fields _introDone, _navigated and _lateTimer tie go to onIntroFinished.
 */
#include "ui/signin/splash_model.h"

#include "base/async.h"
#include "base/boot_log.h" // printConsole
#include "base/log.h"
#include "base/clock.h"
#include "base/prefs.h"
#include "core/auth/auth_prefs.h"
#include "core/staff/till_staff.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/document_snapshot.h"
#include "core/docstore/firebase_firestore.h"
#include "base/async/shared_outcome.h"
#include "base/with_timeout.h"
#include "ui/signin/auth_service.h"
#include "ui/signin/shop_profile.h"
#include "ui/signin/signin_services.h"

#include <QCoreApplication>
#include <QPointer>

#include <coroutine>

namespace ui {

namespace {

QString uidText(const std::optional<core::User> &user)
{
    return user ? user->uid : QStringLiteral("null");
}

// The first of several possible answers; later ones are dropped. The waiting coroutine
// resumes from the event loop, never inside the call that answered.
struct FirstAnswer
{
    // An outer value that holds no user means signed out, and firstAuthState returns it as it is;
    // an empty outer value makes it ask currentUser instead.
    std::optional<std::optional<core::User>> value; // outer none: no answer in time
    std::coroutine_handle<> waiter;
    bool answered = false;
};

// The state is shared, so a late callback can still come here after the coroutine has finished. An
// answer given before anyone waits finds waiter empty and just stores the value; await_ready then
// returns true and nothing is suspended.
void answer(const std::shared_ptr<FirstAnswer> &state, std::optional<std::optional<core::User>> value)
{
    if (state->answered)
        return;
    state->answered = true;
    state->value = std::move(value);
    // The exchange empties waiter, so the handle is resumed once. The application object carries
    // the queued call because the context that answered may itself be going away.
    if (auto waiter = std::exchange(state->waiter, {}))
        QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

// Yields nothing itself: firstAuthState reads the answer from state->value after the wait.
struct FirstAnswerAwaiter
{
    std::shared_ptr<FirstAnswer> state;
    bool await_ready() const noexcept { return state->answered; }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiter = waiter; }
    void await_resume() const noexcept { }
};

} // namespace

SplashModel::SplashModel(SignInServices services, QObject *parent)
    : QObject(parent)
    , _services(std::move(services))
    , _clock(_services.clock)
{ }

SplashModel::~SplashModel()
{
    if (_lateTimer)
        _clock->cancel(_lateTimer);
}

void SplashModel::start(bool showIntro)
{
    if (_started)
        return;
    _started = true;
    if (!showIntro)
        _clock->callAfter(kNoIntroDelayMs, this, [this] { onIntroFinished(); });
    base::spawn(checkCloudAuth(), QStringLiteral("splash: checkCloudAuth"));
}

void SplashModel::onIntroFinished()
{
    if (_introDone)
        return;
    _introDone = true;
    // Without an intro the ring is due 300 + 700 = 1000 ms after start, unless the model has
    // navigated. The timer is armed before the signal, so that a go woken by introDoneChanged
    // finds an id to cancel.
    _lateTimer = _clock->callAfter(kLateMs, this, [this] {
        _lateTimer = 0;
        if (!_navigated)
            setWaiting(true);
    });
    Q_EMIT introDoneChanged(true);
}

void SplashModel::setWaiting(bool waiting)
{
    if (_waiting == waiting)
        return;
    _waiting = waiting;
    Q_EMIT waitingChanged(waiting);
}

QCoro::Task<std::optional<core::User>> SplashModel::firstAuthState()
{
    auto state = std::make_shared<FirstAnswer>();
    // The subscription and the time-out both end with this context; a model destroyed
    // meanwhile answers "no answer", so the decision never stays suspended.
    auto *context = new QObject(this);
    connect(context, &QObject::destroyed, [state] { answer(state, std::nullopt); });
    // Kept in locals, like the clock below: the model may be gone when the coroutine resumes, and
    // the lines after the wait still need both.
    core::FirebaseAuth *auth = _services.auth;
    auth->authStateChanges(
            context, [state](const std::optional<core::User> &user) { answer(state, user); });
    base::Clock *clock = _clock;
    const quint64 timer
            = clock->callAfter(kAuthStateWaitMs, context, [state] { answer(state, std::nullopt); });
    QPointer<QObject> guard(context);
    // A named awaiter: GCC 12 destroys a braced temporary awaiter twice.
    FirstAnswerAwaiter answered{state};
    co_await answered;
    clock->cancel(timer);
    // The context may already be gone, and deleting null does nothing. Otherwise its destroyed
    // signal calls answer once more, which the answered flag turns away.
    delete guard.data();
    if (state->value)
        co_return *state->value;
    // No auth state in time: whatever the facade holds now.
    co_return auth->currentUser();
}

QCoro::Task<> SplashModel::checkCloudAuth()
{
    QPointer<SplashModel> self(this);
    base::logLine(QStringLiteral("splash: checkCloudAuth start"));
    // The saved session is read once the first window is up; the decision waits for it.
    if (_services.sessionRestored) {
        // The copy in the coroutine's frame keeps the callable alive through the wait, even if the
        // model and its _services are destroyed meanwhile.
        const auto restored = _services.sessionRestored;
        co_await restored();
        if (!self)
            co_return;
    }
    std::optional<core::User> user = co_await firstAuthState();
    if (!self)
        co_return;
    base::logLine(QStringLiteral("splash: auth resolved user=") + uidText(user));
    if (!user) {
        const AuthService signIn(_services);
        user = co_await signIn.tryAutoLogin();
        if (!self)
            co_return;
    }
    base::logLine(QStringLiteral("splash: after autoLogin user=") + uidText(user));
    if (user) {
        const QString uid = user->uid;
        try {
            base::printConsole(QStringLiteral("User found: ") + uid);
            std::optional<core::ShopUser> shopUser
                    = cachedShopUser(*_services.prefs, uid);
            if (!shopUser) {
                // The cache is another account's (or empty): never open the sale screen with
                // its name, role or shop.
                shopUser = co_await readShopUser(*_services.docs, uid);
                if (!self)
                    co_return;
            }
            if (shopUser) {
                base::logLine(QStringLiteral("splash: -> PosScreen (cache/fallback, no blocking read)"));
                base::spawn(go(std::move(shopUser)), QStringLiteral("splash: go"));
                base::spawn(refreshProfileCache(_services, uid), QStringLiteral("splash(bg)"));
                co_return;
            }
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("splash: EXCEPTION: ") + QString::fromUtf8(e.what()));
            base::printConsole(QStringLiteral("Splash Error: ") + QString::fromUtf8(e.what()));
        }
        // readShopUser can throw after a wait in which the model was destroyed, and the throw
        // skips the test inside the try block.
        if (!self)
            co_return;
    }
    base::spawn(go(std::nullopt), QStringLiteral("splash: go"));
}

QCoro::Task<> SplashModel::go(std::optional<core::ShopUser> user)
{
    QPointer<SplashModel> self(this);
    if (_navigated)
        co_return;
    // Receivers run inside the emit and may destroy the model, hence the test right after it.
    Q_EMIT decided(user);
    if (!self)
        co_return;
    if (!_introDone) {
        co_await base::untilSignal(this, &SplashModel::introDoneChanged);
        if (!self)
            co_return;
    }
    // Another go may have navigated during the wait.
    if (_navigated)
        co_return;
    if (_lateTimer) {
        _clock->cancel(_lateTimer);
        _lateTimer = 0;
    }
    // Set before the two signals below, so that a slot reading isNavigated already sees the
    // hand-over.
    _navigated = true;
    setWaiting(false);
    Q_EMIT navigateRequested(std::move(user));
}

// Both arguments are held by value in the coroutine's frame. A time-out or read error reaches the
// catch before the first write, so the cached values stay as they were; a missing document returns
// just as early.
QCoro::Task<> SplashModel::refreshProfileCache(SignInServices services, QString uid)
{
    base::Prefs *prefs = services.prefs;
    base::Clock *clock = services.clock;
    try {
        const core::DocumentReference ref
                = services.docs->collection(QStringLiteral("users")).doc(uid);
        const core::DocumentSnapshot doc = co_await base::withTimeout(clock, kRefreshTimeoutMs, ref.get());
        if (!doc.exists())
            co_return;
        const base::Json &profile = doc.data();
        core::authPrefs::cachedUid.write(*prefs, uid);
        core::authPrefs::cachedShopId.write(*prefs, profileText(profile, "shopId", uid));
        core::authPrefs::cachedName.write(*prefs, profileText(profile, "name", QStringLiteral("Owner")));
        const QString role = profileText(profile, "role", QStringLiteral("Admin"));
        core::authPrefs::cachedRole.write(*prefs, role);
        // A cashier who opened the till with a PIN keeps their own rights: the account's role
        // applies only while nobody is switched in.
        if (!services.staff->cashier.switched())
            services.staff->perms.setRole(role);
        core::authPrefs::cachedEmail.write(*prefs, profileText(profile, "email", QString()));
        core::authPrefs::cachedSuper.write(*prefs, shopUserFromProfile(uid, profile, QString()).superAdmin);
        base::logLine(QStringLiteral("splash(bg): profile cache refreshed"));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("splash(bg): refresh failed: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace ui

#include "moc_splash_model.cpp"
