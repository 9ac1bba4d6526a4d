#pragma once

// The technical details of a device product in display order: the names that belong to
// its device type first, in that type's order, then the shop's own names. Older devices
// stored some names in an older spelling; they are read under the current one.

#include <QList>
#include <QPair>
#include <QString>

namespace core {

struct Product;

// The current spelling of a detail name; other names unchanged.
QString normalizeSpecKey(const QString &name);

// (name, value) pairs with trimmed, non-empty values.
QList<QPair<QString, QString>> orderedSpecs(const Product &product);

} // namespace core
