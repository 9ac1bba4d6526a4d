/*
 * Shares one backend feed and one computed value among many listeners, paced by a zero-delay
 * timer. Attaching subscribes, then either schedules a computation or queues a replay of the kept
 * value; a feed change goes through schedule to emitNow, which recomputes and then publishes or
 * reports the failure. The listener map ties these paths together: its flags decide whether a
 * queued replay is still due, and its emptying makes detach release the feed and the value. attach
 * and emitNow call shared_from_this, so a shared_ptr must already own the object.
 */
#include "core/docstore/watch/snapshot_watch.h"

#include "base/error.h"
#include "base/log.h"
#include "core/docstore/fs_context.h"
#include "core/docstore/backend/fs_backend.h"
#include "core/docstore/watch/snapshot_listener.h"

#include <QPointer>

namespace core {

SnapshotWatch::SnapshotWatch(
        std::shared_ptr<FsContext> context, QString key, QStringList sourcePath, Sharing sharing)
    : _context(std::move(context))
    , _key(std::move(key))
    , _sourcePath(std::move(sourcePath))
    , _sharing(sharing)
{
    _timer.setSingleShot(true);
    _timer.setInterval(0);
    connect(&_timer, &QTimer::timeout, this, &SnapshotWatch::emitNow);
}

SnapshotWatch::~SnapshotWatch()
{
    if (_sharing == Sharing::Shared && _context)
        _context->forgetWatch(_key, this);
}

std::shared_ptr<FsBackend> SnapshotWatch::requireBackend() const
{
    return requireFsBackend(_context.get());
}

void SnapshotWatch::subscribe()
{
    if (_feed)
        return;
    // The members are set only after both calls have returned, so a throw here leaves the watch
    // unsubscribed and a later attempt starts afresh.
    auto backend = requireBackend();
    auto feed = backend->changes(_sourcePath);
    if (feed)
        connect(feed.get(), &FsChangeFeed::changed, this, &SnapshotWatch::schedule);
    _feed = std::move(feed);
    _feedBackend = std::move(backend);
}

SnapshotListener SnapshotWatch::attach(
        std::unique_ptr<QObject> receiver, std::function<void()> replay)
{
    subscribe(); // throws before the listener counts, so a failed listen leaves no trace
    QObject *r = receiver.get();
    _listeners[r] = false;
    if (!hasValue()) {
        schedule();
    } else {
        std::weak_ptr<SnapshotWatch> weak = weak_from_this();
        // With r as context the replay is dropped when the receiver dies first, and the weak
        // pointer keeps a queued replay from prolonging the watch's life.
        QTimer::singleShot(0, r, [weak, r, replay = std::move(replay)] {
            auto self = weak.lock();
            if (!self)
                return;
            const auto it = self->_listeners.find(r);
            // An emission that reached the listener first is newer than this value.
            if (it == self->_listeners.end() || it->second || !self->hasValue())
                return;
            it->second = true;
            replay();
        });
    }
    return SnapshotListener(shared_from_this(), std::move(receiver));
}

void SnapshotWatch::connectError(QObject *receiver, QObject *context, OnError onError)
{
    if (!onError)
        return;
    const bool hasContext = context != nullptr;
    // A QPointer is null both for a context never given and for one since destroyed. hasContext
    // tells them apart, so only a destroyed context silences the callback.
    QPointer<QObject> guard(context);
    connect(this, &SnapshotWatch::snapshotFailed, receiver,
            [hasContext, guard, onError = std::move(onError)](std::exception_ptr e) {
                if (!hasContext || guard)
                    deliverSafely([&] { onError(e); });
            });
}

void SnapshotWatch::deliverSafely(const std::function<void()> &callback)
{
    // A listener's callback runs inside a signal emission, which an exception must not cross.
    try {
        callback();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("snapshot listener failed: ") + base::errorText(e));
    } catch (...) {
        base::logLine(QStringLiteral("snapshot listener failed"));
    }
}

void SnapshotWatch::detach(QObject *receiver)
{
    if (_listeners.erase(receiver) == 0 || !_listeners.empty())
        return;
    _timer.stop();
    // The feed goes before the backend it came from, the same order in which the destructor
    // releases the two members.
    _feed.reset();
    _feedBackend.reset();
    // Without a feed a kept value would go stale; dropping it makes the next attach schedule a
    // recomputation.
    dropValue();
    if (_sharing == Sharing::Shared && _context)
        _context->forgetWatch(_key, this);
}

void SnapshotWatch::schedule()
{
    if (!_timer.isActive())
        _timer.start();
}

void SnapshotWatch::emitNow()
{
    if (_listeners.empty())
        return;
    // A listener may drop its handle (and with it the last owner of this watch) from its
    // callback; stay alive until the emission is done.
    auto self = shared_from_this();
    try {
        recompute();
    } catch (...) {
        Q_EMIT snapshotFailed(std::current_exception());
        return;
    }
    // Marked before publishing, because a callback may detach and change the map. After a failure
    // the flags stay as they were, so a queued replay can still deliver the last value.
    for (auto &entry : _listeners)
        entry.second = true;
    publish();
}

} // namespace core

#include "moc_snapshot_watch.cpp"
