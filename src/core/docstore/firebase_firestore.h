#pragma once

// Entry point of the document facade: collections and batches, and the one process-wide
// backend slot that every reference, query and live snapshot uses. Start-up installs the
// backend once; tests install a MemoryFsBackend per test.
//
// The slot holds a shared_ptr because live snapshots keep the backend whose change feed
// they subscribed to alive: a feed must not outlive the backend that made it, even when
// useBackend replaces the slot. Also holds the lookup of shared live snapshots by key.
// UI thread only. Including this header brings the whole facade.

#include "core/docstore/query/aggregate_query.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/watch/document_watch.h"
#include "core/docstore/watch/query_watch.h"
#include "core/docstore/write_batch.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace core {

class FsBackend;
class SnapshotWatch;

class FirebaseFirestore
{
public:
    static FirebaseFirestore &instance();

    // Installs the backend (replacing any earlier one) and forgets the shared live
    // snapshots; those already handed out keep running until their listeners go.
    static void useBackend(std::shared_ptr<FsBackend> backend);
    static std::shared_ptr<FsBackend> backend();
    // The installed backend; StateError when none is.
    static std::shared_ptr<FsBackend> requireBackend();

    // A collection path needs an odd number of segments; empty segments are dropped, so
    // "/shops/" is "shops". ArgumentError otherwise.
    CollectionReference collection(const QString &path) const;
    WriteBatch batch() const { return WriteBatch(); }

    // Shared live snapshots by key: the one registered, or a new one from `make`.
    std::shared_ptr<SnapshotWatch> sharedWatch(
            const QString &key, const std::function<std::shared_ptr<SnapshotWatch>()> &make);
    // Drops the lookup entry of `key` when it still names `watch`.
    void forgetWatch(const QString &key, const SnapshotWatch *watch);

private:
    FirebaseFirestore() = default;

    struct Entry
    {
        std::weak_ptr<SnapshotWatch> watch;
        const SnapshotWatch *address = nullptr; // still comparable while the watch is destroyed
    };

    std::shared_ptr<FsBackend> _backend;
    QHash<QString, Entry> _watches;
};

// Path text split at "/", empty segments dropped.
QStringList splitFsPath(const QString &path);

} // namespace core
