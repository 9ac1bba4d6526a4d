/*
 * Keeps write times strictly rising: after observe(500) with the clock at 400, next gives 501,
 * then 502.
 */
#include "server/update_clock.h"

#include "base/clock.h"

#include <algorithm>

namespace server {

UpdateClock::UpdateClock(const base::Clock &clock) : _clock(clock) {}

void UpdateClock::observe(qint64 epochMs)
{
    _last = std::max(_last, epochMs);
}

qint64 UpdateClock::next()
{
    _last = std::max(_clock.nowMs(), _last + 1);
    return _last;
}

} // namespace server
