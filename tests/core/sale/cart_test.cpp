/*
 * Drives a sale from the tapped, scanned or searched product to the cart's lines and totals. A
 * product becomes a line, and the cart merges it into an equal line or appends it, asking the
 * stock gate only when tracked stock would be exceeded. Barcode matches and search results are
 * indexes into the product list they were made from, so they are only valid with that list. The
 * wedge turns timed key presses into codes and runs on a hand-moved clock here.
 */
#include "core/counter/barcode_lookup.h"
#include "support/money_values.h"
#include "core/sale/cart.h"
#include "core/sale/product_search.h"
#include "core/sale/scan_wedge.h"

#include "base/clock.h"
#include "core/money/shop_currency.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Stock is untracked unless asked for, so most products here never reach the gate.
Product product(const char *id, double price, bool tracked = false, qint64 stock = 0)
{
    Product p(id, id, testmoney::money(price, "LAK"), "Drink", "");
    p.trackStock = tracked;
    p.stock = stock;
    return p;
}

// The line a tap on a product card makes: one unit of size M at priceM.
CartItem tap(const Product &p, const char *note = "")
{
    CartItem l(p, "M", "", {}, 1, p.priceM);
    l.note = note;
    return l;
}

// Records each time the gate is asked and answers as a shop without negative stock.
struct Gate
{
    int asked = 0;
    bool block = true;
    // The returned function points back to this object, so the Gate must outlive it. It reads
    // block when called, so a change applies to functions handed out before.
    StockGate fn()
    {
        return [this](const QString &, qint64) {
            ++asked;
            return block;
        };
    }
};

} // namespace

TEST(Cart, AddingMergingAndQuantities)
{
    Gate gate;
    Cart cart;
    const Product tea = product("tea", 15000);
    EXPECT_TRUE(cart.add(tap(tea), gate.fn()));
    EXPECT_TRUE(cart.add(tap(tea, " - "), gate.fn())); // a dash note is no note
    ASSERT_EQ(cart.lines().size(), 1);
    EXPECT_EQ(cart.lines()[0].quantity, 2);
    EXPECT_DOUBLE_EQ(cart.lines()[0].totalPrice.toDouble(), 30000);
    // Another note makes another line, because the two teas must be prepared differently.
    cart.add(tap(tea, "ຫວານໜ້ອຍ"), gate.fn());
    EXPECT_EQ(cart.lines().size(), 2);

    CartItem phone = tap(product("phone", 5000000));
    phone.imei = "111";
    cart.add(phone, gate.fn());
    phone.imei = "222";
    cart.add(phone, gate.fn());
    EXPECT_EQ(cart.lines().size(), 4) << "serial units never merge";

    CartItem three(product("rice", 25000), "M", "", {}, 3,
            base::Money::fromDouble(75000, ShopCurrency::kip));
    cart.add(three, gate.fn());
    // Index 4 is the rice: 3 for 75,000 becomes 4 for 100,000.
    cart.changeQty(4, +1, gate.fn());
    EXPECT_DOUBLE_EQ(cart.lines()[4].totalPrice.toDouble(), 100000);
    cart.changeQty(3, -1, gate.fn()); // one serial line removed at quantity 0
    EXPECT_EQ(cart.lines().size(), 4);
    cart.changeQty(99, +1, gate.fn());
    cart.remove(0);
    EXPECT_DOUBLE_EQ(cart.total().toDouble(), 15000 + 5000000 + 100000);
    // No product here tracks stock, so the gate was not consulted once.
    EXPECT_EQ(gate.asked, 0);
}

// Three colas fit the stock of 3 without a question. The fourth tap and the raised quantity each
// ask once, which makes 2, and a refusal leaves the line at 3.
TEST(Cart, StockGateCountsWhatTheCartHolds)
{
    Gate gate;
    Cart cart;
    const Product cola = product("cola", 8000, true, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cart.add(tap(cola), gate.fn()));
    EXPECT_FALSE(cart.add(tap(cola), gate.fn())) << "the fourth tap of a stock of 3";
    cart.changeQty(0, +1, gate.fn());
    EXPECT_EQ(cart.lines()[0].quantity, 3);
    EXPECT_EQ(gate.asked, 2);
    EXPECT_FALSE(addScannedProduct(cart, cola, gate.fn(), ShopCurrency::kip))
            << "scans count the cart too";

    // Packs of 6 at 25,000: three are 18 units, refused at 17.
    Product water = product("water", 5000, true, 17);
    water.units = {ProductUnit("Pack", testmoney::kip(25000), 6, "PK6")};
    const BarcodeMatch m = findBarcode({water}, " PK6 ");
    ASSERT_EQ(m.kind, BarcodeMatch::Kind::Unit);
    const CartItem pack = unitLine(water, water.units[0], ShopCurrency::kip);
    EXPECT_EQ(pack.unitQty, 6);
    Cart packs;
    EXPECT_TRUE(packs.add(pack, gate.fn()));
    EXPECT_TRUE(packs.add(pack, gate.fn()));
    // Stock is counted in single units, not packs: two packs take 12 of 17, a third would need 18.
    EXPECT_FALSE(packs.add(pack, gate.fn()));
    gate.block = false; // negative stock allowed: the gate only warns
    EXPECT_TRUE(packs.add(pack, gate.fn()));
    EXPECT_DOUBLE_EQ(packs.total().toDouble(), 75000);

    EXPECT_EQ(gateAnswer(false), GateAnswer::Block);
    // A remainder of 0 gives the sold-out wording and any left are named by number. The flag
    // chooses between telling the reader to add stock and telling them to ask the shop's manager.
    EXPECT_EQ(outOfStockMessage("Cola", 0, true), "Cola ໝົດສະຕັອກແລ້ວ — ເພີ່ມສະຕັອກກ່ອນ ຈຶ່ງຂາຍໄດ້");
    EXPECT_EQ(outOfStockMessage("Cola", 2, false), "Cola ເຫຼືອພຽງ 2 — ແຈ້ງຫົວໜ້າຮ້ານໃຫ້ເພີ່ມສະຕັອກ");
}

