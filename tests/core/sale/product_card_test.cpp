/*
 * Checks what productCard derives from a product for display: whether it is sold out or sellable,
 * the low-stock text, the expiry badge, and the price with its detail line. The fixture holds the
 * ingredients, categories and clock, and card() hands their current state over on each call. A
 * test must therefore fill those lists before it asks for a card. Most cases sit in tables with
 * one product per rule and compare the exact text shown.
 */
#include "core/counter/product_card.h"
#include "support/money_values.h"

#include "base/clock.h"
#include "core/money/shop_currency.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace core;

namespace {

// Stock tracking is off unless asked for, so products that only test prices need no stock figures.
Product cardProduct(const char *id, double price, bool tracked = false, qint64 stock = 0)
{
    Product p(id, id, testmoney::money(price, "LAK"), "Drink", "");
    p.trackStock = tracked;
    p.stock = stock;
    return p;
}

class ProductCardTest : public testing::Test
{
protected:
    ProductCard card(const Product &p, bool allowNegative = false)
    {
        return productCard(p, {ingredients, categories, allowNegative, clock}, ShopCurrency::kip);
    }
    // Expiry dates are counted from the fixture's clock, the same one productCard receives, so the
    // day limits stay exact whenever the tests run.
    QString inDays(int days) const
    {
        return clock.nowLocal().date().addDays(days).toString(Qt::ISODate);
    }

    base::ManualClock clock{1750000000000}; // mid-June 2025, mid-day in Vientiane
    QList<Product> ingredients;
    QList<CategoryDef> categories;
};

} // namespace

TEST_F(ProductCardTest, StockAndSellable)
{
    struct Case
    {
        const char *name;
        Product product;
        bool allowNegative;
        bool soldOut;
        bool sellable;
        const char *lowStock;
    };
    Product five = cardProduct("five", 10000, true, 5);
    Product off = cardProduct("off", 10000);
    // An unavailable product cannot be sold even when selling below zero is allowed, yet it does
    // not count as sold out.
    off.isAvailable = false;
    Product shirt = cardProduct("shirt", 90000);
    // Variant stock is added up, 2 + 1 = 3, and used although trackStock is off.
    shirt.variants = {
            ProductVariant("S", "", 2, "", {}, {}), ProductVariant("M", "", 1, "", {}, {})};
    Product latte = cardProduct("latte", 25000);
    latte.recipe = {RecipeLine("milk", "Milk", 0.5, 0, 0, "both")};
    // soldOut and sellable are separate results. The low-stock text covers a stock of 5 but not 6,
    // and it stays empty at 0. Allowing sales below zero lifts the sold-out state for plain stock
    // and for recipes alike.
    const Case cases[] = {
            {"threshold 5, stock 5", five, false, false, true, "Low Stock: 5"},
            {"stock 6", cardProduct("six", 10000, true, 6), false, false, true, ""},
            {"stock 0", cardProduct("zero", 10000, true, 0), false, true, false, ""},
            {"stock 0, selling below zero", cardProduct("zero", 10000, true, 0), true, false, true,
                    ""},
            {"unavailable", off, true, false, false, ""},
            {"variants count without tracking", shirt, false, false, true, "Low Stock: 3"},
            {"recipe short", latte, false, true, false, ""},
            {"recipe short, selling below zero", latte, true, false, true, ""},
    };
    // Set before the loop because the latte cases look up their milk here. With no milk in stock,
    // the 0.5 needed for one latte is missing.
    ingredients = {cardProduct("milk", 0, true, 0)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProductCard k = card(c.product, c.allowNegative);
        EXPECT_EQ(k.soldOut, c.soldOut);
        EXPECT_EQ(k.sellable, c.sellable);
        EXPECT_EQ(k.lowStockText, c.lowStock);
    }
    EXPECT_TRUE(card(latte).recipeBadge);
    // One unit of milk covers the 0.5 that the recipe takes, so the latte can be sold again.
    ingredients = {cardProduct("milk", 0, true, 1)};
    EXPECT_TRUE(card(latte).sellable);
}

