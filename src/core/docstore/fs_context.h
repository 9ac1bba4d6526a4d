#pragma once

// What the references, queries, batches and live snapshots made from one facade share with it:
// its backend slot and its lookup of shared live snapshots by key. The facade owns it jointly
// with everything made from it, so a reference or a live snapshot that outlives its facade
// finds an empty slot (StateError on use) rather than a facade that is gone. UI thread only.

#include "core/docstore/state_error.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace core {

class FsBackend;
class SnapshotWatch;

class FsContext
{
public:
    std::shared_ptr<FsBackend> backend() const { return _backend; }
    // Installs the backend (replacing any earlier one) and forgets the shared live
    // snapshots; those already handed out keep running until their listeners go.
    void useBackend(std::shared_ptr<FsBackend> backend);

    // Shared live snapshots by key: the one registered, or a new one from `make`.
    std::shared_ptr<SnapshotWatch> sharedWatch(
            const QString &key, const std::function<std::shared_ptr<SnapshotWatch>()> &make);
    // Drops the lookup entry of `key` when it still names `watch`.
    void forgetWatch(const QString &key, const SnapshotWatch *watch);

private:
    struct Entry
    {
        std::weak_ptr<SnapshotWatch> watch;
        const SnapshotWatch *address = nullptr; // still comparable while the watch is destroyed
    };

    std::shared_ptr<FsBackend> _backend;
    QHash<QString, Entry> _watches;
};

// The error of a read or write that finds no backend.
StateError noFsBackend();
// The backend of `context`; noFsBackend() when there is no context (a bare address) or no
// backend is installed in it.
std::shared_ptr<FsBackend> requireFsBackend(const FsContext *context);

} // namespace core
