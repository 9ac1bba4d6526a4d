#pragma once

// The first page of the root window: the intro (or, without it, the logo and "checking the
// account") while SplashModel decides where the user goes, then the sale screen or the login
// page in its place. The next page is made, styled and sized while the intro still plays,
// hidden in the navigator, so that it only has to be shown when the intro ends: once the
// decision is known and the intro's last frame is on screen, which the intro holds still for
// half a second, so that the making stops no animation. The splash leaves the navigation stack when it hands over, so back
// navigation never returns to it; a next page it made and never handed over goes with it.
// Event-loop thread.

#include "core/staff/shop_user.h"
#include "ui/signin/signin_services.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace ui {

class AppIntro;
class Navigator;
class ProgressRing;
class SplashModel;

class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr unsigned kIntroOrange = 0xFFE36B28;

    SplashScreen(SignInServices services, bool showIntro, QWidget *parent = nullptr);
    ~SplashScreen() override;

    SplashModel *model() const { return _model; }
    bool showsIntro() const { return _showIntro; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onDecided(const std::optional<core::ShopUser> &user);
    // Makes the next page for `user` and keeps it hidden in the navigator until the hand-over.
    void prepareNext(const std::optional<core::ShopUser> &user);
    void onNavigateRequested(std::optional<core::ShopUser> user);
    // The sale screen for `user`, else (none, or the sale screen failed) the login page; null
    // when neither could be made.
    QWidget *makeNext(Navigator *navigator, const std::optional<core::ShopUser> &user);
    void placeRing();

    bool _showIntro;
    base::Clock *_clock; // the sign-in services' clock
    SplashModel *_model;
    AppIntro *_intro = nullptr;
    ProgressRing *_waitingRing = nullptr;
    QPointer<QWidget> _next; // made on the decision, not handed over yet
    // The decision, while it waits for the intro's last frame to be painted.
    std::optional<std::optional<core::ShopUser>> _pendingNext;
};

} // namespace ui
