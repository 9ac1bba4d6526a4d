#pragma once

// Time running from 0 to a fixed duration on a base::Clock, ticking about 60 times a second,
// for the few animations that must finish under a ManualClock in tests (QPropertyAnimation
// runs on the wall clock, so a test would have to sleep). The owner reads progress() when it
// paints. Event-loop thread only.

#include <QObject>

namespace base {
class Clock;
}

namespace ui {

class ClockAnimation : public QObject
{
    Q_OBJECT
public:
    ClockAnimation(base::Clock &clock, qint64 durationMs, QObject *parent = nullptr);
    ~ClockAnimation() override;

    // Starts from 0 (again, when running).
    void start();
    // Back to 0 without `ended`.
    void stop();

    bool isRunning() const { return _tick != 0; }
    qint64 durationMs() const { return _durationMs; }
    // Milliseconds since start(), at most the duration; 0 when stopped before the end.
    qint64 elapsedMs() const { return _elapsedMs; }
    // elapsedMs() / durationMs(), from 0 to 1.
    qreal progress() const;

Q_SIGNALS:
    void ticked();
    // Once per start(), after the last tick (at the full duration).
    void ended();

private:
    void onTick();

    base::Clock &_clock;
    qint64 _durationMs;
    qint64 _startMs = 0;
    qint64 _elapsedMs = 0;
    quint64 _tick = 0;
};

} // namespace ui
