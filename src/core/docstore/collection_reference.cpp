/*
 * Makes document references below a collection and adds new documents to it. A collection has an
 * odd number of segments and a document an even one, so the code checks the parity of a relative
 * path before joining it on.
 */
#include "core/docstore/collection_reference.h"

#include "core/docstore/argument_error.h"
#include "core/docstore/fs_context.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/backend/fs_backend.h"

namespace core {

namespace {

QCoro::Task<DocumentReference> addDocument(
        std::shared_ptr<FsContext> context, QStringList collection, base::Json data)
{
    // Checked before newId(), so rejected data uses up no id.
    if (!data.is_object())
        throw ArgumentError(QStringLiteral("data"), QString::fromStdString(data.dump()),
                QStringLiteral("document data must be a map"));
    auto backend = requireFsBackend(context.get());
    const QString id = backend->newId(collection, data);
    QStringList path = collection;
    path.append(id);
    backend->set(path, data, FsSetMode::Replace);
    co_return DocumentReference(std::move(context), std::move(path));
}

} // namespace

DocumentReference CollectionReference::doc() const
{
    // Needs a backend for the id, while doc(path) with a full path only builds an address.
    const QString id = requireFsBackend(context().get())->newId(segments(), std::nullopt);
    return DocumentReference(context(), segments() + QStringList{id});
}

DocumentReference CollectionReference::doc(const QString &path) const
{
    const QStringList relative = splitFsPath(path);
    if (relative.isEmpty())
        return doc();
    // Odd plus odd is even: "X/sub/Y" has 3 segments and below "shops" makes 4, a document.
    if (relative.size() % 2 == 0)
        throw ArgumentError(QStringLiteral("path"), path, QStringLiteral("ຕ້ອງຊີ້ຫາເອກະສານ"));
    return DocumentReference(context(), segments() + relative);
}

QCoro::Task<DocumentReference> CollectionReference::add(base::Json data) const
{
    return addDocument(context(), segments(), std::move(data));
}

std::optional<DocumentReference> CollectionReference::parent() const
{
    // A top-level collection has one segment, so nothing is left to name a document.
    if (segments().size() < 2)
        return std::nullopt;
    return DocumentReference(context(), segments().mid(0, segments().size() - 1));
}

} // namespace core
