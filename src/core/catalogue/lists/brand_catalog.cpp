/*
 * Narrows products to catalogue items and turns them into named, sorted sections for a chip and a
 * search text. catalogItems drops the ingredients; the other functions do no such filtering and
 * work on whatever list they get. Both catalogChips and catalogSections ask catalogHasDeviceTypes
 * what a chip stands for, a device type or a category, so they need the same item list, or a chip
 * would be compared with the wrong field. Nothing is kept between calls.
 */
#include "core/catalogue/lists/brand_catalog.h"

#include <algorithm>

namespace core {

namespace {

const QString kCatalogOther = QStringLiteral("ອື່ນໆ");

// Expects `needle` trimmed and lower-cased already, since just the product's side is lowered here.
// Both the chip and the search must match.
bool catalogPasses(const Product &p, bool deviceTypes, const QString &chip, const QString &needle)
{
    if (chip != u"all" && (deviceTypes ? p.deviceType : p.category) != chip)
        return false;
    if (needle.isEmpty())
        return true;
    // Joining with spaces lets one search run across fields: name "Cable" with brand "Nova" is
    // found by "cable nova". Of the specs, the values are searched and the keys are not.
    QStringList parts{p.name, p.brand, p.barcode};
    for (const auto &entry : p.specs)
        parts << entry.second;
    return parts.join(u' ').toLower().contains(needle);
}

} // namespace

QList<Product> catalogItems(const QList<Product> &products)
{
    QList<Product> out;
    for (const Product &p : products)
        if (!p.isIngredient)
            out.append(p);
    return out;
}

bool catalogHasDeviceTypes(const QList<Product> &items)
{
    return std::any_of(items.cbegin(), items.cend(), [](const Product &p) { return !p.deviceType.isEmpty(); });
}

// A brand of spaces counts as none, in line with the default grouping and the section names.
bool catalogHasBrands(const QList<Product> &items)
{
    return std::any_of(items.cbegin(), items.cend(), [](const Product &p) { return !p.brand.trimmed().isEmpty(); });
}

CatalogGrouping defaultCatalogGrouping(const QList<Product> &items)
{
    if (items.isEmpty())
        return CatalogGrouping::Category;
    const auto branded = std::count_if(
            items.cbegin(), items.cend(), [](const Product &p) { return !p.brand.trimmed().isEmpty(); });
    // Doubling the count avoids a rounded half: 2 branded of 4 gives 4 >= 4, so brand; 2 of 5
    // gives 4 >= 5, so category.
    return branded * 2 >= items.size() ? CatalogGrouping::Brand : CatalogGrouping::Category;
}

QList<CategoryChoice> catalogChips(const QList<Product> &items, const QList<CategoryDef> &categories)
{
    QList<CategoryChoice> out{{QStringLiteral("all"), QStringLiteral("ທັງໝົດ")}};
    if (catalogHasDeviceTypes(items)) {
        // One item with a device type switches the whole row, and all five types are offered even
        // if some match nothing, unlike the categories below.
        out += QList<CategoryChoice>{{QStringLiteral("computer"), QStringLiteral("💻 ຄອມ")},
                {QStringLiteral("phone"), QStringLiteral("📱 ໂທລະສັບ")},
                {QStringLiteral("tablet"), QStringLiteral("📲 ແທັບເລັດ")},
                {QStringLiteral("printer"), QStringLiteral("🖨️ printer")},
                {QStringLiteral("accessory"), QStringLiteral("🎧 ອຸປະກອນເສີມ")}};
        return out;
    }
    for (const CategoryDef &c : categories)
        if (std::any_of(items.cbegin(), items.cend(), [&](const Product &p) { return p.category == c.value(); }))
            out.append({c.value(), c.label()});
    return out;
}

QString catalogCategoryOf(const Product &product, const QList<CategoryDef> &categories)
{
    for (const CategoryDef &c : categories)
        if (c.value() == product.category)
            return c.label();
    return kCatalogOther;
}

QList<CatalogSection> catalogSections(const QList<Product> &items, const QList<CategoryDef> &categories,
        CatalogGrouping grouping, const QString &chip, const QString &search)
{
    // Taken from the full list, before filtering, so the field a chip is compared with does not
    // depend on the chip or the search.
    const bool deviceTypes = catalogHasDeviceTypes(items);
    const QString needle = search.trimmed().toLower();
    QList<CatalogSection> out;
    for (const Product &p : items) {
        if (!catalogPasses(p, deviceTypes, chip, needle))
            continue;
        QString name = grouping == CatalogGrouping::Brand ? p.brand.trimmed() : catalogCategoryOf(p, categories);
        if (name.isEmpty())
            name = kCatalogOther;
        // Names are compared exactly, so brands "Nova" and "nova" form two sections that tie in
        // the sort below and keep their order of first appearance.
        auto it = std::find_if(out.begin(), out.end(), [&](const CatalogSection &s) { return s.name == name; });
        if (it == out.end())
            out.append({name, {p}});
        else
            it->products.append(p);
    }
    // A section knows its label but not its category value, so the place is looked up by label; an
    // unmatched one ranks after the whole list.
    const auto rank = [&](const CatalogSection &s) -> qsizetype {
        for (qsizetype i = 0; i < categories.size(); ++i)
            if (categories[i].label() == s.name)
                return i;
        return categories.size();
    };
    std::stable_sort(out.begin(), out.end(), [&](const CatalogSection &a, const CatalogSection &b) {
        const bool aOther = a.name == kCatalogOther, bOther = b.name == kCatalogOther;
        // True just when `b` is the catch-all section, which puts `a` first; two equal flags fall
        // through to the normal order.
        if (aOther != bOther)
            return bOther;
        if (grouping == CatalogGrouping::Brand)
            return a.name.toLower() < b.name.toLower();
        return rank(a) < rank(b);
    });
    for (CatalogSection &s : out)
        std::stable_sort(s.products.begin(), s.products.end(),
                [](const Product &a, const Product &b) { return a.name.toLower() < b.name.toLower(); });
    return out;
}

QString catalogFileName(const QString &shopName)
{
    QString safe;
    // The ASCII bound is needed because isLetterOrNumber also accepts Lao letters. "Café 1"
    // becomes "Caf__1", and an empty name gives "Catalog_.pdf".
    for (const QChar c : shopName)
        safe += (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_')) ? c : QChar(u'_');
    return QStringLiteral("Catalog_") + safe + QStringLiteral(".pdf");
}

} // namespace core
