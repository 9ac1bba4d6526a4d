#pragma once

// Awaiting work in flight, one way for the whole program.
//
// SharedOutcome<T>: the result of one piece of work that any number of coroutines wait for
// (the drain loop every push request joins, a shop's pull, an audit flush, a picture being
// downloaded). A QCoro task has one owner and cannot be kept in a map and awaited by
// strangers; this can. Copies share one state.
//
// untilSignal(sender, signal): the next emission of a signal, or nullopt when the sender is
// destroyed first (or is already gone). Awaiting a bare signal would leave the caller
// suspended for ever once its sender dies; this always resumes.
//
// Invariants:
//  1. complete() and fail() resume the waiters in the order they came, inside the call, as
//     QCoro resumes the awaiters of a finished task; a waiter that comes after the end
//     resumes at once. completeLater() and failLater() resume them from the event loop
//     instead, so a waiter never runs inside a signal or destructor of the object that ended
//     the work.
//  2. The first end wins; later ones (complete, fail, completeLater or failLater) are
//     ignored.
//  3. A waiter whose coroutine frame is destroyed while it waits is forgotten: nothing
//     resumes a frame that no longer exists.
// Event-loop thread only.

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace base {

template<typename T = void>
class SharedOutcome
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State
    {
        bool done = false;
        bool ending = false; // an end is queued (completeLater) or done
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : _state(std::move(state))
        { }
        Awaiter(Awaiter &&other) noexcept
            : _state(std::move(other._state))
            , _waiter(std::exchange(other._waiter, {}))
        { }
        Awaiter &operator=(Awaiter &&) = delete;
        ~Awaiter()
        {
            // Invariant 3: the frame holding this awaiter goes while it still waits.
            if (_state && _waiter && !_state->done)
                std::erase(_state->waiters, _waiter);
        }

        bool await_ready() const noexcept { return _state->done; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            _waiter = waiter;
            _state->waiters.push_back(waiter);
        }
        T await_resume() const
        {
            if (_state->error)
                std::rethrow_exception(_state->error);
            if constexpr (!std::is_void_v<T>)
                return *_state->value;
        }

    private:
        std::shared_ptr<State> _state;
        std::coroutine_handle<> _waiter;
    };

    bool isDone() const { return _state->done; }

    // Ends the work with `value` (invariants 1, 2).
    void complete(Stored value = Stored())
    {
        if (_state->ending)
            return;
        _state->ending = true;
        _state->value = std::move(value);
        finish();
    }
    // Ends the work with a failure that every waiter receives.
    void fail(std::exception_ptr error)
    {
        if (_state->ending)
            return;
        _state->ending = true;
        _state->error = std::move(error);
        finish();
    }
    // Ends the work with `value` from the event loop (invariant 1).
    void completeLater(Stored value = Stored())
    {
        if (_state->ending)
            return;
        _state->ending = true;
        QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state = _state, value = std::move(value)]() mutable {
                    SharedOutcome(std::move(state)).settle(std::move(value));
                },
                Qt::QueuedConnection);
    }

    // Ends the work with a failure from the event loop (invariant 1).
    void failLater(std::exception_ptr error)
    {
        if (_state->ending)
            return;
        _state->ending = true;
        QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state = _state, error = std::move(error)]() mutable {
                    SharedOutcome outcome(std::move(state));
                    if (outcome._state->done)
                        return;
                    outcome._state->error = std::move(error);
                    outcome.finish();
                },
                Qt::QueuedConnection);
    }

    Awaiter operator co_await() const { return Awaiter(_state); }

    friend bool operator==(const SharedOutcome &a, const SharedOutcome &b)
    {
        return a._state == b._state;
    }

    SharedOutcome() = default;

private:
    explicit SharedOutcome(std::shared_ptr<State> state)
        : _state(std::move(state))
    { }

    void settle(Stored value)
    {
        if (_state->done)
            return;
        _state->value = std::move(value);
        finish();
    }

    void finish()
    {
        _state->done = true;
        // A resumed waiter may start new work, wait again or drop the last copy of this
        // outcome: the state and the list are kept locally until every waiter has run.
        const std::shared_ptr<State> keep = _state;
        std::vector<std::coroutine_handle<>> waiters = std::exchange(keep->waiters, {});
        for (std::coroutine_handle<> w : waiters)
            w.resume();
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

namespace detail {

// What a signal's emission carries: nothing (monostate), its one argument, or a tuple.
template<typename... Args>
struct SignalValue
{
    using type = std::tuple<std::remove_cvref_t<Args>...>;
};
template<>
struct SignalValue<>
{
    using type = std::monostate;
};
template<typename A>
struct SignalValue<A>
{
    using type = std::remove_cvref_t<A>;
};

} // namespace detail

template<typename... Args>
using SignalValue = typename detail::SignalValue<Args...>::type;

// The next emission of `signal` by `sender`, or nullopt when the sender is destroyed first.
// Resumes from the event loop, never inside the sender's signal or destructor.
template<typename Obj, typename Sig, typename... Args>
QCoro::Task<std::optional<SignalValue<Args...>>> untilSignal(
        Obj *object, void (Sig::*signal)(Args...))
{
    using Value = SignalValue<Args...>;
    const QPointer<Obj> sender(object);
    if (!sender)
        co_return std::nullopt;
    SharedOutcome<std::optional<Value>> outcome;
    // The connections live in this frame: they end with the wait, whoever goes first.
    QObject relay;
    QObject::connect(sender.data(), signal, &relay, [outcome](Args... args) mutable {
        if constexpr (sizeof...(Args) == 0)
            outcome.completeLater(Value());
        else if constexpr (sizeof...(Args) == 1)
            outcome.completeLater(Value(args...));
        else
            outcome.completeLater(Value(std::move(args)...));
    });
    QObject::connect(sender.data(), &QObject::destroyed, &relay,
            [outcome]() mutable { outcome.completeLater(std::nullopt); });
    co_return co_await outcome;
}

} // namespace base
