#pragma once

// The technical details of a device product in display order: the names that belong to
// its device type first, in that type's order, then the shop's own names. Older devices
// stored some names in an older spelling; they are read under the current one.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace core {

struct Product;

// The detail names of a device type in display order, as the device form shows them and
// orderedSpecs sorts by; empty for a type without names of its own.
QStringList specLabelsOf(const QString &deviceType);

// The current spelling of a detail name; other names unchanged.
QString normalizeSpecKey(const QString &name);

// (name, value) pairs with trimmed, non-empty values.
QList<QPair<QString, QString>> orderedSpecs(const Product &product);

} // namespace core
