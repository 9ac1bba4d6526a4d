/*
 * Collects writes for one store and hands them over in a single commit. queue takes the store from
 * the first reference unless one was given and rejects references from another, and commit passes
 * a copy of the queue to a coroutine that checks it before the backend gets it.
 */
#include "core/docstore/write_batch.h"

#include "core/docstore/argument_error.h"
#include "core/docstore/fs_context.h"
#include "core/docstore/state_error.h"

namespace core {

namespace {

QCoro::Task<> commitWrites(
        std::shared_ptr<FsContext> context, bool alreadyCommitted, std::vector<FsWrite> writes)
{
    // Thrown inside the coroutine, so this and the errors below surface when the task is awaited,
    // not from the call to commit.
    if (alreadyCommitted)
        throw StateError(QStringLiteral("batch ນີ້ commit ໄປແລ້ວ"));
    // Removals are exempt because remove queues them with a null value.
    for (const auto &w : writes)
        if (w.op != FsWrite::Op::Remove && !w.data.is_object())
            throw ArgumentError(QStringLiteral("data"), QString::fromStdString(w.data.dump()),
                    QStringLiteral("document data must be a map"));
    // An empty batch succeeds without needing a backend.
    if (writes.empty())
        co_return;
    requireFsBackend(context.get())->commit(writes);
}

} // namespace

void WriteBatch::queue(FsWrite::Op op, const DocumentReference &reference, base::Json data)
{
    if (!_context)
        _context = reference.context();
    else if (reference.context() && reference.context() != _context)
        throw ArgumentError(QStringLiteral("reference"), reference.path(),
                QStringLiteral("ເອກະສານນີ້ມາຈາກບ່ອນເກັບອື່ນ"));
    _pending.push_back(FsWrite{op, reference.segments(), std::move(data)});
}

void WriteBatch::set(const DocumentReference &reference, base::Json data)
{
    queue(FsWrite::Op::Set, reference, std::move(data));
}

void WriteBatch::update(const DocumentReference &reference, base::Json data)
{
    queue(FsWrite::Op::Update, reference, std::move(data));
}

void WriteBatch::remove(const DocumentReference &reference)
{
    queue(FsWrite::Op::Remove, reference, base::Json());
}

QCoro::Task<> WriteBatch::commit()
{
    const bool already = _committed;
    // Set before the writes run, so a failed attempt also uses up the batch and a retry gets the
    // StateError.
    _committed = true;
    return commitWrites(_context, already, already ? std::vector<FsWrite>() : _pending);
}

} // namespace core
