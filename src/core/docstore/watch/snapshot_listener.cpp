/*
 * Ties one listener's lifetime to a share in its watch; destruction and move assignment both go
 * through cancel(), which does nothing more when called again.
 */
#include "core/docstore/watch/snapshot_listener.h"

#include "core/docstore/watch/snapshot_watch.h"

namespace core {

SnapshotListener::SnapshotListener(
        std::shared_ptr<SnapshotWatch> watch, std::unique_ptr<QObject> receiver)
    : _watch(std::move(watch))
    , _receiver(std::move(receiver))
{ }

SnapshotListener::SnapshotListener(SnapshotListener &&other) noexcept
    : _watch(std::move(other._watch))
    , _receiver(std::move(other._receiver))
{ }

SnapshotListener &SnapshotListener::operator=(SnapshotListener &&other) noexcept
{
    if (this != &other) {
        cancel();
        _watch = std::move(other._watch);
        _receiver = std::move(other._receiver);
    }
    return *this;
}

SnapshotListener::~SnapshotListener()
{
    cancel();
}

void SnapshotListener::cancel()
{
    // Emptying the member first makes a nested cancel() find no watch, and the local share keeps
    // the watch alive until the receiver is gone.
    auto watch = std::move(_watch);
    _watch.reset();
    if (watch)
        watch->detach(_receiver.get());
    // Deleting the receiver disconnects this listener's callbacks and drops a pending replay.
    _receiver.reset();
}

} // namespace core
