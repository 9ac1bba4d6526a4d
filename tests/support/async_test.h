#pragma once

// Runs a coroutine to completion on the Qt event loop (tests only: product code never nests
// event loops). A failure of the task is rethrown to the caller; QCoro's own waitFor would
// wait forever on a task that throws.

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QtGlobal>
#include <QElapsedTimer>

#include <exception>
#include <functional>
#include <optional>

namespace testsupport {

namespace detail {

template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> &out, std::exception_ptr &err)
{
    try {
        out.emplace(co_await std::move(task));
    } catch (...) {
        err = std::current_exception();
    }
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr &err)
{
    try {
        co_await std::move(task);
    } catch (...) {
        err = std::current_exception();
    }
}

} // namespace detail

template<typename T>
T run(QCoro::Task<T> task)
{
    std::optional<T> out;
    std::exception_ptr err;
    QCoro::waitFor(detail::capture(std::move(task), out, err));
    if (err)
        std::rethrow_exception(err);
    return std::move(*out);
}

inline void run(QCoro::Task<> task)
{
    std::exception_ptr err;
    QCoro::waitFor(detail::captureVoid(std::move(task), err));
    if (err)
        std::rethrow_exception(err);
}

// How many times longer a wait for a condition may take than its test says: four under the
// sanitizers, which run the code several times slower and on a loaded machine slower still,
// and one otherwise; VEXLO_TEST_WAIT_SCALE sets another. A time-out only guards against a
// hang, so a longer one costs a passing test nothing. (A window in which nothing may happen
// is asserted on a signal or a counter, never on a time-out.)
inline int waitScale()
{
    static const int scale = [] {
        bool ok = false;
        const int set = qEnvironmentVariableIntValue("VEXLO_TEST_WAIT_SCALE", &ok);
        if (ok && set >= 1)
            return set;
#ifdef VEXLO_SANITIZE
        return 4;
#else
        return 1;
#endif
    }();
    return scale;
}

// A wait's time-out as this build and machine allow it.
inline qint64 scaledWaitMs(qint64 timeoutMs)
{
    return timeoutMs * waitScale();
}

// Spins the event loop until `done()` holds or `timeoutMs` (scaled) passes; returns done().
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    const qint64 limit = scaledWaitMs(timeoutMs);
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Lets queued events and zero-delay timers run.
inline void spin(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace testsupport
