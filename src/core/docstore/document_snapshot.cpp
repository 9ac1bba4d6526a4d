/*
 * Wraps one read document and looks up its fields. The data sits behind a shared pointer to a
 * const value, so copies are cheap, and an empty pointer is what marks a missing document.
 */
#include "core/docstore/document_snapshot.h"

#include "core/docstore/query/field_path.h"
#include "core/docstore/backend/fs_values.h"
#include "core/docstore/state_error.h"

namespace core {

DocumentSnapshot::DocumentSnapshot(DocumentReference reference, std::optional<base::Json> data)
    : _reference(std::move(reference))
{
    if (data)
        _data = std::make_shared<const base::Json>(std::move(*data));
}

DocumentSnapshot DocumentSnapshot::local(const QStringList &documentPath, base::Json data)
{
    return DocumentSnapshot(DocumentReference(documentPath), std::move(data));
}

const base::Json &DocumentSnapshot::data() const
{
    // The function returns a reference, so the null for a missing document has to outlive the
    // call.
    static const base::Json none;
    return _data ? *_data : none;
}

base::Json DocumentSnapshot::get(const QString &field) const
{
    const QString quoted = QLatin1Char('"') + field + QLatin1Char('"');
    if (!_data)
        throw StateError(QStringLiteral("ບໍ່ມີເອກະສານ ") + id() + QStringLiteral(" — ອ່ານຊ່ອງ ") + quoted
                + QStringLiteral(" ບໍ່ໄດ້"));
    // A null pointer means the path was not found. A field stored as null is found and returned.
    const base::Json *v = findPath(*_data, field.toStdString());
    if (!v)
        throw StateError(QStringLiteral("ຊ່ອງ ") + quoted + QStringLiteral(" ບໍ່ມີໃນເອກະສານ ") + id());
    return *v;
}

base::Json DocumentSnapshot::get(const FieldPath &field) const
{
    // Answered from the reference, so it works even when the document does not exist.
    if (field.isDocumentId())
        return base::jsonText(id());
    return get(field.text());
}

} // namespace core