TEST_F(ProductCardTest, ExpiryBadge)
{
    struct Case
    {
        int days;
        ProductCard::Expiry look;
        const char *text;
    };
    // Both ends of the warning period count: 30 days ahead and the expiry day itself are near, 31
    // days shows nothing, and one day past is expired.
    const Case cases[] = {{30, ProductCard::Expiry::Near, "ໃກ້ໝົດ 30ວ"},
            {31, ProductCard::Expiry::None, ""}, {0, ProductCard::Expiry::Near, "ໃກ້ໝົດ 0ວ"},
            {-1, ProductCard::Expiry::Expired, "ໝົດອາຍຸ"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        Product p = cardProduct("milk", 12000);
        p.expiryDate = inDays(c.days);
        const ProductCard k = card(p);
        EXPECT_EQ(k.expiry, c.look);
        EXPECT_EQ(k.expiryText, c.text);
    }
    Product bad = cardProduct("milk", 12000);
    // Text that is not a date gives no badge and no error.
    bad.expiryDate = "soon";
    EXPECT_EQ(card(bad).expiry, ProductCard::Expiry::None);
}

TEST_F(ProductCardTest, PriceBlockAndSpecs)
{
    Product shirt = cardProduct("shirt", 90000);
    // The detail line shows the number of variants and their summed stock, 2 + 5 = 7.
    shirt.variants = {
            ProductVariant("S", "", 2, "", {}, {}), ProductVariant("M", "", 5, "", {}, {})};
    Product water = cardProduct("water", 5000);
    // With sale units, the card shows the first unit's price, 25,000, not the product's own 5,000.
    // "+2" counts the units beyond the first, so a single unit has no suffix.
    water.units = {ProductUnit("Pack", testmoney::kip(25000), 6, ""),
            ProductUnit("Box", testmoney::kip(95000), 24, ""),
            ProductUnit("Pallet", testmoney::kip(900000), 240, "")};
    Product single = cardProduct("single", 5000);
    single.units = {ProductUnit("Pack", testmoney::kip(25000), 6, "")};
    // A serialized device with none in stock raises the alert on its detail line, while the
    // accessory with 4 in stock does not.
    Product phone = cardProduct("phone", 3000000, true, 0);
    phone.deviceType = "phone";
    phone.serialized = true;
    Product cable = cardProduct("cable", 50000, true, 4);
    cable.deviceType = "accessory";
    // A price for S brings up both sizes, with L shown as 0 when it has none. A price for L alone
    // shows only L.
    Product tea = cardProduct("tea", 15000);
    tea.priceS = testmoney::kip(15000);
    Product coffee = cardProduct("coffee", 15000);
    coffee.priceL = testmoney::kip(20000);
    struct Case
    {
        const char *name;
        Product product;
        const char *price;
        const char *detail;
        bool alert;
    };
    const Case cases[] = {
            {"variants", shirt, "90,000 ກີບ", "2 ໄຊ/ສີ · ເຫຼືອ 7", false},
            {"three units", water, "25,000 ກີບ", "Pack +2", false},
            {"one unit", single, "25,000 ກີບ", "Pack", false},
            {"serial device", phone, "3,000,000 ກີບ", "📱 0 ເຄື່ອງ", true},
            {"device", cable, "50,000 ກີບ", "🎧 4 ອັນ", false},
            {"S priced, L not", tea, "15,000 ກີບ", "S: 15,000 · L: 0", false},
            {"L only", coffee, "15,000 ກີບ", "L: 20,000", false},
            {"one price", cardProduct("plain", 8000), "8,000 ກີບ", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProductCard k = card(c.product);
        EXPECT_EQ(k.price, c.price);
        EXPECT_EQ(k.priceDetail, c.detail);
        EXPECT_EQ(k.detailAlert, c.alert);
    }

    // Size names from the product's category replace the codes S and L. M has no name there, so it
    // falls back to its code.
    categories = {CategoryDef("Drink", "ເຄື່ອງດື່ມ", "drink", "", {{"S", "ນ້ອຍ"}, {"L", "ໃຫຍ່"}})};
    EXPECT_EQ(card(tea).priceDetail, "ນ້ອຍ: 15,000 · ໃຫຍ່: 0");
    EXPECT_EQ(sizeNamesOf(tea, categories).value("M"), "M");

    // Five specs are given, and three separators mean that four of them are shown.
    phone.specs = {{"storage", "128GB"}, {"ram", "8GB"}, {"color", "ດຳ"}, {"cpu", "A1"},
            {"screen", "6.1"}};
    EXPECT_EQ(card(phone).specLine.count(" · "), 3) << "four values at most";
}
