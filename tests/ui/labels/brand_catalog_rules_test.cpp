// The brand catalogue's rules: the grouping it opens with, its chips, its sections for a chip
// and a search, and the export's file name.

#include "core/catalogue/lists/brand_catalog.h"
#include "support/money_values.h"
#include "core/render/catalog_pages.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The id is the name in lower case, so names within one list must differ by more than case.
core::Product catalogProduct(const QString &name, const QString &category, const QString &brand = {},
        const QString &deviceType = {})
{
    core::Product p(name.toLower(), name, testmoney::kip(1000), category, QString());
    p.brand = brand;
    p.deviceType = deviceType;
    return p;
}

QStringList catalogNames(const QList<core::CatalogSection> &sections)
{
    QStringList out;
    for (const auto &s : sections)
        out << s.name;
    return out;
}

// The labels matter here: Misc carries the same text as the section for products without a known
// category, so the two can be seen to merge. Snack and Toys have no products in these tests.
const QList<core::CategoryDef> kCatalogCats = {{u"Drink"_s, u"ເຄື່ອງດື່ມ"_s, u"local_cafe"_s},
        {u"Food"_s, u"ອາຫານ"_s, u"restaurant"_s}, {u"Snack"_s, u"ເຂົ້າໜົມ"_s, u"cookie"_s},
        {u"Misc"_s, u"ອື່ນໆ"_s, u"box"_s}, {u"Toys"_s, u"ຂອງຫຼິ້ນ"_s, u"toys"_s}};

} // namespace

TEST(BrandCatalog, DefaultGroupingByHowManyCarryABrand)
{
    // The limit is half: 5 branded out of 10 open by brand, 4 out of 10 by category.
    for (const auto &[branded, expected] :
            {std::pair{5, core::CatalogGrouping::Brand}, std::pair{4, core::CatalogGrouping::Category}}) {
        QList<core::Product> items;
        // The others get a brand of one space, which must count as no brand.
        for (int i = 0; i < 10; ++i)
            items << catalogProduct(u"P"_s + QString::number(i), u"Food"_s, i < branded ? u"B"_s : u" "_s);
        EXPECT_EQ(core::defaultCatalogGrouping(items), expected) << branded;
    }
    // With no products there is no share to work out, and the grouping falls back to category.
    EXPECT_EQ(core::defaultCatalogGrouping({}), core::CatalogGrouping::Category);
    EXPECT_FALSE(core::catalogHasBrands({catalogProduct(u"A"_s, u"Food"_s, u"  "_s)}));
}

TEST(BrandCatalog, ChipsSectionsAndSearch)
{
    core::Product milk = catalogProduct(u"milk"_s, u"Drink"_s);
    milk.barcode = u"885777"_s;
    core::Product ingredient = catalogProduct(u"Sugar"_s, u"Food"_s);
    ingredient.isIngredient = true;
    const QList<core::Product> items = core::catalogItems(
            {catalogProduct(u"Cola"_s, u"Drink"_s), catalogProduct(u"Rice"_s, u"Food"_s), milk, ingredient,
                    catalogProduct(u"Kite"_s, u"Nowhere"_s), catalogProduct(u"Box"_s, u"Misc"_s)});
    // Six went in; the ingredient is left out.
    ASSERT_EQ(items.size(), 5);
    QStringList chips;
    for (const auto &c : core::catalogChips(items, kCatalogCats))
        chips << c.label;
    // Categories without products get no chip, so Snack and Toys are absent. Kite's unknown
    // category adds no chip of its own.
    EXPECT_EQ(chips, (QStringList{u"ທັງໝົດ"_s, u"ເຄື່ອງດື່ມ"_s, u"ອາຫານ"_s, u"ອື່ນໆ"_s}));

    const auto byCat = core::catalogSections(items, kCatalogCats, core::CatalogGrouping::Category, u"all"_s, {});
    // An unknown category and a category labelled "ອື່ນໆ" share the last section.
    EXPECT_EQ(catalogNames(byCat), (QStringList{u"ເຄື່ອງດື່ມ"_s, u"ອາຫານ"_s, u"ອື່ນໆ"_s}));
    EXPECT_EQ(byCat[0].products[0].name, u"Cola"_s);
    EXPECT_EQ(byCat[0].products[1].name, u"milk"_s);
    // Kite, from the unknown category, and Box, from Misc.
    EXPECT_EQ(byCat[2].products.size(), 2);

    // The search is trimmed and matches the barcode. Sections with no match are dropped, which
    // leaves one.
    const auto found = core::catalogSections(items, kCatalogCats, core::CatalogGrouping::Category, u"all"_s, u" 885777 "_s);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].products[0].name, u"milk"_s);
    EXPECT_EQ(core::catalogSections(items, kCatalogCats, core::CatalogGrouping::Category, u"Food"_s, {}).size(), 1);

    // Device types: fixed chips; an item of "other" or none is only under "all".
    core::Product phone = catalogProduct(u"X1"_s, u"Misc"_s, u"zeta"_s, u"phone"_s);
    phone.specs.insert(u"ram"_s, u"8GB"_s);
    core::Product phone2 = catalogProduct(u"A5"_s, u"Misc"_s, u"Alpha"_s, u"phone"_s);
    phone2.specs.insert(u"ram"_s, u"8GB"_s);
    const QList<core::Product> it = {phone, phone2, catalogProduct(u"Cable"_s, u"Misc"_s, {}, u"other"_s)};
    EXPECT_EQ(core::catalogChips(it, kCatalogCats).size(), 6);
    // The phone chip leaves out the cable, and the two phones have different brands, so there are
    // two sections.
    EXPECT_EQ(core::catalogSections(it, kCatalogCats, core::CatalogGrouping::Brand, u"phone"_s, {})
                      .size(), 2);
    // "8gb" finds the spec value "8GB", so case is ignored. Brands come out sorted: Alpha is first
    // although zeta was given first.
    const auto byBrand = core::catalogSections(it, kCatalogCats, core::CatalogGrouping::Brand, u"all"_s, u"8gb"_s);
    EXPECT_EQ(catalogNames(byBrand), (QStringList{u"Alpha"_s, u"zeta"_s}));
    // The cable has no brand and falls into the last section.
    EXPECT_EQ(catalogNames(core::catalogSections(it, kCatalogCats, core::CatalogGrouping::Brand, u"all"_s, {})).last(),
            u"ອື່ນໆ"_s);
}

TEST(BrandCatalog, FileNameAndForeignPrice)
{
    // Each of the four characters of the Lao name, the tone mark included, becomes an underscore;
    // with the one after "Catalog" that makes five.
    EXPECT_EQ(core::catalogFileName(u"ຮ້ານ"_s), u"Catalog_____.pdf"_s);
    EXPECT_EQ(core::catalogFileName(u"My Shop_1"_s), u"Catalog_My_Shop_1.pdf"_s);
    // Dollars get a sign and two decimals, baht here neither; both end in the currency code.
    EXPECT_EQ(core::catalogForeignPrice(core::UnitCost(12.5), u"USD"_s), u"$12.50 USD"_s);
    EXPECT_EQ(core::catalogForeignPrice(core::UnitCost(1000), u"THB"_s), u"1000 THB"_s);
}
