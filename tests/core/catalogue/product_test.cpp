/*
 * Checks how a catalogue product is decoded from JSON, held in memory and written back, and how it
 * answers questions about size prices, stock, variants, recipe quantities and specs. Many cases
 * take a minimal valid map, change a few keys, decode it with a currency and then compare single
 * fields or the whole dump. Selling prices are rounded to whole units of money on reading, while
 * unit costs and the foreign price stay fractional rates. Some cases follow the decoded product
 * further, into the cart, the product card and the catalogue's price text. Each test builds its
 * own data, so they do not depend on order.
 */
#include "core/catalogue/product.h"
#include "support/money_values.h"

#include "core/catalogue/form/product_specs.h"
#include "core/catalogue/variants/variant_axes.h"
#include "base/clock.h"
#include "core/counter/product_card.h"
#include "core/render/catalog_pages.h"
#include "core/sale/cart.h"

#include <gtest/gtest.h>

using namespace core;
using base::Json;

namespace {

// Holds just the five keys that Product::fromJson insists on; removing one of them makes it throw.
// A new required key has to be added here, or the tests built on this map will fail on decoding.
Json minimalMap()
{
    return Json::parse(R"({"id":"p1","name":"ກາເຟ","priceM":15000,"category":"Drink","image":""})");
}

// The variants differ only in stock, and stock tracking is not switched on, so the stock answers
// come from the variants alone.
Product withVariantStocks(std::initializer_list<qint64> stocks)
{
    Product p("p", "Shirt", testmoney::kip(100), "Clothes", "");
    for (qint64 s : stocks)
        p.variants << ProductVariant("M", "Red", s, "", {}, {});
    return p;
}

} // namespace

TEST(Product, WritesFixedKeyOrderAndNumberKinds)
{
    // Comparing the dumped bytes pins key order and number form as well as values. The integer
    // 15000 comes back as 15000.0 because prices are written as doubles, while stock and counts
    // stay integers. Optional keys such as sizeNames and costForeign are absent because they were
    // not set.
    const Product p = Product::fromJson(minimalMap(), testmoney::lak);
    EXPECT_EQ(base::dumpJson(p.toJson()),
            QByteArray(
                    R"({"id":"p1","name":"ກາເຟ","priceM":15000.0,"priceL":0.0,"priceS":0.0,)"
                    R"("cost":0.0,"category":"Drink","isCheese":false,"image":"","isAvailable":true,)"
                    R"("trackStock":false,"stock":0,"lowStockThreshold":5,"toppingFor":"all",)"
                    R"("barcode":"","expiryDate":"","units":[],"variants":[],"serialized":false,)"
                    R"("warrantyMonths":0,"deviceType":"","brand":"","isIngredient":false,"unit":"",)"
                    R"("recipe":[],"specs":{},"wholesalePrice":0.0,"priceCurrency":"LAK",)"
                    R"("priceForeign":0.0})"));
}

TEST(Product, FullRoundTripIsByteExact)
{
    // The text is already in the writer's own form, so any reordered key or changed number kind
    // breaks the match. The first variant has no wholesale key and must not gain one, the second
    // keeps its negative stock, and the optional keys at the end must come out in this order.
    const QByteArray text =
            R"({"id":"p2","name":"Phone","priceM":2500000.0,"priceL":0.0,"priceS":0.0,"cost":2000000.0,)"
            R"("category":"Phone","isCheese":false,"image":"https://x/y.png","isAvailable":true,)"
            R"("trackStock":true,"stock":3,"lowStockThreshold":2,"toppingFor":"all","barcode":"885",)"
            R"("expiryDate":"2026-01-31","units":[{"name":"ກັບ","price":120000.0,"qty":12,"barcode":"b"}],)"
            R"("variants":[{"size":"128GB","color":"Black","stock":2,"barcode":"v1","price":0.0},)"
            R"({"size":"256GB","color":"Blue","stock":-1,"barcode":"","price":2900000.0,"wholesale":2700000.0}],)"
            R"("serialized":true,"warrantyMonths":12,"deviceType":"phone","brand":"Acme","isIngredient":false,)"
            R"("unit":"","recipe":[{"ingredientId":"i1","ingredientName":"Milk","qty":1.5,"qtyL":2.0,)"
            R"("qtyS":0.0,"sizeScope":"both"}],"specs":{"RAM":"8GB","ຈໍ":"6.1"},"wholesalePrice":2400000.0,)"
            R"("priceCurrency":"THB","priceForeign":2500.0,"costForeign":2000.0,"sizeNames":{"S":"ນ້ອຍ"},)"
            R"("variantAxes":{"a":"ຄວາມຈຸ","b":"ສີ"}})";
    EXPECT_EQ(base::dumpJson(Product::fromJson(base::parseJson(text), testmoney::lak).toJson()), text);
}

