#include "core/tables/seat_ticker.h"

#include "base/service_registry.h"

#include <memory>

namespace core {

namespace {

constexpr qint64 tickMs = 1000;

struct TickerSlot
{
    std::unique_ptr<SeatTicker> ticker;
};

} // namespace

SeatTicker &SeatTicker::instance()
{
    auto &slot = base::ServiceRegistry::current().part<TickerSlot>();
    if (!slot.ticker)
        slot.ticker.reset(new SeatTicker);
    return *slot.ticker;
}

void SeatTicker::useClock(base::Clock *clock)
{
    SeatTicker &t = instance();
    if (t._timer)
        t._clock->cancel(t._timer);
    t._timer = 0;
    t._count = 0;
    t._now.reset();
    t._clock = clock ? clock : &base::Clock::system();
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
    schedule();
    Q_EMIT nowChanged(*_now);
}

} // namespace core
