#pragma once

// The rules of the brand catalogue: which products it lists, how it opens grouped, its filter
// chips, the groups shown (and exported) for a chip and a search, and the export's file name.
// Pure functions over the lists the counter hands over; any thread.

#include "core/catalogue/categories/category_choice.h"
#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"

#include <QList>
#include <QString>

namespace core {

enum class CatalogGrouping { Category, Brand };

struct CatalogSection
{
    QString name;
    QList<Product> products; // by lower-cased name
};

// The products without ingredients, in the given order.
QList<Product> catalogItems(const QList<Product> &products);
bool catalogHasDeviceTypes(const QList<Product> &items);
bool catalogHasBrands(const QList<Product> &items);
// By brand when at least half of the items carry one; by category otherwise (and when empty).
CatalogGrouping defaultCatalogGrouping(const QList<Product> &items);
// "all" first; the device types when any item has one, else the shop's categories in use.
QList<CategoryChoice> catalogChips(const QList<Product> &items, const QList<CategoryDef> &categories);
// The label of the item's category, or "ອື່ນໆ".
QString catalogCategoryOf(const Product &product, const QList<CategoryDef> &categories);
// The sections for `chip` and `search` ("ອື່ນໆ" last; by category in the list's order, by
// brand by lower-cased name), their products by lower-cased name.
QList<CatalogSection> catalogSections(const QList<Product> &items, const QList<CategoryDef> &categories,
        CatalogGrouping grouping, const QString &chip, const QString &search);
// "Catalog_" + the name with every character but ASCII letters, digits and "_" as "_" + ".pdf".
QString catalogFileName(const QString &shopName);

} // namespace core
