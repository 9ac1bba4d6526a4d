#pragma once

// The address of one document ("shops/A/orders/X"): an even number of path segments, and the
// context of the facade it was made from, whose backend its reads and writes go to. A bare
// address (made from segments alone, as a local snapshot's) reads and writes nothing
// (StateError). Value type; UI thread.

#include "base/json.h"
#include "core/docstore/set_options.h"

#include <QCoro/QCoroTask>

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace core {

class CollectionReference;
class DocumentSnapshot;
class DocumentWatch;
class FsContext;

class DocumentReference
{
public:
    DocumentReference() = default;
    explicit DocumentReference(QStringList segments)
        : _segments(std::move(segments))
    { }
    DocumentReference(std::shared_ptr<FsContext> context, QStringList segments)
        : _context(std::move(context))
        , _segments(std::move(segments))
    { }

    QString id() const { return _segments.isEmpty() ? QString() : _segments.constLast(); }
    QString path() const { return _segments.join(QLatin1Char('/')); }
    const QStringList &segments() const { return _segments; }
    // The segments of the collection that holds this document.
    QStringList parentSegments() const { return _segments.mid(0, _segments.size() - 1); }

    // A sub-collection; the relative path needs an odd number of segments (ArgumentError).
    CollectionReference collection(const QString &path) const;

    // A missing document gives a snapshot whose exists() is false.
    QCoro::Task<DocumentSnapshot> get() const;
    // Without options (or without merge) the document is replaced.
    QCoro::Task<> set(base::Json data, std::optional<SetOptions> options = std::nullopt) const;
    // Dotted keys address nested fields; fails with "[local/not-found] ..." for a missing
    // document.
    QCoro::Task<> update(base::Json data) const;
    // Removing a missing document is no error.
    QCoro::Task<> remove() const;

    // The live snapshot of this document, shared by every equal reference.
    std::shared_ptr<DocumentWatch> snapshots() const;
    QString watchKey() const;
    // The facade's context this reference was made from; none for a bare address.
    const std::shared_ptr<FsContext> &context() const { return _context; }

    bool operator==(const DocumentReference &other) const { return path() == other.path(); }

private:
    std::shared_ptr<FsContext> _context;
    QStringList _segments;
};

inline size_t qHash(const DocumentReference &ref, size_t seed = 0)
{
    return qHash(ref.path(), seed);
}

} // namespace core
