#pragma once

// The splash page's decision: while the intro plays, find the signed-in user (a restored
// session, else the remembered login) and the shop user to open the sale screen with, else
// send the user to the login page. It never waits for the server on the way to the sale
// screen: the shop user comes from the profile cache when that cache belongs to the user, and
// the cache is rewritten in the background afterwards.
//
//   start ──> checkCloudAuth ──(user + shop user)──> go(sale screen) ─┐
//     │              └──────(none / failure)───────> go(login page) ──┤ waits for introDone
//     └─ no intro: onIntroFinished after 300 ms                       └─> navigateRequested
//   onIntroFinished: introDone; late timer 700 ms -> waiting (a ring over the intro) unless
//   navigated by then.
//   go tells `decided` at once, while the intro may still play, so that the page can make the
//   next page meanwhile; `navigateRequested` follows once the intro is done.
//
// Invariants: the decision runs once; navigation happens at most once and never before the
// intro is done. Owned by its page; timers on the sign-in services' clock. Event-loop thread.

#include "core/auth/auth_session.h"
#include "core/staff/shop_user.h"
#include "ui/signin/signin_services.h"

#include <QCoro/QCoroTask>

#include <QObject>

#include <optional>

namespace ui {

class SplashModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kNoIntroDelayMs = 300;
    static constexpr qint64 kLateMs = 700;
    static constexpr qint64 kAuthStateWaitMs = 10000;
    static constexpr qint64 kRefreshTimeoutMs = 25000;

    explicit SplashModel(SignInServices services, QObject *parent = nullptr);
    ~SplashModel() override;

    // The page's start: the decision begins, and without an intro the intro counts as done
    // after 300 ms. Once only.
    void start(bool showIntro);
    // The intro ended or was tapped away; a second call changes nothing.
    void onIntroFinished();

    bool isIntroDone() const { return _introDone; }
    bool isNavigated() const { return _navigated; }
    bool isWaiting() const { return _waiting; }

    // Rewrites the profile cache in the services' preferences from "users/<uid>" (at most
    // 25 s); never fails, a failure is logged and keeps what the cache held. Outlives the
    // splash (it runs while the sale screen starts), so it holds nothing of the model.
    static QCoro::Task<> refreshProfileCache(SignInServices services, QString uid);

Q_SIGNALS:
    void introDoneChanged(bool done);
    // Where the user will go, known before the intro may have ended (at most once, before
    // `navigateRequested` with the same user).
    void decided(std::optional<core::ShopUser> user);
    void waitingChanged(bool waiting);
    // The splash should replace itself: with the sale screen for `user`, or with the login
    // page when there is none.
    void navigateRequested(std::optional<core::ShopUser> user);

private:
    QCoro::Task<> checkCloudAuth();
    QCoro::Task<std::optional<core::User>> firstAuthState();
    QCoro::Task<> go(std::optional<core::ShopUser> user);
    void setWaiting(bool waiting);

    SignInServices _services;
    base::Clock *_clock; // the services' clock
    bool _started = false;
    bool _introDone = false;
    bool _navigated = false;
    bool _waiting = false;
    quint64 _lateTimer = 0;
};

} // namespace ui
