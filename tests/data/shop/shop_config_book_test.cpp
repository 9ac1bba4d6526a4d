// The configuration save with its product rewrites on a real store: foreign repricing, the
// switch to a baht base, and a store failing halfway leaving everything as it was.

#include "data/shop/shop_config_book.h"
#include "support/money_values.h"

#include "core/catalogue/product.h"
#include "core/money/shop_finance.h"
#include "data/repo_fixture.h"

using base::Json;

namespace {

// Gives each test a store with short ways to write and read products. Both ways read amounts in
// kip, also after a switch of the base currency, so the tests compare bare numbers.
class ShopConfigBookTest : public repotest::RepoTest
{
protected:
    // Builds the product through fromFirestore, so the fields are read as those of a stored
    // document. The id doubles as the name, which keeps the test data short.
    void put(Json product)
    {
        const std::string id = product.value("id", "");
        product["name"] = id;
        shop->catalogue().saveProduct(
                core::Product::fromFirestore(QString::fromStdString(id), product, testmoney::lak));
    }
    // The result is dereferenced unchecked, so the id must be one that was put before.
    core::Product get(const char *id)
    {
        return *shop->catalogue().productById(QString::fromLatin1(id), testmoney::lak);
    }

    core::ShopFinance finance; // kip
};

TEST_F(ShopConfigBookTest, SaveWithBahtConversionRewritesPricesAndIngredients)
{
    // This product has a rate of its own, 1065 / 35.5 = 30 kip to the baht, which differs from the
    // 680 given to the conversion.
    put({{"id", "thb"}, {"priceM", 1065}, {"priceL", 1200}, {"priceCurrency", "THB"}, {"priceForeign", 35.5}});
    put({{"id", "noodle"}, {"priceM", 45000}});
    put({{"id", "gum"}, {"priceM", 300}});
    put({{"id", "sugar"}, {"priceM", 6800}, {"cost", 3400}, {"isIngredient", true}});

    data::ShopConfigBook book(*shop, finance);
    EXPECT_EQ(book.productDocs().size(), 4);
    const int written = book.save(Json{{"baseCurrency", "THB"}, {"baseCcySince", 5}}, std::nullopt,
            data::ShopConfigBook::BahtConversion{true, 680});
    EXPECT_EQ(written, 4) << "ingredients are converted too";

    const core::Product thb = get("thb");
    // priceM comes from the foreign price, 35.5 rounded to 36, not from 1065 / 680. priceL follows
    // at the product's own rate: 1200 / 30 = 40.
    EXPECT_EQ(thb.priceM.toDouble(), 36);
    EXPECT_EQ(thb.priceL.toDouble(), 40);
    EXPECT_EQ(thb.priceCurrency, QStringLiteral("LAK"));
    // The foreign price is cleared, so later rates have nothing to reprice this product from.
    EXPECT_EQ(thb.priceForeign.perUnit(), 0);
    // 45000 / 680 is 66.2, which rounds to 66.
    EXPECT_EQ(get("noodle").priceM.toDouble(), 66);
    // 300 / 680 is 0.44, which rounds to 0: there is no smallest price.
    EXPECT_EQ(get("gum").priceM.toDouble(), 0);
    EXPECT_EQ(get("sugar").priceM.toDouble(), 10);
    EXPECT_EQ(get("sugar").cost.perUnit(), 5);
    EXPECT_EQ(shop->documents().shopConfig()["baseCurrency"], "THB");
}

TEST_F(ShopConfigBookTest, RepricesForeignProductsFromTheSavedRates)
{
    // At 25000 the main price becomes 2 x 25000 = 50000, a factor of 1.25 on the stored 40000. The
    // small size and the variant follow by that factor: 20000 to 25000 and 60000 to 75000.
    put({{"id", "usd"}, {"priceM", 40000}, {"priceS", 20000}, {"priceCurrency", "USD"}, {"priceForeign", 2},
            {"costForeign", 1}, {"cost", 25000},
            {"variants", Json::array({{{"size", "big"}, {"price", 60000}}})}});
    put({{"id", "cny"}, {"priceM", 1000}, {"priceCurrency", "CNY"}, {"priceForeign", 1}});
    put({{"id", "kip"}, {"priceM", 5000}});

    data::ShopConfigBook book(*shop, finance);
    const std::map<QString, double> rates{{"THB", 680}, {"USD", 25000}, {"CNY", 0}};
    EXPECT_EQ(book.save(Json{{"multiCurrency", true}}, rates, std::nullopt), 1)
            << "a currency at 0 and a kip product stay; the cost equal to the stored one is not written";
    const core::Product usd = get("usd");
    EXPECT_EQ(usd.priceM.toDouble(), 50000);
    EXPECT_EQ(usd.priceS.toDouble(), 25000);
    ASSERT_EQ(usd.variants.size(), 1u);
    EXPECT_EQ(usd.variants[0].price, testmoney::kip(75000));
    EXPECT_EQ(get("cny").priceM.toDouble(), 1000);
    EXPECT_EQ(book.save(Json::object(), rates, std::nullopt), 0) << "equal values write nothing";
    EXPECT_EQ(book.save(Json::object(), std::map<QString, double>{{"THB", 680}}, std::nullopt), 0)
            << "no rate for its currency";
}

// The save changes both the products and the configuration, so a failure on "c", after other
// products may have been written, must undo them all and keep the old base currency.
TEST_F(ShopConfigBookTest, AFailureAtTheThirdProductLeavesTheCatalogueAndTheDocumentAsTheyWere)
{
    shop->documents().saveShopConfig(Json{{"baseCurrency", "LAK"}});
    // The products go in before the triggers exist, since the triggers would refuse "c" here too.
    for (const char *id : {"a", "b", "c", "d"})
        put({{"id", id}, {"priceM", 6800}});
    // There is one trigger for inserts and one for updates, so the write of "c" fails whichever
    // statement the save uses.
    exec("CREATE TRIGGER failins BEFORE INSERT ON products WHEN NEW.id = 'c'"
         " BEGIN SELECT RAISE(ABORT, 'disk said no'); END");
    exec("CREATE TRIGGER failupd BEFORE UPDATE ON products WHEN NEW.id = 'c'"
         " BEGIN SELECT RAISE(ABORT, 'disk said no'); END");

    data::ShopConfigBook book(*shop, finance);
    EXPECT_ANY_THROW(book.save(Json{{"baseCurrency", "THB"}}, std::nullopt,
            data::ShopConfigBook::BahtConversion{true, 680}));
    EXPECT_EQ(shop->documents().shopConfig()["baseCurrency"], "LAK");
    for (const char *id : {"a", "b", "c", "d"})
        EXPECT_EQ(get(id).priceM.toDouble(), 6800) << id;
    // The conversion called by itself, with no configuration to save, must undo its work in the
    // same way.
    EXPECT_ANY_THROW(book.convertToBaht({true, 680}));
    EXPECT_EQ(get("a").priceM.toDouble(), 6800);
}

} // namespace

