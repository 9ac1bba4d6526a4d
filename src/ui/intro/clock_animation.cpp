/*
 * Runs an animation as a chain of one-shot clock callbacks: start() arms the first, and onTick()
 * measures the elapsed time from the start time, so late ticks add no drift, and arms the next
 * until the duration is reached.
 */
#include "ui/intro/clock_animation.h"

#include "base/clock.h"

#include <algorithm>

namespace ui {

namespace {

constexpr qint64 kTickMs = 16;

} // namespace

ClockAnimation::ClockAnimation(base::Clock &clock, qint64 durationMs, QObject *parent)
    : QObject(parent)
    , _clock(clock)
    , _durationMs(std::max<qint64>(1, durationMs))
{ }

ClockAnimation::~ClockAnimation()
{
    if (_tick)
        _clock.cancel(_tick);
}

void ClockAnimation::start()
{
    stop();
    _startMs = _clock.nowMs();
    _tick = _clock.callAfter(std::min(kTickMs, _durationMs), this, [this] { onTick(); });
}

void ClockAnimation::stop()
{
    if (_tick)
        _clock.cancel(_tick);
    _tick = 0;
    _elapsedMs = 0;
}

qreal ClockAnimation::progress() const
{
    return qreal(_elapsedMs) / qreal(_durationMs);
}

void ClockAnimation::onTick()
{
    _tick = 0;
    _elapsedMs = std::clamp<qint64>(_clock.nowMs() - _startMs, 0, _durationMs);
    if (_elapsedMs < _durationMs) {
        // Armed before the signal, so a slot that calls stop() cancels this tick too. At 640 of
        // 650 ms the wait is 10.
        _tick = _clock.callAfter(
                std::min(kTickMs, _durationMs - _elapsedMs), this, [this] { onTick(); });
        Q_EMIT ticked();
        return;
    }
    Q_EMIT ticked();
    Q_EMIT ended();
}

} // namespace ui

#include "moc_clock_animation.cpp"
