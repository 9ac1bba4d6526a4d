/*
 * Brings a page in by a graphics effect that an animation on the given clock drives. Each tick
 * eases the animation's progress and hands it to the effect, which repaints the page from a
 * pixmap; the end takes the effect off and disposes of the animation. The page is the context of
 * both connections, so neither handler runs once it is gone.
 */
#include "ui/intro/intro_route.h"

#include "base/clock.h"
#include "base/log.h"
#include "ui/intro/clock_animation.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

constexpr qreal kStartScale = 1.08;

// Paints the page faded and scaled about its centre by the transition's progress.
class IntroRouteEffect : public QGraphicsEffect
{
public:
    explicit IntroRouteEffect(QObject *parent)
        : QGraphicsEffect(parent)
    { }

    void setProgress(qreal eased)
    {
        _eased = eased;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        // Until the first progress above zero the page stays invisible instead of flashing at full
        // strength.
        if (_eased <= 0.0)
            return;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        if (pixmap.isNull())
            return;
        const QRectF area(offset, pixmap.deviceIndependentSize());
        // Falls from 1.08 to 1 as the progress rises: at 0.5 it is 1.08 - 0.08 * 0.5 = 1.04.
        const qreal scale = kStartScale + (1.0 - kStartScale) * _eased;
        painter->save();
        painter->setOpacity(painter->opacity() * _eased);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaling works about the painter's origin, so the centre is moved there and back;
        // otherwise the page would drift while shrinking.
        painter->translate(area.center());
        painter->scale(scale, scale);
        painter->translate(-area.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    qreal _eased = 0.0;
};

} // namespace

QWidget *introRoute(QWidget *page, base::Clock &clock)
{
    BASE_CHECK(page, return page);
    // Installing ours would delete the page's own effect; such a page simply appears.
    if (page->graphicsEffect())
        return page;
    auto *effect = new IntroRouteEffect(page);
    page->setGraphicsEffect(effect);
    auto *animation = new ClockAnimation(clock, kIntroRouteMs, page);
    // Setting another effect on the page deletes this one while the animation still runs, hence
    // the guarded pointer.
    QPointer<IntroRouteEffect> guard(effect);
    QObject::connect(animation, &ClockAnimation::ticked, page, [guard, animation] {
        if (guard)
            guard->setProgress(
                    QEasingCurve(QEasingCurve::OutCubic).valueForProgress(animation->progress()));
    });
    QObject::connect(animation, &ClockAnimation::ended, page, [page, guard, animation] {
        // Removing the effect deletes it; the page then paints as any other page.
        if (guard && page->graphicsEffect() == guard)
            page->setGraphicsEffect(nullptr);
        // Deferred, because this handler runs inside the animation's own signal.
        animation->deleteLater();
    });
    animation->start();
    return page;
}

} // namespace ui
