/*
 * Reads and writes one document through the backend its context holds at the time of the call. The
 * members hand copies of the context and segments to the coroutines below. A QCoro task starts at
 * once and these bodies never suspend, so the backend call is over when the member returns, and a
 * failure reaches the caller when the task is awaited.
 */
#include "core/docstore/document_reference.h"

#include "core/docstore/argument_error.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/document_snapshot.h"
#include "core/docstore/watch/document_watch.h"
#include "core/docstore/fs_context.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/backend/fs_backend.h"

namespace core {

namespace {

// The coroutines take their arguments by value: the reference they came from may be a
// temporary that is gone when the caller resumes.

void requireMap(const base::Json &data)
{
    // Runs before the backend is looked up, so bad data is reported even on a bare address.
    if (!data.is_object())
        throw ArgumentError(QStringLiteral("data"), QString::fromStdString(data.dump()),
                QStringLiteral("document data must be a map"));
}

QCoro::Task<DocumentSnapshot> readDocument(std::shared_ptr<FsContext> context, QStringList path)
{
    auto backend = requireFsBackend(context.get());
    std::optional<FsDoc> doc = backend->get(path);
    // No document becomes a snapshot without data, not an error.
    co_return DocumentSnapshot(DocumentReference(std::move(context), std::move(path)),
            doc ? std::optional<base::Json>(std::move(doc->data)) : std::nullopt);
}

QCoro::Task<> setDocument(
        std::shared_ptr<FsContext> context, QStringList path, base::Json data, FsSetMode mode)
{
    requireMap(data);
    requireFsBackend(context.get())->set(path, data, mode);
    co_return;
}

QCoro::Task<> updateDocument(std::shared_ptr<FsContext> context, QStringList path, base::Json data)
{
    requireMap(data);
    requireFsBackend(context.get())->update(path, data);
    co_return;
}

QCoro::Task<> removeDocument(std::shared_ptr<FsContext> context, QStringList path)
{
    requireFsBackend(context.get())->remove(path);
    co_return;
}

} // namespace

CollectionReference DocumentReference::collection(const QString &path) const
{
    const QStringList relative = splitFsPath(path);
    // An empty path has 0 segments and is refused here too. "orders" has 1, which below "shops/A"
    // makes 3, a collection.
    if (relative.size() % 2 == 0)
        throw ArgumentError(QStringLiteral("path"), path, QStringLiteral("ຕ້ອງຊີ້ຫາ collection"));
    return CollectionReference(_context, _segments + relative);
}

QCoro::Task<DocumentSnapshot> DocumentReference::get() const
{
    return readDocument(_context, _segments);
}

QCoro::Task<> DocumentReference::set(base::Json data, std::optional<SetOptions> options) const
{
    // Options given with merge off still replace the document.
    return setDocument(_context, _segments, std::move(data),
            options && options->merge ? FsSetMode::Merge : FsSetMode::Replace);
}

QCoro::Task<> DocumentReference::update(base::Json data) const
{
    return updateDocument(_context, _segments, std::move(data));
}

QCoro::Task<> DocumentReference::remove() const
{
    return removeDocument(_context, _segments);
}

std::shared_ptr<DocumentWatch> DocumentReference::snapshots() const
{
    if (!_context)
        throw noFsBackend(); // a bare address has no facade to share a snapshot in
    const QString key = watchKey();
    const DocumentReference self = *this;
    // The lambda holds references to two locals, so it may only run during this call and must not
    // be kept.
    auto watch = _context->sharedWatch(
            key, [&key, &self] { return std::make_shared<DocumentWatch>(key, self); });
    // The cast is unchecked. It relies on a key of this form standing for nothing but a
    // DocumentWatch.
    return std::static_pointer_cast<DocumentWatch>(watch);
}

QString DocumentReference::watchKey() const
{
    // The prefix marks the kind of watch, as in "d<Map>:shops/A". Equal paths give equal keys,
    // which is how equal references come to share one watch.
    return QStringLiteral("d<Map>:") + path();
}

} // namespace core
