#include "ui/intro/app_intro.h"

#include "base/clock.h"
#include "ui/intro/clock_animation.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

// The usual ease-in: slow start, full speed at the end.
QEasingCurve easeIn()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// The frame's rectangle in `area`: whole and centred when the area is wider than a tall
// phone (9:16), else covering the area and cropped at its sides.
QRectF frameRect(const QSizeF &frame, const QRectF &area)
{
    if (frame.isEmpty() || area.isEmpty())
        return {};
    const bool fit = area.width() > area.height() * 9.0 / 16.0;
    const QSizeF scaled =
            frame.scaled(area.size(), fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    return QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

} // namespace

AppIntro::AppIntro(std::function<void()> onFinished, base::Clock &clock,
        IntroPlayer::Options options, QWidget *parent)
    : QWidget(parent)
    , _onFinished(std::move(onFinished))
    , _player(new IntroPlayer(clock, std::move(options), this))
    , _exit(new ClockAnimation(clock, kExitScaleMs, this))
{
    setObjectName(QStringLiteral("app-intro"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(_player, &IntroPlayer::frameChanged, this, qOverload<>(&QWidget::update));
    connect(_player, &IntroPlayer::backgroundChanged, this, qOverload<>(&QWidget::update));
    // The player lives inside this widget and never emits from its destructor, so the
    // callback only runs while the intro exists.
    connect(_player, &IntroPlayer::finished, this, [this] {
        if (_onFinished)
            _onFinished();
    });
    connect(_exit, &ClockAnimation::ticked, this, qOverload<>(&QWidget::update));
    _player->start();
}

void AppIntro::setExiting(bool exiting)
{
    if (exiting == _exiting)
        return;
    _exiting = exiting;
    if (exiting)
        _exit->start();
    else
        _exit->stop();
    update();
}

qreal AppIntro::contentScale() const
{
    if (!_exiting)
        return 1.0;
    const QEasingCurve curve(QEasingCurve::InCubic);
    return 1.0 + (kExitScale - 1.0) * curve.valueForProgress(_exit->progress());
}

qreal AppIntro::contentOpacity() const
{
    if (!_exiting)
        return 1.0;
    const qreal t = std::min<qreal>(1.0, qreal(_exit->elapsedMs()) / qreal(kExitFadeMs));
    return 1.0 - easeIn().valueForProgress(t);
}

void AppIntro::paintEvent(QPaintEvent *)
{
    if (!_painted) {
        _painted = true;
        // A held first decode starts once this paint is out, on the loop's next turn.
        QMetaObject::invokeMethod(this, [this] { _player->releaseFirstDecode(); }, Qt::QueuedConnection);
    }
    QPainter p(this);
    const qreal opacity = contentOpacity();
    if (opacity <= 0.0)
        return;
    p.setOpacity(opacity);
    const QRectF area = rect();
    const qreal scale = contentScale();
    p.translate(area.center());
    p.scale(scale, scale);
    p.translate(-area.center());
    p.fillRect(area, _player->background());
    const QImage frame = _player->frame();
    if (frame.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(frameRect(frame.size(), area), frame);
}

void AppIntro::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    _player->finish();
}

} // namespace ui

#include "moc_app_intro.cpp"
