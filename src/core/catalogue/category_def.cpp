/*
 * Converts a category between its stored JSON object and the value class, and derives the kind the
 * sale flow works with. Reading fills a missing value or label from the other one, so a category
 * written back carries both even when one was stored.
 */
#include "core/catalogue/category_def.h"

#include "core/catalogue/categories/category_kind.h"
#include "core/common/field_reader.h"

namespace core {

CategoryDef::CategoryDef(
        QString value, QString label, QString icon, QString kind, TextMap sizeNames)
    : _value(std::move(value))
    , _label(std::move(label))
    , _icon(std::move(icon))
    , _kind(std::move(kind))
    , _sizeNames(std::move(sizeNames))
{ }

CategoryDef CategoryDef::fromJson(const base::Json &map)
{
    const FieldReader r(map);
    const std::optional<QString> value = r.optText("value");
    const std::optional<QString> label = r.optText("label");
    CategoryDef c;
    // With just the label "Tea" stored, value and label both become "Tea". With neither, both stay
    // empty and the entry is unusable as a key.
    c._value = value.value_or(label.value_or(QString()));
    c._label = label.value_or(value.value_or(QString()));
    c._icon = r.text("icon", QStringLiteral("box"));
    c._kind = r.text("kind");
    if (const base::Json *names = r.find("sizeNames"))
        c._sizeNames = parseSizeNames(*names);
    return c;
}

base::Json CategoryDef::toJson() const
{
    base::Json out = base::Json::object();
    out["value"] = base::toStd(_value);
    out["label"] = base::toStd(_label);
    out["icon"] = base::toStd(_icon);
    if (!_kind.isEmpty())
        out["kind"] = base::toStd(_kind);
    if (!_sizeNames.isEmpty()) {
        base::Json names = base::Json::object();
        for (const auto &[code, name] : _sizeNames)
            names[base::toStd(code)] = base::toStd(name);
        out["sizeNames"] = std::move(names);
    }
    return out;
}

QString CategoryDef::effectiveKind() const
{
    // The label goes before the value here, the reverse of the constructor's order; both are
    // QString, so a swap would still compile.
    return inferCategoryKind(_label, _value, _kind, _icon);
}

} // namespace core
