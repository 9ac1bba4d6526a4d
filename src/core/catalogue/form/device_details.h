#pragma once

// The device part of the product dialogs: the device types a device product may have, the
// type a category proposes, and the brands offered as chips. The detail names of each type
// live with orderedSpecs (product_specs.h). Stateless; any thread.

#include "core/catalogue/category_def.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

struct DeviceTypeOption
{
    QString code;
    QString label;
};

// "phone", "computer", "tablet", "printer", "accessory", "other", in drop-down order.
const QList<DeviceTypeOption> &deviceTypeOptions();

// The device type a new product of `category` starts with, by its stored value (exactly):
// "laptop"/"computer", "tablet", "it_acc" (accessory), "it_part" (other), else "phone".
QString deviceTypeForCategory(const CategoryDef &category);

// The brand chips of the device form, in order.
const QStringList &brandSuggestions();

} // namespace core
