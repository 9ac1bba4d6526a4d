/*
 * Ticks once a second while a screen is attached, each tick arming the next call on the clock;
 * _timer holds the pending call's handle, and 0 means stopped.
 */
#include "core/tables/seat_ticker.h"

namespace core {

namespace {

constexpr qint64 tickMs = 1000;

} // namespace

SeatTicker::SeatTicker(base::Clock &clock, QObject *parent)
    : QObject(parent)
    , _clock(&clock)
{ }

SeatTicker::~SeatTicker()
{
    if (_timer)
        _clock->cancel(_timer);
}

qint64 SeatTicker::now()
{
    if (!_now)
        _now = _clock->nowMs();
    return *_now;
}

void SeatTicker::attach()
{
    ++_count;
    if (!_timer)
        schedule();
}

void SeatTicker::detach()
{
    if (--_count > 0)
        return;
    // Undoes a count below 0, so that an extra detach does not swallow the next attach.
    _count = 0;
    if (_timer)
        _clock->cancel(_timer);
    _timer = 0;
}

void SeatTicker::schedule()
{
    _timer = _clock->callAfter(tickMs, this, [this] { tick(); });
}

void SeatTicker::tick()
{
    _now = _clock->nowMs();
    // Armed before the signal, so a slot that detaches the last screen cancels this new call and
    // the ticking really stops.
    schedule();
    Q_EMIT nowChanged(*_now);
}

} // namespace core

#include "moc_seat_ticker.cpp"