// The total is all in kip, 2 * 30,000 + 40,000. The extra line splits it by the currency each
// product is priced in: 40,000 kip for the rice and 2 * 50 baht for the others.
TEST(Cart, BahtPricedLines)
{
    Product thai = product("thai", 30000);
    thai.priceCurrency = "THB";
    thai.priceForeign = core::UnitCost(50);
    Cart cart;
    cart.add(tap(thai), {});
    cart.add(tap(thai), {});
    cart.add(tap(product("rice", 40000)), {});
    EXPECT_DOUBLE_EQ(cart.total().toDouble(), 100000);
    EXPECT_EQ(cart.thbLine(), "= 40,000 ກີບ + 100 ບາດ");
}

TEST(Cart, BarcodesAndTheWedge)
{
    Product shirt = product("shirt", 90000);
    // The shirt and its first variant share a code, and the variant must win because it says which
    // size was scanned. It has no price of its own, so its line takes the shirt's 90,000.
    shirt.barcode = "SHARED";
    shirt.variants = {ProductVariant("L", "Red", 4, "SHARED", {}, {}),
            ProductVariant("M", "", 4, "  ", {}, {})};
    Product plain = product("plain", 12000);
    plain.barcode = "P1";
    const QList<Product> all = {plain, shirt};
    BarcodeMatch m = findBarcode(all, "SHARED");
    ASSERT_EQ(m.kind, BarcodeMatch::Kind::Variant);
    EXPECT_DOUBLE_EQ(
            variantLine(all[m.product], all[m.product].variants[m.entry], ShopCurrency::kip)
                    .totalPrice.toDouble(),
            90000);
    // A blank scan finds nothing, even though variant M has a blank barcode stored.
    EXPECT_EQ(findBarcode(all, "  ").kind, BarcodeMatch::Kind::None);
    EXPECT_EQ(findBarcode(all, "p1").kind, BarcodeMatch::Kind::None) << "case-sensitive";
    EXPECT_EQ(findBarcode(all, "https://w/s/_j/s1.HLD-1-ab").kind, BarcodeMatch::Kind::HoldLink);

    Cart cart;
    addScannedProduct(cart, plain, {}, ShopCurrency::kip);
    addScannedProduct(cart, plain, {}, ShopCurrency::kip);
    EXPECT_EQ(cart.lines().size(), 1);
    EXPECT_DOUBLE_EQ(cart.lines()[0].totalPrice.toDouble(), 24000);

    base::ManualClock clock(1000000);
    ScanWedge wedge(clock);
    // The clock moves once before the text, so its characters arrive together and the gap lies in
    // front of the first. Characters are never reported as handled, so they still reach whatever
    // else listens for keys.
    auto type = [&](const QString &text, qint64 gapMs) {
        clock.advance(gapMs);
        for (QChar c : text)
            EXPECT_FALSE(wedge.key({true, false, QString(c), false}).handled);
    };
    type("AB", 10);
    type("C", 600); // the pause starts a new code
    ScanWedge::Result r = wedge.key({true, true, {}, false});
    EXPECT_FALSE(r.code) << "one character after the pause";
    type("885", 600);
    clock.advance(20);
    r = wedge.key({true, true, {}, false});
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.code, QString("885"));
    // A newline arriving as text does not finish a code; only the Enter flag, the second field,
    // does.
    type("123\n", 600);
    EXPECT_EQ(wedge.key({true, false, "\n", false}).code, std::nullopt);
    type("999", 600);
    EXPECT_FALSE(wedge.key({true, true, {}, true}).code) << "a focused text field keeps its keys";
}

TEST(Cart, SearchAndRecipes)
{
    Product coke = product("coke", 8000);
    coke.name = "Coke Zero";
    Product tee = product("tee", 50000);
    tee.name = "T-shirt";
    tee.variants = {ProductVariant("L", "", 1, "COKE", {}, {})};
    Product syrup = product("syrup", 1000);
    syrup.name = "Coke syrup";
    syrup.isIngredient = true;
    const QList<Product> all = {coke, tee, syrup};
    ProductSearch search;
    search.setCatalogue(all, 1);
    // The first hit is by name and the second by a variant's barcode, without regard to case. The
    // syrup matches by name but is an ingredient, so it is never offered for sale.
    EXPECT_EQ(search.search("coke"), (QList<qsizetype>{0, 1}));
    EXPECT_EQ(search.search("coke z"), (QList<qsizetype>{0}));
    EXPECT_EQ(search.search(""), (QList<qsizetype>{0, 1}));
    EXPECT_FALSE(productMatches(syrup, "coke"));

    // One latte uses 0.5 milk: a stock of 0 cannot cover it and a stock of 1 can. Only a line for
    // both sizes counts, since with a size-L line another size can still be sold.
    Product milk = product("milk", 0, true, 0);
    Product latte = product("latte", 25000);
    latte.recipe = {RecipeLine("milk", "Milk", 0.5, 0, 0, "both")};
    EXPECT_TRUE(recipeOutOfStock(latte, {milk}));
    milk.stock = 1;
    EXPECT_FALSE(recipeOutOfStock(latte, {milk}));
    latte.recipe = {RecipeLine("milk", "Milk", 0.5, 0, 0, "L")};
    milk.stock = 0;
    EXPECT_FALSE(recipeOutOfStock(latte, {milk})) << "a size-L line never greys the card";
}