TEST(Product, KeepsUnitCostsBelowTheUnitAndPricesTheirQuantity)
{
    // A box of 24 bought for 1,812 baht is 75.5 a piece: a rate, stored as it is, that
    // becomes money only for a quantity.
    Json m = minimalMap();
    m["cost"] = 75.5;
    m["priceCurrency"] = "THB";
    m["costForeign"] = 0.25;
    const Product p = Product::fromJson(m, testmoney::lak);
    EXPECT_DOUBLE_EQ(p.cost.perUnit(), 75.5);
    EXPECT_DOUBLE_EQ(p.costForeign.perUnit(), 0.25);
    const Json out = p.toJson();
    EXPECT_DOUBLE_EQ(out.at("cost").get<double>(), 75.5);
    EXPECT_DOUBLE_EQ(out.at("costForeign").get<double>(), 0.25);
    // Rounding happens once, on the total: 75.5 times 3 is 226.5, which becomes 227. Rounding each
    // piece to 76 first would give 228. For two pieces the total is exactly 151, so nothing is
    // rounded.
    EXPECT_EQ(p.cost.of(3, QStringLiteral("THB")), base::Money::ofUnits(227, QStringLiteral("THB"))); // 226.5
    EXPECT_EQ(p.cost.of(2, QStringLiteral("THB")), base::Money::ofUnits(151, QStringLiteral("THB")));
}

TEST(Product, KeepsAForeignPriceBelowTheBahtAndShowsAndSellsItAsBefore)
{
    // 35.5 baht a piece at 300 kip the baht: the foreign price is the rate behind the baht
    // figures, stored and shown with its fraction, and a cart of 3 comes to 106.5 baht.
    Json m = minimalMap();
    m["priceM"] = 10650;
    m["priceCurrency"] = "THB";
    m["priceForeign"] = 35.5;
    const Product p = Product::fromJson(m, testmoney::lak);
    EXPECT_DOUBLE_EQ(p.priceForeign.perUnit(), 35.5);
    EXPECT_DOUBLE_EQ(p.toJson().at("priceForeign").get<double>(), 35.5);
    // Decoding the written form and writing it again must change nothing, so repeated saves cannot
    // make the fraction drift.
    EXPECT_EQ(base::dumpJson(Product::fromJson(p.toJson(), testmoney::lak).toJson()), base::dumpJson(p.toJson()));
    EXPECT_EQ(catalogForeignPrice(p.priceForeign, p.priceCurrency), QStringLiteral("35.50 THB"));

    Cart cart;
    cart.add(CartItem(p, QStringLiteral("Normal"), QString(), {}, 3,
                     base::Money::ofUnits(3 * 10650, QStringLiteral("LAK"))),
            {});
    // The line was added with 31,950 kip, yet the kip part reads 0: goods priced in baht count
    // wholly in the baht part, as 35.5 times 3.
    EXPECT_EQ(cart.thbLine(), QStringLiteral("= 0 ກີບ + 106.5 ບາດ"));
    EXPECT_DOUBLE_EQ(cart.thbPart().baht, 106.5);
}

TEST(Product, ShowsAStoredFractionalPriceOnTheCardAsTheMoneyItIs)
{
    Json m = minimalMap();
    m["priceM"] = 12500.5;
    m["priceS"] = 9000.4;
    m["priceL"] = 15000.5;
    m["sizeNames"] = Json{{"S", "S"}, {"L", "L"}};
    const Product p = Product::fromJson(m, testmoney::lak);
    const base::ManualClock clock{1750000000000};
    const QList<Product> ingredients;
    const QList<CategoryDef> categories;
    const ProductCard card =
            productCard(p, {ingredients, categories, false, clock}, QStringLiteral("LAK"));
    // The main figure comes from priceM and the detail from priceS and priceL. Each was already
    // rounded on decoding: 12500.5 to 12,501, 9000.4 to 9,000 and 15000.5 to 15,001.
    EXPECT_EQ(card.price, QStringLiteral("12,501 ກີບ"));
    EXPECT_EQ(card.priceDetail, QStringLiteral("S: 9,000 · L: 15,001"));
}

