#pragma once

// A product category of the shop configuration (the list under `categories` of config/main):
// the key products carry in `category`, its display label, its icon key and, optionally, an
// explicit kind and its own names for the sizes S, M and L. Immutable value; any thread.

#include "base/json.h"
#include "core/common/ordered_map.h"

#include <QString>

namespace core {

class CategoryDef
{
public:
    CategoryDef() = default;
    CategoryDef(
            QString value, QString label, QString icon, QString kind = {}, TextMap sizeNames = {});

    // A missing value takes the label and a missing label the value; a missing icon is "box".
    // Throws base::DecodeError for a field of the wrong kind.
    static CategoryDef fromJson(const base::Json &map);
    // value, label, icon, then kind and sizeNames only when not empty.
    base::Json toJson() const;

    const QString &value() const { return _value; }
    const QString &label() const { return _label; }
    const QString &icon() const { return _icon; }
    const QString &kind() const { return _kind; }
    const TextMap &sizeNames() const { return _sizeNames; }

    // The kind the sale flow uses: the explicit kind when it is one a category may take, else
    // what the value, icon and label suggest.
    QString effectiveKind() const;

    friend bool operator==(const CategoryDef &a, const CategoryDef &b)
    {
        return a._value == b._value && a._label == b._label && a._icon == b._icon
                && a._kind == b._kind && a._sizeNames == b._sizeNames;
    }

private:
    QString _value;
    QString _label;
    QString _icon = QStringLiteral("box");
    QString _kind;
    TextMap _sizeNames;
};

} // namespace core
