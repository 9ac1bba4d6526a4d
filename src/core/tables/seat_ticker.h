#pragma once

// The one-second ticker of the live seat clocks (table monitor, ticket and parking screens):
// one periodic timer however many clocks are on screen. A screen calls attach() when it opens
// and detach() when it closes, once each; the timer runs while the count is above 0. Views
// read now() and refresh their texts on nowChanged. The program makes one (src/app) and hands
// it to the screens that show clocks; UI thread.

#include "base/clock.h"

#include <QObject>

#include <optional>

namespace core {

class SeatTicker : public QObject
{
    Q_OBJECT

public:
    // Reads and times on `clock` (tests pass a ManualClock), which must outlive it.
    explicit SeatTicker(base::Clock &clock, QObject *parent = nullptr);
    ~SeatTicker() override;
    SeatTicker(const SeatTicker &) = delete;
    SeatTicker &operator=(const SeatTicker &) = delete;

    // Epoch ms of the last tick; the clock's time when first read.
    qint64 now();
    void attach();
    // Below 0 the count stays 0; at 0 the timer stops and now() keeps its last value.
    void detach();
    int attachCount() const { return _count; }
    bool isTicking() const { return _timer != 0; }

Q_SIGNALS:
    void nowChanged(qint64 nowMs);

private:
    void schedule();
    void tick();

    base::Clock *_clock;
    std::optional<qint64> _now;
    int _count = 0;
    quint64 _timer = 0;
};

} // namespace core