TEST(Product, ReadsItsPricesAsMoneyInTheShopsCurrencyRoundedOnce)
{
    struct Case
    {
        const char *currency;
        double stored;
        qint64 units;
    };
    // Halves round away from zero, so 35.5 becomes 36 and -0.5 becomes -1. Baht is held in whole
    // units here just like kip.
    const Case cases[] = {{"LAK", 12500.5, 12501}, {"LAK", 9000.4, 9000}, {"THB", 35.5, 36},
            {"THB", -0.5, -1}, {"LAK", 2500000, 2500000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + std::to_string(c.stored));
        const QString currency = QString::fromLatin1(c.currency);
        const base::Money expected = base::Money::ofUnits(c.units, currency);
        Json m = minimalMap();
        // The same stored number goes into each selling price, including those nested in units and
        // variants, so a field that skips the rounding or the currency shows up.
        for (const char *key : {"priceM", "priceS", "priceL", "wholesalePrice"})
            m[key] = c.stored;
        m["units"] = Json::array({Json{{"name", "Box"}, {"price", c.stored}, {"qty", 12}}});
        m["variants"] =
                Json::array({Json{{"size", "M"}, {"price", c.stored}, {"wholesale", c.stored}}});
        // Both decoders are run on the same map, since they must agree on how a price is read.
        for (const Product &p : {Product::fromJson(m, currency), Product::fromDoc("p1", m, currency)}) {
            // The list sizes are asserted, not just expected, because the lines below index the
            // first element and would read out of range on an empty list.
            ASSERT_EQ(p.units.size(), 1);
            ASSERT_EQ(p.variants.size(), 1);
            for (const base::Money &price : {p.priceM, p.priceS, p.priceL, p.wholesalePrice,
                         p.units[0].price, p.variants[0].price, p.variants[0].wholesale}) {
                EXPECT_EQ(price, expected);
                EXPECT_EQ(price.currency(), currency);
            }
            // Written back as the money read.
            const Json out = p.toJson();
            for (const char *key : {"priceM", "priceS", "priceL", "wholesalePrice"})
                EXPECT_EQ(out.at(key).get<double>(), double(c.units)) << key;
            EXPECT_EQ(out.at("units")[0].at("price").get<double>(), double(c.units));
            EXPECT_EQ(out.at("variants")[0].at("price").get<double>(), double(c.units));
            // A variant's wholesale price is written only when positive. For the stored -0.5 the
            // product holds -1, but the key is missing from the output, so the lookup falls back
            // to 0.
            EXPECT_EQ(out.at("variants")[0].value("wholesale", 0.0),
                    expected.isPositive() ? double(c.units) : 0.0);
            // Copying under a new id has to carry each price's currency along with its amount.
            EXPECT_EQ(p.withId(QStringLiteral("p9")).priceL.currency(), currency);
        }
    }
}

TEST(Product, PricesForSizesFallBackToTheMainPrice)
{
    Product p("p", "Tea", testmoney::kip(10000), "Drink", "");
    // The S and L prices are still zero, which means not set, so both sizes get the main price
    // instead of being free.
    EXPECT_EQ(p.priceForSize("S"), testmoney::kip(10000));
    EXPECT_EQ(p.priceForSize("L"), testmoney::kip(10000));
    p.priceS = testmoney::kip(8000);
    p.priceL = testmoney::kip(12000);
    EXPECT_EQ(p.priceForSize("S"), testmoney::kip(8000));
    EXPECT_EQ(p.priceForSize("M"), testmoney::kip(10000));
    EXPECT_EQ(p.priceForSize("L"), testmoney::kip(12000));
    // A size name other than S or L, such as Normal, gets the main price even when the S and L
    // prices are set.
    EXPECT_EQ(p.priceForSize("Normal"), testmoney::kip(10000));
}