namespace {

TEST_F(ShopConfigBookTest, SeedingAddsTheServicesEachTimeAndTheMissingCategoriesOnce)
{
    // The list holds an unrelated category, one whose value the seeding also uses, and a bare
    // number that is no category.
    shop->documents().saveShopConfig(Json{{"categories",
            Json::array({{{"value", "Food"}, {"label", "ອາຫານ"}, {"icon", "food"}},
                    {{"value", "wash"}, {"label", "Mine"}, {"icon", "car"}}, 3})}});
    data::ShopConfigBook book(*shop, finance);
    EXPECT_EQ(book.seedCarWash(), 10);
    EXPECT_EQ(book.seedCarWash(), 10);
    // Services are added anew by each call, so two calls leave 20 products.
    EXPECT_EQ(shop->catalogue().loadProducts(testmoney::lak).size(), 20u);
    const Json cats = shop->documents().shopConfig()["categories"];
    // Food and wash stay, the three missing categories are appended once, and the bare number is
    // dropped: 2 + 3 = 5.
    ASSERT_EQ(cats.size(), 5u);
    EXPECT_EQ(cats[0]["value"], "Food");
    EXPECT_EQ(cats[1]["label"], "Mine") << "an existing wash keeps its label and icon";
    EXPECT_EQ(cats[1]["icon"], "car");
    EXPECT_EQ(cats[2]["value"], "vacuum");
    EXPECT_EQ(cats[4]["value"], "cw_addon");
}

TEST_F(ShopConfigBookTest, SeedingADocumentWithoutCategoriesGivesExactlyTheFour)
{
    data::ShopConfigBook book(*shop, finance);
    book.seedCarWash();
    const Json cats = shop->documents().shopConfig()["categories"];
    ASSERT_EQ(cats.size(), 4u);
    EXPECT_EQ(cats[0], (Json{{"value", "wash"}, {"label", "ລ້າງລົດ"}, {"icon", "clean"}}));
    const std::vector<core::Product> products = shop->catalogue().loadProducts(testmoney::lak);
    ASSERT_EQ(products.size(), 10u);
    // A service has no stock to count down, so selling it must not touch any.
    EXPECT_FALSE(products[0].trackStock);
    EXPECT_EQ(products[0].priceCurrency, QStringLiteral("LAK"));
}

} // namespace
