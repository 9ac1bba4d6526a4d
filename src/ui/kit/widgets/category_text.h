#pragma once

// How a screen names a product category to a person: by its label, as the sale grid's tabs and
// the stock room's chips show it; a value no category of the list has shows as stored. Pure.

#include "core/catalogue/category_def.h"

#include <QList>
#include <QString>

namespace ui {

inline QString categoryText(const QList<core::CategoryDef> &categories, const QString &value)
{
    for (const core::CategoryDef &c : categories)
        if (c.value() == value)
            return c.label();
    return value;
}

} // namespace ui