TEST(Product, APricePastWhatMoneyHoldsIsRefused)
{
    for (const char *key : {"priceM", "priceS", "priceL", "wholesalePrice"}) {
        // A double cannot hold the second literal exactly; it becomes -9007199254740992, which is
        // still refused. The pair covers an absurdly large positive amount and a negative one near
        // the limit. Decoding throws instead of clamping, so a damaged price never turns into a
        // plausible one.
        for (const double stored : {1e300, -9007199254740993.0}) {
            SCOPED_TRACE(std::string(key) + " " + std::to_string(stored));
            Json m = minimalMap();
            m[key] = stored;
            EXPECT_THROW(Product::fromJson(m, testmoney::lak), base::MoneyOverflow);
            EXPECT_THROW(Product::fromDoc("p1", m, testmoney::lak), base::MoneyOverflow);
        }
    }
    // The largest amount money holds still reads.
    Json m = minimalMap();
    // The limit passes through a double on its way in, so this also needs kMaxUnits to be exactly
    // representable as one.
    m["priceM"] = double(base::Money::kMaxUnits);
    EXPECT_EQ(Product::fromJson(m, testmoney::lak).priceM.units(), base::Money::kMaxUnits);
}

TEST(Product, ReadsSnakeCaseTwinsAndLenientKinds)
{
    // These kinds are tolerated: snake_case keys stand in for camelCase ones, a numeric device
    // type becomes text, and a null currency becomes LAK. List entries that are not objects are
    // skipped, and a list or map of the wrong kind reads as empty.
    const Json m = Json::parse(R"({"id":"p","name":"n","price_m":12000,"category":"Food","image":"",
        "low_stock_threshold":7.9,"stock":-2.7,"track_stock":true,"device_type":5,"price_currency":null,
        "units":[1,"x",{"qty":2.0}],"variants":"bad","specs":{"a":null,"b":3},"variant_axes":[1]})");
    const Product p = Product::fromJson(m, testmoney::lak);
    EXPECT_DOUBLE_EQ(p.priceM.toDouble(), 12000.0);
    // The threshold is a whole number and 7.9 is cut, not rounded, to 7.
    EXPECT_EQ(p.lowStockThreshold, 7);
    EXPECT_DOUBLE_EQ(p.stock, -2.7); // a recipe may leave a fraction: kept
    EXPECT_TRUE(p.trackStock);
    EXPECT_EQ(p.deviceType, QStringLiteral("5"));
    EXPECT_EQ(p.priceCurrency, QStringLiteral("LAK"));
    // Only the object survives from the three entries; its missing name is left empty and 2.0 is
    // accepted as a whole quantity.
    ASSERT_EQ(p.units.size(), 1);
    EXPECT_EQ(p.units[0].qty, 2);
    EXPECT_EQ(p.units[0].name, QString());
    EXPECT_TRUE(p.variants.isEmpty());
    // Spec values are turned into text whatever their kind, so a null is kept as the word null and
    // not dropped.
    EXPECT_EQ(p.specs.value("a"), QStringLiteral("null"));
    EXPECT_EQ(p.specs.value("b"), QStringLiteral("3"));
    EXPECT_TRUE(p.variantAxes.isEmpty());
    // With no usable axis names the getters answer with default labels, so callers need no check
    // of their own.
    EXPECT_EQ(p.axisA(), QStringLiteral("ໄຊ"));
    EXPECT_EQ(p.axisB(), QStringLiteral("ສີ"));
}

