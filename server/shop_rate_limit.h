#pragma once

// A per-shop budget of one kind of costly write (assisted orders, live claims): at most
// `limit` within any `windowMs`, counted per shop, so one shop's token can neither fill the
// server nor slow the other shops. Past it the write is refused with 429 and the seconds
// until the oldest counted one leaves the window. Memory is bounded: a shop's entry holds at
// most `limit` times, and shops idle for a whole window are dropped. Thread-safe.

#include <QtGlobal>

#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace base {
class Clock;
}

namespace server {

class ShopRateLimit
{
public:
    ShopRateLimit(const base::Clock &clock, int limit, qint64 windowMs);

    int limit() const { return _limit; }
    qint64 windowMs() const { return _windowMs; }

    // Counts one write of `shop`, or throws ApiError 429 without counting it.
    void take(const std::string &shop);

private:
    const base::Clock &_clock;
    const int _limit;
    const qint64 _windowMs;
    std::mutex _lock;
    std::map<std::string, std::deque<qint64>> _taken;
    qint64 _lastSweepMs = 0;
};

} // namespace server
