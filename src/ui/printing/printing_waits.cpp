/*
 * Suspends a coroutine until a QObject is destroyed, then resumes it from the event loop.
 */
#include "ui/printing/printing_waits.h"

#include <QCoreApplication>

#include <coroutine>

namespace ui {

namespace {

class DestroyedAwaiter
{
public:
    explicit DestroyedAwaiter(QPointer<QObject> object)
        : _object(std::move(object))
    { }
    // If the coroutine's frame goes while it still waits, this keeps the signal from reaching a
    // dead awaiter.
    ~DestroyedAwaiter() { QObject::disconnect(_connection); }
    DestroyedAwaiter(DestroyedAwaiter &&) = default;
    DestroyedAwaiter(const DestroyedAwaiter &) = delete;
    DestroyedAwaiter &operator=(const DestroyedAwaiter &) = delete;

    // A cleared QPointer means the object has already gone, so there is no signal left to wait
    // for.
    bool await_ready() const noexcept { return !_object; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The connection's context is qApp, since the watched object is going away.
        _connection = QObject::connect(_object.data(), &QObject::destroyed, qApp, [this, handle] {
            QObject::disconnect(_connection);
            // Resume once the destruction has finished, not from inside it.
            QMetaObject::invokeMethod(qApp, [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept { }

private:
    QPointer<QObject> _object;
    QMetaObject::Connection _connection;
};

} // namespace

QCoro::Task<> untilDestroyed(QPointer<QObject> object)
{
    co_await DestroyedAwaiter(std::move(object));
}

} // namespace ui