TEST(Product, RefusesMissingRequiredAndWrongKinds)
{
    struct Case
    {
        const char *name;
        const char *key;
        Json value; // null removes the key
    };
    // The cases remove each of the five required keys in turn or give a key the wrong kind. A
    // number in quotes is not converted, for prices, costs or stock. The last case shows that one
    // bad field inside a variant refuses the whole product.
    const Case cases[] = {
            {"NoId", "id", Json()},
            {"NumericId", "id", Json(5)},
            {"NoName", "name", Json()},
            {"NoPrice", "priceM", Json()},
            {"TextPrice", "priceM", Json("15000")},
            {"NoCategory", "category", Json()},
            {"NoImage", "image", Json()},
            {"TextCost", "cost", Json("1")},
            {"TextFlag", "isAvailable", Json("true")},
            {"TextStock", "stock", Json("3")},
            {"NumericToppingFor", "toppingFor", Json(1)},
            {"NumericBarcode", "barcode", Json(885)},
            {"TextVariantStock", "variants", Json::parse(R"([{"stock":"2"}])")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json m = minimalMap();
        // Null serves as the marker for removal, so this table cannot express a key that is
        // present with a null value.
        if (c.value.is_null())
            m.erase(c.key);
        else
            m[c.key] = c.value;
        EXPECT_THROW(Product::fromJson(m, testmoney::lak), base::DecodeError);
    }
}

TEST(Product, FromDocumentUsesDocIdAndDefaults)
{
    // The id is the last segment of the document path, and an id field inside the document is
    // ignored. Keys that fromJson requires may be missing here: the name becomes empty, the price
    // 0 and the category Drink.
    const Product p =
            Product::fromFirestore("shops/s1/products/abc", Json::parse(R"({"id":"ignored"})"), testmoney::lak);
    EXPECT_EQ(p.id, QStringLiteral("abc"));
    EXPECT_EQ(p.name, QString());
    EXPECT_EQ(p.priceM.toDouble(), 0.0);
    EXPECT_EQ(p.category, QStringLiteral("Drink"));
    // The leniency covers missing keys only. A null document and a name of the wrong kind are
    // still refused.
    EXPECT_THROW(Product::fromDoc("abc", Json(), testmoney::lak), base::DecodeError);
    EXPECT_THROW(Product::fromDoc("abc", Json::parse(R"({"name":3})"), testmoney::lak), base::DecodeError);
}

TEST(Product, SizeNamesAndAxesAreWrittenOnlyWhenSet)
{
    Json m = minimalMap();
    // S is too long and is cut to 12, the blank M is dropped, the number under L becomes text, and
    // XL is dropped because it is not a known size.
    m["sizeNames"] = Json::parse(R"({"S":"ນ້ອຍຫຼາຍໆໆໆໆໆໆໆໆໆໆ","M":"  ","L":250,"XL":"x"})");
    m["variantAxes"] = Json::parse(R"({"b":" ຮຸ່ນຂອງເຄື່ອງໃຫມ່ທີ່ຍາວກວ່າຊາວຕົວອັກສອນ ","a":""})");
    const Product p = Product::fromJson(m, testmoney::lak);
    EXPECT_EQ(p.sizeNames.keys(), (QStringList{"S", "L"}));
    // QString::size counts UTF-16 units, so a Lao vowel or tone mark written above or below a
    // letter uses up one of the 12 by itself.
    EXPECT_EQ(p.sizeNames.value("S").size(), 12);
    EXPECT_EQ(p.sizeNames.value("L"), QStringLiteral("250"));
    EXPECT_EQ(p.variantAxes.keys(), QStringList{"b"});
    // Axis names have their own, longer limit of 20. The empty name for a is not stored, which is
    // why axisA answers with its default label below.
    EXPECT_EQ(p.variantAxes.value("b").size(), 20);
    EXPECT_EQ(p.axisA(), QStringLiteral("ໄຊ"));
    const Json out = p.toJson();
    // The 29 keys that are always written, plus sizeNames and variantAxes, make 31. A new key in
    // toJson changes this count.
    EXPECT_EQ(out.size(), 31u); // no costForeign
    EXPECT_EQ(std::prev(out.end()).key(), "variantAxes");
}

TEST(Product, PriceForSize)
{
    Product p("p", "Tea", testmoney::kip(15000), "Drink", "");
    EXPECT_DOUBLE_EQ(p.priceForSize("S").toDouble(), 15000.0);
    p.priceS = testmoney::kip(12000);
    p.priceL = testmoney::kip(18000);
    EXPECT_DOUBLE_EQ(p.priceForSize("S").toDouble(), 12000.0);
    EXPECT_DOUBLE_EQ(p.priceForSize("L").toDouble(), 18000.0);
    EXPECT_DOUBLE_EQ(p.priceForSize("Normal").toDouble(), 15000.0);
}

TEST(Product, StockGetters)
{
    // Negative variant stock counts as zero: a plain sum of 3, -2 and 0 would give 1, but 3 can be
    // sold.
    EXPECT_EQ(withVariantStocks({3, -2, 0}).sellableStock(), 3);
    EXPECT_FALSE(withVariantStocks({3, -2, 0}).soldOut());
    EXPECT_TRUE(withVariantStocks({0, -2}).soldOut());
    EXPECT_TRUE(withVariantStocks({2}).lowStock());

    Product untracked("p", "n", testmoney::kip(1), "c", "");
    untracked.stock = -5;
    // Without tracking, the stock number is ignored, so even -5 is neither sold out nor low.
    EXPECT_FALSE(untracked.soldOut());
    EXPECT_FALSE(untracked.lowStock());

    Product tracked = untracked;
    tracked.trackStock = true;
    // The default threshold of 5 is inclusive. Low and sold out exclude each other: at 1 the
    // product is low, at 0 it is only sold out. The first entry spells out std::pair so that the
    // type of the braced ones can be deduced.
    for (auto [stock, low] : {std::pair{5, true}, {1, true}, {0, false}, {6, false}}) {
        tracked.stock = stock;
        EXPECT_EQ(tracked.lowStock(), low) << "stock " << stock;
        EXPECT_EQ(tracked.soldOut(), stock < 1) << "stock " << stock;
    }
}

TEST(Product, CopyWithKeepsIdAndThresholdAndWithIdMakesFreshCopy)
{
    Product p = Product::fromJson(minimalMap(), testmoney::lak);
    // Uses 9 instead of the default 5, so a copy that fell back to the default would be noticed.
    p.lowStockThreshold = 9;
    const Product c =
            p.copyWith({.name = QStringLiteral("Tea"), .stock = 4, .specs = TextMap{{"RAM", "4"}}});
    EXPECT_EQ(c.id, p.id);
    EXPECT_EQ(c.lowStockThreshold, 9);
    EXPECT_EQ(c.name, QStringLiteral("Tea"));
    EXPECT_EQ(c.stock, 4);
    EXPECT_EQ(c.specs.value("RAM"), QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(c.priceM.toDouble(), 15000.0);

    const Product w = c.withId("p9");
    EXPECT_EQ(w.id, QStringLiteral("p9"));
    // Comparing whole dumps proves that nothing but the id differs. Assigning to the existing key
    // keeps its place, so the order still matches.
    EXPECT_EQ(w.toJson().dump(), [&] {
        Json m = c.toJson();
        m["id"] = "p9";
        return m.dump();
    }());
}

TEST(RecipeLine, QtyForSizeHonoursScope)
{
    // The numbers are the base quantity, then those for L and S. A size outside the scope uses
    // nothing, hence 0 for M.
    const RecipeLine onlyL("i", "Milk", 1.0, 2.0, 0.0, "L");
    EXPECT_EQ(onlyL.qtyForSize("M"), 0.0);
    EXPECT_EQ(onlyL.qtyForSize("L"), 2.0);
    const RecipeLine onlyLNoQty("i", "Milk", 1.0, 0.0, 0.0, "L");
    // A zero L quantity means not set, so the base quantity of 1.0 applies within the scope.
    EXPECT_EQ(onlyLNoQty.qtyForSize("L"), 1.0);
    const RecipeLine both("i", "Milk", 1.0, 2.0, 0.5, "both");
    EXPECT_EQ(both.qtyForSize("S"), 0.5);
    EXPECT_EQ(both.qtyForSize("Normal"), 1.0);
    // An empty size counts as M, so a product sold without sizes still uses up an ingredient
    // scoped to M.
    EXPECT_EQ(RecipeLine("i", "Milk", 1.0, 0, 0, "M").qtyForSize(""), 1.0);
    const RecipeLine read = RecipeLine::fromJson(Json::object());
    EXPECT_EQ(read.qty, 1.0);
    EXPECT_EQ(read.sizeScope, QStringLiteral("both"));
}

TEST(VariantAxes, LabelsAndPicking)
{
    EXPECT_EQ(ProductVariant("M", "", 0, "", {}, {}).label(), QStringLiteral("M"));
    // Trimming only decides whether a part is blank and left out; a part that is shown keeps its
    // spaces.
    EXPECT_EQ(ProductVariant(" M", "Red", 0, "", {}, {}).label(), QStringLiteral(" M · Red"));
    EXPECT_EQ(ProductVariant("  ", "Red", 0, "", {}, {}).label(), QStringLiteral("Red"));

    // " M " has to count as the same size as "M", while the first M and Red pair, with a stock of
    // 0, has to hide the later one with 5.
    const QList<ProductVariant> vs = {
            {"M", "Red", 0, "", {}, {}}, {" M ", "Blue", 2, "", {}, {}},
            {"L", "Red", 1, "", {}, {}},
            {"M", "Red", 5, "", {}, {}}, // a later duplicate pair never wins
    };
    EXPECT_FALSE(isTwoAxis({vs[0]}));
    EXPECT_TRUE(isTwoAxis(vs));
    // A blank colour on one variant is enough to stop the list from counting as two-axis.
    EXPECT_FALSE(isTwoAxis({vs[0], {"S", " ", 1, "", {}, {}}}));
    EXPECT_EQ(axisAValues(vs), (QStringList{"M", "L"}));
    EXPECT_EQ(axisBValues(vs), (QStringList{"Red", "Blue"}));
    EXPECT_EQ(axisBValues(vs, QStringLiteral("L")), QStringList{"Red"});
    ASSERT_TRUE(variantOf(vs, "M", "Red"));
    EXPECT_EQ(variantOf(vs, "M", "Red")->stock, 0);
    EXPECT_FALSE(variantOf(vs, "S", "Red"));
    // The current colour is out of stock in M, so the first M in stock is offered.
    EXPECT_EQ(pickForA(vs, "M", QStringLiteral("Red"))->color, QStringLiteral("Blue"));
    // The wanted colour is in stock for L, so it is kept. A size that no variant has gives no pick
    // at all.
    EXPECT_EQ(pickForA(vs, "L", QStringLiteral("Red"))->color, QStringLiteral("Red"));
    EXPECT_FALSE(pickForA(vs, "S"));
    // M is in stock through the blue variant; with only the first red one, at 0, it is not.
    EXPECT_TRUE(axisAInStock(vs, "M"));
    EXPECT_FALSE(axisAInStock({vs[0]}, "M"));
}

TEST(ProductSpecs, TypeOrderFirstOlderNamesMergedBlanksDropped)
{
    Product phone("p", "Phone", testmoney::kip(1), "Phone", "");
    // The device type sets the order, so RAM comes out ahead of the screen size although it was
    // inserted later. Keys the type does not know, such as Extra, follow, and values are trimmed.
    phone.deviceType = "phone";
    phone.specs.insert("ຈອ", "6.1\"");
    phone.specs.insert("RAM", "8GB");
    phone.specs.insert("ຂອງຮ້ານ", "   ");
    phone.specs.insert("Extra", " yes ");
    const auto specs = orderedSpecs(phone);
    ASSERT_EQ(specs.size(), 3);
    EXPECT_EQ(specs[0], qMakePair(QStringLiteral("RAM"), QStringLiteral("8GB")));
    EXPECT_EQ(specs[1], qMakePair(QStringLiteral("ຈໍ"), QStringLiteral("6.1\"")));
    EXPECT_EQ(specs[2], qMakePair(QStringLiteral("Extra"), QStringLiteral("yes")));

    // A later key that normalises onto an earlier one replaces its value in place.
    Product other("p", "x", testmoney::kip(1), "c", "");
    other.specs.insert("ຣາຢລະເອີຢດ", "old");
    other.specs.insert("A", "a");
    other.specs.insert("ລາຍລະອຽດ", "new");
    // No device type is set, so insertion order stands. The merged entry keeps the first position
    // from the old spelling but takes the newer value.
    const auto unknownType = orderedSpecs(other);
    ASSERT_EQ(unknownType.size(), 2);
    EXPECT_EQ(unknownType[0].first, QStringLiteral("ລາຍລະອຽດ"));
    EXPECT_EQ(unknownType[0].second, QStringLiteral("new"));
    EXPECT_EQ(normalizeSpecKey("ກາຣ໌ດຈອ"), QStringLiteral("ກາດຈໍ"));
    // A key without a known older spelling passes through unchanged.
    EXPECT_EQ(normalizeSpecKey("CPU"), QStringLiteral("CPU"));
}
