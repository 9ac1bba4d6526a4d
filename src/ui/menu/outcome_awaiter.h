#pragma once

// Awaits the one-argument "closed with a result" signal of a screen opened with open() or
// show(). The screen may be destroyed instead (its parent page closed first): the await then
// ends with nullopt rather than leaving the caller suspended forever, which is what awaiting
// the bare signal would do. The caller resumes from the event loop, never inside the
// screen's own signal or destructor.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <optional>

namespace ui {

template <typename Obj, typename T> class OutcomeAwaiter
{
public:
    OutcomeAwaiter(Obj *obj, void (Obj::*signal)(T))
        : _obj(obj)
        , _signal(signal)
    { }
    // Moved only before it is awaited (the coroutine machinery may take it by value), while it
    // holds no connection yet.
    OutcomeAwaiter(OutcomeAwaiter &&other) noexcept
        : _obj(std::move(other._obj)), _signal(other._signal), _state(std::move(other._state))
    {}
    OutcomeAwaiter &operator=(OutcomeAwaiter &&) = delete;
    ~OutcomeAwaiter()
    {
        if (!_state)
            return; // moved from
        _state->abandoned = true; // the awaiting frame is gone: a queued resume must not run
        QObject::disconnect(_onResult);
        QObject::disconnect(_onDestroyed);
    }

    bool await_ready() const noexcept { return _obj.isNull(); }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        _state->waiter = waiter;
        auto state = _state;
        _onResult = QObject::connect(_obj.data(), _signal, _obj.data(),
                [state](T value) { finish(state, std::move(value)); });
        _onDestroyed = QObject::connect(
                _obj.data(), &QObject::destroyed, [state] { finish(state, std::nullopt); });
    }

    std::optional<std::remove_cvref_t<T>> await_resume() { return std::move(_state->value); }

private:
    using Value = std::remove_cvref_t<T>;
    struct State
    {
        std::optional<Value> value;
        std::coroutine_handle<> waiter;
        bool done = false;
        bool abandoned = false;
    };

    static void finish(const std::shared_ptr<State> &state, std::optional<Value> value)
    {
        if (state->done)
            return;
        state->done = true;
        state->value = std::move(value);
        QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state] {
                    if (!state->abandoned)
                        state->waiter.resume();
                },
                Qt::QueuedConnection);
    }

    QPointer<Obj> _obj;
    void (Obj::*_signal)(T);
    std::shared_ptr<State> _state = std::make_shared<State>();
    QMetaObject::Connection _onResult;
    QMetaObject::Connection _onDestroyed;
};

} // namespace ui
