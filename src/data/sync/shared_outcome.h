#pragma once

// The outcome of one step of sync work that any number of coroutines wait for: the drain
// loop every push request joins, the pull of a shop that a second request joins, and the
// placeholders a stock reconciliation holds in their places. A QCoro task has one owner and
// cannot be kept in a map and awaited by strangers; this can. Copies share one state.
//
// Waiters resume in the order they came, inside complete() or fail(), as QCoro resumes the
// awaiters of a finished task; one that comes after the end resumes at once. Event-loop
// thread only.

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace data {

template<typename T = void>
class SharedOutcome
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State
    {
        bool done = false;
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
        bool await_ready() const noexcept { return _state->done; }
        void await_suspend(std::coroutine_handle<> waiter) { _state->waiters.push_back(waiter); }
        T await_resume() const
        {
            if (_state->error)
                std::rethrow_exception(_state->error);
            if constexpr (!std::is_void_v<T>)
                return *_state->value;
        }

    private:
        std::shared_ptr<State> _state;
    };

    bool isDone() const { return _state->done; }

    // Ends the work with `value`; a second end is ignored.
    void complete(Stored value = Stored())
    {
        if (_state->done)
            return;
        _state->value = std::move(value);
        finish();
    }
    // Ends the work with a failure that every waiter receives.
    void fail(std::exception_ptr error)
    {
        if (_state->done)
            return;
        _state->error = std::move(error);
        finish();
    }

    Awaiter operator co_await() const { return Awaiter(_state); }

    friend bool operator==(const SharedOutcome &a, const SharedOutcome &b)
    {
        return a._state == b._state;
    }

private:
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

} // namespace data
