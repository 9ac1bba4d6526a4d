#pragma once

// Writes queued and then committed together. A commit hands every write to the backend in
// one call, which applies all of them or none: a batch that fails half-way would leave, say,
// a sale saved without its stock movement. A batch commits once, to the backend of the facade
// it was made from; a batch made on its own takes the facade of its first write. Move-only;
// UI thread.

#include "base/json.h"
#include "core/docstore/document_reference.h"
#include "core/docstore/backend/fs_backend.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace core {

class WriteBatch
{
public:
    WriteBatch() = default;
    explicit WriteBatch(std::shared_ptr<FsContext> context)
        : _context(std::move(context))
    { }
    WriteBatch(WriteBatch &&) = default;
    WriteBatch &operator=(WriteBatch &&) = default;
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

    // Each queues one write; nothing is written before commit. A set replaces the document.
    // A reference of another facade than the batch's is refused (ArgumentError): its write
    // would land in the wrong store.
    void set(const DocumentReference &reference, base::Json data);
    void update(const DocumentReference &reference, base::Json data);
    void remove(const DocumentReference &reference);

    // Fails with StateError "batch ນີ້ commit ໄປແລ້ວ" when already committed; a failing
    // write fails the commit and leaves nothing of the batch written.
    QCoro::Task<> commit();
    bool isCommitted() const { return _committed; }
    int pendingCount() const { return int(_pending.size()); }

private:
    void queue(FsWrite::Op op, const DocumentReference &reference, base::Json data);

    std::shared_ptr<FsContext> _context;
    std::vector<FsWrite> _pending;
    bool _committed = false;
};

} // namespace core
