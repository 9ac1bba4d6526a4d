#include "core/docstore/collection_reference.h"

#include "core/docstore/argument_error.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/backend/fs_backend.h"

namespace core {

namespace {

QCoro::Task<DocumentReference> addDocument(QStringList collection, base::Json data)
{
    if (!data.is_object())
        throw ArgumentError(QStringLiteral("data"), QString::fromStdString(data.dump()),
                QStringLiteral("document data must be a map"));
    auto backend = FirebaseFirestore::requireBackend();
    const QString id = backend->newId(collection, data);
    QStringList path = collection;
    path.append(id);
    backend->set(path, data, FsSetMode::Replace);
    co_return DocumentReference(std::move(path));
}

} // namespace

DocumentReference CollectionReference::doc() const
{
    const QString id = FirebaseFirestore::requireBackend()->newId(segments(), std::nullopt);
    return DocumentReference(segments() + QStringList{id});
}

DocumentReference CollectionReference::doc(const QString &path) const
{
    const QStringList relative = splitFsPath(path);
    if (relative.isEmpty())
        return doc();
    if (relative.size() % 2 == 0)
        throw ArgumentError(QStringLiteral("path"), path, QStringLiteral("ຕ້ອງຊີ້ຫາເອກະສານ"));
    return DocumentReference(segments() + relative);
}

QCoro::Task<DocumentReference> CollectionReference::add(base::Json data) const
{
    return addDocument(segments(), std::move(data));
}

std::optional<DocumentReference> CollectionReference::parent() const
{
    if (segments().size() < 2)
        return std::nullopt;
    return DocumentReference(segments().mid(0, segments().size() - 1));
}

} // namespace core
