/*
 * Shows the splash in one of two layouts and swaps it for the next page when the model asks.
 * onDecided makes that page ahead of time through prepareNext, or stores the decision in
 * _pendingNext until eventFilter sees the intro paint its last frame. onNavigateRequested then
 * hands over the page kept in _next, or makes one on the spot if none is ready. Until the
 * hand-over the splash is responsible for _next, although the navigator is its parent widget.
 */
#include "ui/signin/splash_screen.h"

#include "base/boot_log.h" // printConsole
#include "base/log.h"
#include "base/clock.h"
#include "ui/intro/app_intro.h"
#include "ui/intro/intro_route.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"
#include "ui/signin/progress_ring.h"
#include "ui/signin/splash_model.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The intro's last frame is on screen (or has been, when the intro ended since).
bool showsLastFrame(const IntroPlayer &player)
{
    // With 90 frames this turns true at the 90th. A player that reports no frames yet does not
    // count as done, however many were shown.
    return player.frameCount() > 0 && player.framesShown() >= player.frameCount();
}

} // namespace

// The clock is copied out of services before the model takes them by move; this relies on _clock
// being declared before _model in the class.
SplashScreen::SplashScreen(SignInServices services, bool showIntro, QWidget *parent)
    : QWidget(parent)
    , _showIntro(showIntro)
    , _clock(services.clock)
    , _model(new SplashModel(std::move(services), this))
{
    setObjectName(u"splashScreen"_s);
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    if (showIntro) {
        layout->setContentsMargins(0, 0, 0, 0);
        kit::setRole(this, u"introPage"_s);
        // The first window goes out before the picture's first decode begins.
        IntroPlayer::Options introOptions;
        introOptions.holdFirstDecodeMs = AppIntro::kFirstPaintWaitMs;
        _intro = new AppIntro([model = QPointer<SplashModel>(_model)] {
            if (model)
                model->onIntroFinished();
        }, *_clock, std::move(introOptions), this);
        layout->addWidget(_intro);
        _waitingRing = new ProgressRing(AppColors::onFill(), 28, this);
        _waitingRing->setObjectName(u"splashWaiting"_s);
        _waitingRing->hide();
        connect(_model, &SplashModel::waitingChanged, this, [this](bool waiting) {
            // The ring is in no layout, so it is raised above the intro and placed by hand each
            // time its state changes.
            _waitingRing->setVisible(waiting && !_model->isNavigated());
            _waitingRing->raise();
            placeRing();
        });
    } else {
        kit::setRole(this, u"plainPage"_s);
        layout->addStretch(1);
        auto *logo = new QLabel(this);
        logo->setObjectName(u"splashLogo"_s);
        logo->setAlignment(Qt::AlignCenter);
        const QPixmap asset(u":/assets/logo_orange.png"_s);
        if (!asset.isNull()) {
            // Fits inside 120 by 120 with its proportions kept: a 240 by 120 picture becomes 120
            // by 60.
            logo->setPixmap(asset.scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } else {
            logo->setText(materialGlyph(u"store"_s));
            logo->setFont(materialFont(96));
            kit::setTone(logo, kit::Tone::Accent);
        }
        layout->addWidget(logo);
        auto *ring = new ProgressRing(AppColors::brandOrange(), 28, this);
        layout->addWidget(ring, 0, Qt::AlignHCenter);
        auto *text = new QLabel(u"ກຳລັງກວດສອບບັນຊີ..."_s, this);
        text->setObjectName(u"splashChecking"_s);
        text->setAlignment(Qt::AlignCenter);
        kit::setTone(text, kit::Tone::Muted);
        layout->addWidget(text);
        layout->addStretch(1);
    }
    // Both signals are connected before start, so that a decision reached while start is still
    // running is not missed.
    connect(_model, &SplashModel::decided, this, &SplashScreen::onDecided);
    connect(_model, &SplashModel::navigateRequested, this, &SplashScreen::onNavigateRequested);
    _model->start(showIntro);
}

SplashScreen::~SplashScreen()
{
    // Made for a hand-over that never came: it lives in the navigator, not in this page.
    delete _next.data();
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRing();
}

void SplashScreen::placeRing()
{
    // Centred across, with its top edge at four fifths of the height: in a page 1000 wide and 800
    // high, a ring 28 wide goes to x 486, y 640.
    if (_waitingRing)
        _waitingRing->move((width() - _waitingRing->width()) / 2, height() * 4 / 5);
}

void SplashScreen::onDecided(const std::optional<core::ShopUser> &user)
{
    IntroPlayer *player = _intro ? _intro->player() : nullptr;
    if (player && !player->isFinished() && !showsLastFrame(*player)) {
        // The outer optional is now set even when user is none, which stands for a pending login
        // page. If the intro ends before its last frame is painted, onNavigateRequested clears
        // this and makes the page itself.
        _pendingNext = user;
        _intro->installEventFilter(this);
        return;
    }
    prepareNext(user);
}

bool SplashScreen::eventFilter(QObject *watched, QEvent *event)
{
    // _pendingNext is set only where a player was found, so it is tested before player() is
    // dereferenced. The filter is removed at the first match, so later paints queue nothing more,
    // and the paint event itself still reaches the intro.
    if (watched == _intro && event->type() == QEvent::Paint && _pendingNext
            && showsLastFrame(*_intro->player())) {
        _intro->removeEventFilter(this);
        // After this paint, so that the last frame is up before the page is made.
        QMetaObject::invokeMethod(this, [this] {
            // onNavigateRequested may have cleared the decision between the paint and this queued
            // call; without the test a second page would be made.
            if (_pendingNext)
                prepareNext(*std::exchange(_pendingNext, std::nullopt));
        }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void SplashScreen::prepareNext(const std::optional<core::ShopUser> &user)
{
    Navigator *navigator = Navigator::of(this);
    // At most one page is held at a time. Leaving here without one is no loss, since
    // onNavigateRequested tries again.
    if (_next || !isMounted(this) || !navigator)
        return;
    QWidget *next = makeNext(navigator, user);
    if (!next)
        return;
    // A hidden child of the navigator, the parent it is pushed into, so that the hand-over
    // neither moves nor styles it again; sized as it will be shown.
    next->setParent(navigator);
    next->hide();
    next->ensurePolished();
    next->resize(navigator->size());
    _next = next;
}

QWidget *SplashScreen::makeNext(Navigator *navigator, const std::optional<core::ShopUser> &user)
{
    QWidget *next = nullptr;
    if (user) {
        try {
            next = navigator->makePage(pages::pos, *user);
        } catch (const std::exception &e) {
            base::logLine(u"splash: EXCEPTION: "_s + QString::fromUtf8(e.what()));
            base::printConsole(u"Splash Error: "_s + QString::fromUtf8(e.what()));
        }
    }
    if (!next) {
        try {
            next = navigator->makePage(pages::login);
        } catch (const std::exception &e) {
            base::logLine(u"splash: EXCEPTION: "_s + QString::fromUtf8(e.what()));
            return nullptr;
        }
    }
    return next;
}

void SplashScreen::onNavigateRequested(std::optional<core::ShopUser> user)
{
    if (_waitingRing)
        _waitingRing->hide();
    _pendingNext.reset();
    Navigator *navigator = Navigator::of(this);
    if (!isMounted(this) || !navigator)
        return;
    // Emptying _next gives up the page: the destructor deletes whatever is still held there, and
    // this one is about to be shown.
    QWidget *next = std::exchange(_next, nullptr).data();
    if (next && next->parentWidget() != navigator) {
        // Not where it was made for (the splash moved to another navigator): made again there.
        delete next;
        next = nullptr;
    }
    if (!next)
        next = makeNext(navigator, user);
    // The intro's exit does not begin until a page exists, so when neither page can be made the
    // splash stays in place.
    if (!next)
        return;
    // The intro plays its exit while the next page fades in over it.
    if (_intro)
        _intro->setExiting(true);
    navigator->replace(introRoute(next, *_clock));
}

} // namespace ui

#include "moc_splash_screen.cpp"
