#pragma once

// One document as read at one moment: its reference and its data, or no data when the
// document does not exist. The data is shared between copies (snapshots are handed to many
// listeners and never change). Value type; UI thread.

#include "base/json.h"
#include "core/docstore/document_reference.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace core {

class FieldPath;

class DocumentSnapshot
{
public:
    DocumentSnapshot() = default;
    DocumentSnapshot(DocumentReference reference, std::optional<base::Json> data);

    // A snapshot of stored data made without reading the backend, for record readers that
    // take snapshots.
    static DocumentSnapshot local(const QStringList &documentPath, base::Json data);

    QString id() const { return _reference.id(); }
    const DocumentReference &reference() const { return _reference; }
    bool exists() const { return _data != nullptr; }
    // The document's map; null when it does not exist.
    const base::Json &data() const;

    // The value at a field path (dotted paths walk nested maps); a field held with the value
    // null gives null. Throws StateError for a missing document or a field it does not hold.
    base::Json get(const QString &field) const;
    // The document-id path gives the id.
    base::Json get(const FieldPath &field) const;
    base::Json operator[](const QString &field) const { return get(field); }

private:
    DocumentReference _reference;
    std::shared_ptr<const base::Json> _data;
};

// A document of a query result; its data is always present.
using QueryDocumentSnapshot = DocumentSnapshot;

} // namespace core
