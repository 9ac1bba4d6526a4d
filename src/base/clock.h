#pragma once

// Wall time and timers behind one seam, so that midnights, time-outs, back-offs and periodic
// ticks are tested on a ManualClock that never sleeps. The program's SystemClock is made once
// by `app` and handed down; used on the event-loop thread only.

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <map>

namespace base {

class Clock
{
public:
    virtual ~Clock() = default;

    virtual qint64 nowMs() const = 0;
    QDateTime nowLocal() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

    // Calls `fn` once after `delayMs` unless cancelled first or `context` (if given) is gone.
    virtual quint64 callAfter(qint64 delayMs, QObject *context, std::function<void()> fn) = 0;
    virtual void cancel(quint64 id) = 0;
};

class SystemClock final : public Clock
{
public:
    qint64 nowMs() const override;
    quint64 callAfter(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(quint64 id) override;

private:
    quint64 _next = 1;
    std::map<quint64, QPointer<QObject>> _timers;
};

// A clock for tests: time moves only by setNowMs()/advance(), which run due callbacks in
// order of their due time (and of registration for equal times).
class ManualClock final : public Clock
{
public:
    explicit ManualClock(qint64 startMs = 1735689600000); // 2025-01-01T00:00:00Z
    qint64 nowMs() const override { return _now; }
    quint64 callAfter(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(quint64 id) override;

    void setNowMs(qint64 ms);
    void advance(qint64 ms) { setNowMs(_now + ms); }
    int pendingTimers() const { return int(_due.size()); }
    // Due time of the earliest pending callback, or -1.
    qint64 nextDueMs() const;

private:
    struct Pending
    {
        qint64 due;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    qint64 _now;
    quint64 _next = 1;
    std::map<quint64, Pending> _due;
};

// `co_await base::delay(clock, ms)`: resumes the coroutine on the event loop after `ms`.
class DelayAwaiter
{
public:
    DelayAwaiter(Clock &clock, qint64 ms) : _clock(clock), _ms(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        _clock.callAfter(_ms, nullptr, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}

private:
    Clock &_clock;
    qint64 _ms;
};

inline DelayAwaiter delay(Clock &clock, qint64 ms) { return DelayAwaiter(clock, ms); }

} // namespace base
