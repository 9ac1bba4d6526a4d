#pragma once

// Entry point of the document facade: collections and batches over one backend. The program
// makes one facade and hands it down; start-up installs its backend once, tests make their own
// facade over a MemoryFsBackend. Every reference, query, batch and live snapshot made from it
// carries its context (fs_context.h): the backend slot and the lookup of shared live snapshots.
//
// Live snapshots keep the backend whose change feed they subscribed to alive: a feed must not
// outlive the backend that made it, even when useBackend replaces it or the facade goes.
// UI thread only. Including this header brings the whole facade.

#include "core/docstore/query/aggregate_query.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/watch/document_watch.h"
#include "core/docstore/watch/query_watch.h"
#include "core/docstore/fs_context.h"
#include "core/docstore/write_batch.h"

#include <QString>

#include <memory>

namespace core {

class FsBackend;

class FirebaseFirestore
{
public:
    FirebaseFirestore();
    explicit FirebaseFirestore(std::shared_ptr<FsBackend> backend);
    // What was made from it and is still around finds no backend from here on.
    ~FirebaseFirestore();
    FirebaseFirestore(const FirebaseFirestore &) = delete;
    FirebaseFirestore &operator=(const FirebaseFirestore &) = delete;

    // Installs the backend (replacing any earlier one) and forgets the shared live
    // snapshots; those already handed out keep running until their listeners go.
    void useBackend(std::shared_ptr<FsBackend> backend);
    std::shared_ptr<FsBackend> backend() const;
    // The installed backend; StateError when none is.
    std::shared_ptr<FsBackend> requireBackend() const;

    // A collection path needs an odd number of segments; empty segments are dropped, so
    // "/shops/" is "shops". ArgumentError otherwise.
    CollectionReference collection(const QString &path) const;
    WriteBatch batch() const { return WriteBatch(_context); }

    const std::shared_ptr<FsContext> &context() const { return _context; }

private:
    std::shared_ptr<FsContext> _context;
};

// Path text split at "/", empty segments dropped.
QStringList splitFsPath(const QString &path);

} // namespace core
