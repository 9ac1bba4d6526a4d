#pragma once

// Waiting for a task at most so long, on an injected clock. The task itself is not stopped:
// it runs on to its end in the background and what it gives then is dropped (a sign-in that
// answers after its time-out still signs in). A task that finishes first cancels the timer,
// so nothing fires later. Event-loop thread only.

#include "base/clock.h"
#include "base/error.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace base {

// The time ran out before the awaited task finished.
class TimeoutError : public Error
{
public:
    explicit TimeoutError(qint64 ms)
        : Error(QStringLiteral("ໝົດເວລາລໍຖ້າ (%1 ms)").arg(ms),
                QStringLiteral("timed out after %1 ms").arg(ms))
    { }
};

namespace detail {

template <typename T> struct Race
{
    std::optional<T> value;
    std::exception_ptr error;
    bool settled = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;
};

template <typename T> void settle(const std::shared_ptr<Race<T>> &race, bool timedOut)
{
    if (race->settled)
        return;
    race->settled = true;
    race->timedOut = timedOut;
    if (auto waiter = std::exchange(race->waiter, {}))
        waiter.resume();
}

template <typename T> QCoro::Task<> runRace(std::shared_ptr<Race<T>> race, QCoro::Task<T> task)
{
    try {
        T value = co_await std::move(task);
        if (!race->settled)
            race->value.emplace(std::move(value));
    } catch (...) {
        if (!race->settled)
            race->error = std::current_exception();
    }
    settle(race, false);
}

template <typename T> struct RaceAwaiter
{
    std::shared_ptr<Race<T>> race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> waiter) { race->waiter = waiter; }
    void await_resume() const noexcept { }
};

inline QCoro::Task<bool> completion(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

} // namespace detail

// The task's value, its failure, or TimeoutError once `ms` have passed on `clock`.
template <typename T>
QCoro::Task<T> withTimeout(Clock *clock, qint64 ms, QCoro::Task<T> task)
{
    auto race = std::make_shared<detail::Race<T>>();
    const quint64 timer = clock->callAfter(ms, nullptr, [race] { detail::settle(race, true); });
    detail::runRace(race, std::move(task));
    // A named awaiter: GCC 12 destroys a braced temporary awaiter twice.
    detail::RaceAwaiter<T> settled{race};
    co_await settled;
    if (race->timedOut)
        throw TimeoutError(ms);
    clock->cancel(timer);
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(*race->value);
}

inline QCoro::Task<> withTimeout(Clock *clock, qint64 ms, QCoro::Task<> task)
{
    // The task is made before the wait, as above.
    auto race = withTimeout<bool>(clock, ms, detail::completion(std::move(task)));
    co_await std::move(race);
}

} // namespace base
