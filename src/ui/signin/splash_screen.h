#pragma once

// The first page of the root window: the intro (or, without it, the logo and "checking the
// account") while SplashModel decides where the user goes, then the sale screen or the login
// page in its place. The splash leaves the navigation stack when it hands over, so back
// navigation never returns to it. Event-loop thread.

#include "core/staff/shop_user.h"
#include "ui/signin/signin_services.h"

#include <QWidget>

#include <optional>

namespace ui {

class AppIntro;
class ProgressRing;
class SplashModel;

class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr unsigned kIntroOrange = 0xFFE36B28;

    SplashScreen(SignInServices services, bool showIntro, QWidget *parent = nullptr);

    SplashModel *model() const { return _model; }
    bool showsIntro() const { return _showIntro; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onNavigateRequested(std::optional<core::ShopUser> user);
    void placeRing();

    bool _showIntro;
    base::Clock *_clock; // the sign-in services' clock
    SplashModel *_model;
    AppIntro *_intro = nullptr;
    ProgressRing *_waitingRing = nullptr;
};

} // namespace ui
