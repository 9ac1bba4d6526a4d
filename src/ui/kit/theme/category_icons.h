#pragma once

// The icon of a product category, from the icon key stored with the category ("noodle",
// "coffee"). Keys match exactly and case-sensitively; any other key gives "inventory_2".

#include <QColor>
#include <QIcon>
#include <QString>

namespace ui {

// The Material icon name for a category icon key.
QString iconNameForCategory(const QString &key);

QIcon iconForCategory(const QString &key, const QColor &color);

} // namespace ui
