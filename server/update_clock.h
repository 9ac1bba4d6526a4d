#pragma once

// Hands out the `updated` time of every write. Pull cursors are (updated, id) pairs, so two
// writes in the same millisecond would let a reader that saw the first skip the second; the
// clock therefore never repeats itself: a time not above the last one becomes the last + 1 ms.
// Not thread-safe on its own: the record store calls it under its write lock, so times are
// handed out in commit order. Owned by RecordStore.

#include <QtGlobal>

namespace base {
class Clock;
}

namespace server {

class UpdateClock
{
public:
    explicit UpdateClock(const base::Clock &clock);

    // Raises the floor to a time already stored (at start: the newest `updated` on disk), so
    // a wall clock set back after a restart cannot hand out an older time.
    void observe(qint64 epochMs);
    qint64 next();

private:
    const base::Clock &_clock;
    qint64 _last = 0;
};

} // namespace server
