#pragma once

// The address of one collection ("shops/A/orders"): an odd number of path segments, and the
// query of all its documents, over the facade it was made from. Value type; UI thread.

#include "base/json.h"
#include "core/docstore/document_reference.h"
#include "core/docstore/query/query.h"

#include <QCoro/QCoroTask>

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

class CollectionReference : public Query
{
public:
    CollectionReference(std::shared_ptr<FsContext> context, QStringList segments)
        : Query(std::move(context), std::move(segments))
    { }

    // A new document with an id from the backend (StateError without one).
    DocumentReference doc() const;
    // A document by relative path; the path needs an odd number of segments ("X", or
    // "X/sub/Y"), else ArgumentError. An empty path takes a new id like doc().
    DocumentReference doc(const QString &path) const;
    // Writes a new document (id from the backend, which may take it from the data) and
    // gives its reference.
    QCoro::Task<DocumentReference> add(base::Json data) const;
    // The document holding this collection; none for a top-level collection.
    std::optional<DocumentReference> parent() const;

    bool operator==(const CollectionReference &other) const { return path() == other.path(); }
};

inline size_t qHash(const CollectionReference &ref, size_t seed = 0)
{
    return qHash(ref.path(), seed);
}

} // namespace core
