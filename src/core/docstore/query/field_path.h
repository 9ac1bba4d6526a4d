#pragma once

// A field path that is not a field name. Only the document-id path exists: reading it from a
// snapshot gives the document's id, which documents do not otherwise hold. Value type.

#include <QString>

namespace core {

class FieldPath
{
public:
    static FieldPath documentId() { return FieldPath(QStringLiteral("__name__")); }
    const QString &text() const { return _text; }
    bool isDocumentId() const { return _text == QLatin1String("__name__"); }

private:
    explicit FieldPath(QString text)
        : _text(std::move(text))
    { }
    QString _text;
};

} // namespace core
