/*
 * Runs callbacks after a delay, either on real Qt timers or on a time the caller moves by hand.
 * Both clocks keep pending callbacks in a map under a growing id, which cancel() uses; an entry
 * leaves the map before its callback runs.
 */
#include "base/clock.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace base {

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

quint64 SystemClock::callAfter(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    const quint64 id = _next++;
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Kept apart from the guard, because a null QPointer alone cannot tell "no context given" from
    // "context destroyed since".
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, hasContext, guard, fn = std::move(fn)] {
        _timers.erase(id);
        timer->deleteLater();
        if (hasContext && !guard)
            return;
        fn();
    });
    _timers[id] = timer;
    timer->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancel(quint64 id)
{
    auto it = _timers.find(id);
    if (it == _timers.end())
        return;
    if (it->second)
        it->second->deleteLater();
    _timers.erase(it);
}

ManualClock::ManualClock(qint64 startMs) : _now(startMs) {}

quint64 ManualClock::callAfter(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    const quint64 id = _next++;
    _due[id] = Pending{_now + std::max<qint64>(0, delayMs), context != nullptr, context, std::move(fn)};
    return id;
}

void ManualClock::cancel(quint64 id)
{
    _due.erase(id);
}

qint64 ManualClock::nextDueMs() const
{
    qint64 best = -1;
    for (const auto &[id, p] : _due)
        if (best < 0 || p.due < best)
            best = p.due;
    return best;
}

void ManualClock::setNowMs(qint64 ms)
{
    // Fire due callbacks one at a time: a callback may schedule or cancel others.
    for (;;) {
        auto pick = _due.end();
        // The strict comparison keeps the lowest id among equal due times, as the map is ordered
        // by id.
        for (auto it = _due.begin(); it != _due.end(); ++it)
            if (it->second.due <= ms && (pick == _due.end() || it->second.due < pick->second.due))
                pick = it;
        if (pick == _due.end())
            break;
        Pending p = std::move(pick->second);
        _due.erase(pick);
        // A callback sees its own due time: from 1000 with delays 50 and 200, setNowMs(1300) runs
        // them at 1050 and 1200, then ends at 1300.
        _now = std::max(_now, p.due);
        if (p.hasContext && !p.context)
            continue;
        p.fn();
    }
    _now = ms;
}

} // namespace base
