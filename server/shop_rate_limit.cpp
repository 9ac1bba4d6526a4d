/*
 * Keeps a sliding window of write times for each shop: take() drops the expired times, then either
 * refuses the write or records it.
 */
#include "server/shop_rate_limit.h"

#include "base/clock.h"
#include "server/api_error.h"

namespace server {

ShopRateLimit::ShopRateLimit(const base::Clock &clock, int limit, qint64 windowMs)
    : _clock(clock), _limit(limit), _windowMs(windowMs)
{}

void ShopRateLimit::take(const std::string &shop)
{
    const qint64 now = _clock.nowMs();
    std::lock_guard guard(_lock);
    // Sweeping walks through every shop, so it runs at most once per window.
    if (now - _lastSweepMs >= _windowMs) {
        for (auto it = _taken.begin(); it != _taken.end();)
            it = !it->second.empty() && now - it->second.back() < _windowMs ? std::next(it) : _taken.erase(it);
        _lastSweepMs = now;
    }
    std::deque<qint64> &times = _taken[shop];
    while (!times.empty() && now - times.front() >= _windowMs)
        times.pop_front();
    if (qsizetype(times.size()) >= _limit) {
        // The wait is rounded up to whole seconds, at least 1: 1500 ms gives (1500 + 999) / 1000 =
        // 2.
        const qint64 waitMs = times.front() + _windowMs - now;
        throw ApiError::tooManyRequests(int(std::max<qint64>(1, (waitMs + 999) / 1000)),
                                        "ຮ້ານນີ້ສົ່ງຄຳສັ່ງຖີ່ເກີນໄປ — ລໍຖ້າຈັກໜ້ອຍ.");
    }
    times.push_back(now);
}

} // namespace server
