#pragma once

// The kinds of shop that onboarding offers, in the order of its grid, each with the product
// categories it seeds the shop configuration with. Kinds are their Lao labels: the label is
// also what the menu's default features are derived from.

#include "core/catalogue/category_def.h"

#include <QList>
#include <QString>

#include <optional>

namespace core {

struct ShopTypePreset
{
    QString label;
    QList<CategoryDef> categories;
};

// The 17 presets in display order.
const QList<ShopTypePreset> &shopTypePresets();

// The categories of a label, or nullopt when it is not one of the presets.
std::optional<QList<CategoryDef>> categoriesOfShopType(const QString &label);

} // namespace core
