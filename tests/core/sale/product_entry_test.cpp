/*
 * Checks how a product becomes cart lines at the point of sale, from the route picked for it to
 * the finished line. The first test settles which route wins when a product fits several, and the
 * next ones build lines directly, through the variant picker, from a scanned barcode, from order
 * options and as add-ons. Products are built in memory by two small helpers, and the tests share
 * no state. Where a cart is involved, the order of calls matters, since lines already in it reduce
 * what can still be sold.
 */
#include "core/counter/barcode_lookup.h"
#include "support/money_values.h"
#include "core/money/shop_currency.h"
#include "core/sale/add_on.h"
#include "core/sale/order_options.h"
#include "core/sale/sale_route.h"
#include "core/sale/variant_choice.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// The id doubles as the name, so an expected text such as "shirt (L)" or "padthai" cannot show
// which of the two was used. Give them different values when a test has to tell them apart.
Product entryProduct(const char *id, double price, const char *category = "Food")
{
    return Product(id, id, testmoney::money(price, "LAK"), category, "");
}

// The category is fixed to "Topping", while forKind ("food", "drink" or "all") decides which kinds
// of product the topping is offered with. An ingredient keeps the same category and is told apart
// by its flag alone.
Product topping(const char *id, double price, const char *forKind, bool ingredient = false)
{
    Product t = entryProduct(id, price, "Topping");
    t.toppingFor = forKind;
    t.isIngredient = ingredient;
    return t;
}

// Routes are compared as text so that a failed check prints "unit" or "variant" instead of an enum
// value. A route added without a case here would read "?", and two such routes would compare
// equal.
const char *routeName(SaleRoute r)
{
    switch (r) {
    case SaleRoute::Serial:
        return "serial";
    case SaleRoute::Straight:
        return "straight";
    case SaleRoute::Variant:
        return "variant";
    case SaleRoute::Unit:
        return "unit";
    case SaleRoute::Options:
        return "options";
    }
    return "?";
}

} // namespace

// Most products here qualify for more than one route, so each expected value pins the precedence
// and not just the condition of one route.
TEST(ProductEntry, RoutesInOrder)
{
    const QList<Product> foodTopping = {topping("egg", 5000, "food")};
    const QList<Product> drinkTopping = {topping("pearl", 5000, "drink")};
    const QList<Product> ingredientTopping = {topping("syrup", 0, "all", true)};

    // The phone is serialized, has a device type and a variant, and comes with a drink kind and a
    // fitting topping. Serial has to win over all of these at once.
    Product phone = entryProduct("phone", 3000000, "Drink");
    phone.serialized = true;
    phone.deviceType = "phone";
    phone.variants = {ProductVariant("128GB", "ດຳ", 2, "", {}, {})};
    // The cable has a large price, a drink kind and a drink topping, each of which could lead to
    // the options. Its device type alone must send it straight.
    Product cable = entryProduct("cable", 50000, "Drink");
    cable.deviceType = "accessory";
    cable.priceL = testmoney::kip(60000);
    // With both a variant and a unit, the shirt shows that variants are asked for first.
    Product shirt = entryProduct("shirt", 90000);
    shirt.variants = {ProductVariant("L", "", 1, "", {}, {})};
    shirt.units = {ProductUnit("Pack", testmoney::kip(250000), 3, "")};
    Product water = entryProduct("water", 5000);
    water.units = {ProductUnit("Pack", testmoney::kip(25000), 6, "")};
    Product sized = entryProduct("noodle", 30000);
    sized.priceL = testmoney::kip(35000);
    const Product soap = entryProduct("soap", 10000, "Household");
    const Product extra = topping("cheese", 5000, "all");

    struct Case
    {
        const char *name;
        Product product;
        QString kind;
        QList<Product> products;
        SaleRoute route;
    };
    // The kind is handed to saleRoute as its own argument, so the soap can be tried as "retail"
    // against each topping list. Only the list changes between its four rows, which isolates the
    // effect of the topping.
    const Case cases[] = {
            {"serial beats variants", phone, "drink", drinkTopping, SaleRoute::Serial},
            {"a device goes straight, sizes or not", cable, "drink", drinkTopping,
                    SaleRoute::Straight},
            {"variants before units", shirt, "food", {}, SaleRoute::Variant},
            {"units", water, "drink", {}, SaleRoute::Unit},
            {"a topping itself", extra, "topping", foodTopping, SaleRoute::Straight},
            {"a drink by its kind", entryProduct("tea", 15000, "Drink"), "drink", {},
                    SaleRoute::Options},
            {"a spicy dish", entryProduct("tam", 20000, "YumTum"), "spicy", {}, SaleRoute::Options},
            {"sizes", sized, "food", {}, SaleRoute::Options},
            {"a food topping suits retail", soap, "retail", foodTopping, SaleRoute::Options},
            {"a drink topping does not", soap, "retail", drinkTopping, SaleRoute::Straight},
            {"an ingredient is no topping", soap, "retail", ingredientTopping, SaleRoute::Straight},
            {"nothing to choose", soap, "retail", {}, SaleRoute::Straight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(routeName(saleRoute(c.product, c.kind, c.products)), routeName(c.route));
    }

    // With no category definitions the kind is inferred from the category's name, giving "drink"
    // for Coffee. The second call supplies a definition of Coffee with the kind "food", and that
    // overrides the inference.
    EXPECT_EQ(saleKindOf(entryProduct("latte", 25000, "Coffee"), {}), "drink");
    EXPECT_EQ(saleKindOf(entryProduct("latte", 25000, "Coffee"),
                      {CategoryDef("Coffee", "ກາເຟ", "box", "food")}),
            "food")
            << "the shop's own kind wins";
}

// Each line builder is called directly, without going through saleRoute, to check which fields it
// fills and how it prices the quantity.
TEST(ProductEntry, LinesOfEachRoute)
{
    Product water = entryProduct("water", 5000);
    // The quantity counts packs, not pieces: 3 packs at 25,000 make 75,000, and unitQty carries
    // the 6 pieces of one pack separately. The product's own price of 5,000 plays no part.
    const CartItem pack = unitLine(
            water, ProductUnit("Pack", testmoney::kip(25000), 6, ""), ShopCurrency::kip, 3);
    EXPECT_EQ(pack.size, "Pack");
    EXPECT_EQ(pack.quantity, 3);
    EXPECT_EQ(pack.unitQty, 6);
    EXPECT_DOUBLE_EQ(pack.totalPrice.toDouble(), 75000);

    Product shirt = entryProduct("shirt", 90000);
    // The variant has an empty price, so the product's 90,000 is used: 2 × 90,000 = 180,000. The
    // label joins size and colour with a middle dot.
    const CartItem red =
            variantLine(shirt, ProductVariant("L", "Red", 4, "", {}, {}), ShopCurrency::kip, 2);
    EXPECT_EQ(red.variantLabel, "L · Red");
    EXPECT_DOUBLE_EQ(red.totalPrice.toDouble(), 180000) << "a 0 price sells at priceM";

    // The storage size goes into variantLabel while size stays "Normal", so the two fields must
    // not be mixed up when a line is read. No quantity is passed, as the line stands for one
    // serial number.
    const CartItem unit =
            serialLine(entryProduct("phone", 3000000), "3521", "128GB", 12, ShopCurrency::kip);
    EXPECT_EQ(unit.size, "Normal");
    EXPECT_EQ(unit.imei, "3521");
    EXPECT_EQ(unit.variantLabel, "128GB");
    EXPECT_EQ(unit.warrantyMonths, 12);
}

// The last constructor argument says whether selling below zero is allowed. While it is false, the
// stock less what the cart already holds limits both the choice and the quantity.
TEST(ProductEntry, VariantChoiceCountsTheCart)
{
    Product shirt = entryProduct("shirt", 90000);
    shirt.variants = {ProductVariant("S", "", 0, "", {}, {}),
            ProductVariant("M", "", 3, "", {}, {}),
            ProductVariant("L", "", 2, "", testmoney::kip(100000), {})};

    // S has no stock, so the picker opens on index 1, M. The quantity starts at 1 and four raises
    // would reach 5, but M's stock stops it at 3.
    VariantChoice fresh(shirt, Cart(), false);
    EXPECT_EQ(fresh.chosen(), 1) << "the first with stock";
    for (int i = 0; i < 4; ++i)
        fresh.raise();
    EXPECT_EQ(fresh.quantity(), 3);
    EXPECT_FALSE(fresh.canRaise());
    // Switching from M to L cuts the quantity from 3 to L's stock of 2. L has a price of its own,
    // so the total is 2 × 100,000 and not 2 × 90,000.
    fresh.choose(2);
    EXPECT_EQ(fresh.quantity(), 2) << "brought within the stock of L";
    EXPECT_DOUBLE_EQ(fresh.total(ShopCurrency::kip).toDouble(), 200000);
    fresh.choose(0);
    EXPECT_EQ(fresh.chosen(), 2) << "a variant with nothing left is not picked";

    // Three M already in the cart: M has nothing left, so the picker opens on L.
    Cart cart;
    cart.add(variantLine(shirt, shirt.variants[1], ShopCurrency::kip, 3), {});
    VariantChoice again(shirt, cart, false);
    EXPECT_EQ(again.chosen(), 2);
    EXPECT_FALSE(again.canPick(1));
    // The shown variants carry the remaining stock: 3 in stock less 3 in the cart leaves 0.
    EXPECT_EQ(again.shownVariants()[1].stock, 0);

    Product gone = shirt;
    for (ProductVariant &v : gone.variants)
        v.stock = 0;
    // When no variant has stock the choice falls back to index 0 instead of an invalid index, and
    // it is canConfirm that keeps it from being sold.
    VariantChoice none(gone, Cart(), false);
    EXPECT_EQ(none.chosen(), 0);
    EXPECT_FALSE(none.canRaise());
    EXPECT_FALSE(none.canConfirm());

    // The same empty stock with selling below zero allowed: 1 plus four raises gives 5, and
    // changing to L does not cut it down.
    VariantChoice below(gone, Cart(), true);
    for (int i = 0; i < 4; ++i)
        below.raise();
    below.choose(2);
    EXPECT_EQ(below.quantity(), 5) << "selling below zero keeps the quantity";
    EXPECT_TRUE(below.canConfirm());
}

// Several barcodes collide on purpose, so the results show the order of the search: a variant's
// code, then a unit's, ahead of a product's own code.
TEST(ProductEntry, ScansInTheCountersOrder)
{
    // The shirt and its only variant share one code. The "(L)" in the confirmation proves that the
    // variant was matched, as a match on the product could not name a size.
    Product shirt = entryProduct("shirt", 90000);
    shirt.barcode = "SAME";
    shirt.variants = {ProductVariant("L", "", 1, "SAME", {}, {})};
    Product water = entryProduct("water", 5000);
    water.barcode = "W6";
    water.units = {ProductUnit("Pack", testmoney::kip(25000), 6, "PK")};
    Product plain = entryProduct("plain", 12000);
    plain.barcode = "PK"; // a unit beats a product
    Product boxed = entryProduct("boxed", 8000);
    boxed.barcode = "BOX";
    boxed.units = {ProductUnit("Box", testmoney::kip(80000), 10, "")};
    // The product called plain comes first and has the same code as the pack of water. A search
    // that simply took the first match in the list would therefore fail the check on "PK".
    const QList<Product> all = {plain, shirt, water, boxed};

    int asked = 0;
    // The gate counts its calls and then returns true, which stops the sale. The comma expression
    // does both in one return statement.
    const StockGate block = [&asked](const QString &, qint64) { return ++asked, true; };
    Cart cart;
    ScanOutcome out = addByBarcode(cart, all, "SAME", block, ShopCurrency::kip);
    ASSERT_EQ(out.kind, ScanOutcome::Kind::Added);
    EXPECT_EQ(out.confirmation, "✅ shirt (L)");
    EXPECT_EQ(addByBarcode(cart, all, "SAME", block, ShopCurrency::kip).kind,
            ScanOutcome::Kind::Refused)
            << "the one L is already in the cart";
    // Only the second scan of the shirt reached the gate. The first was covered by the stock of 1,
    // so the gate is not consulted while there is enough.
    EXPECT_EQ(asked, 1);

    // The spaces around the code are ignored, and the pack goes in with its 6 pieces even though
    // the product itself was not scanned.
    out = addByBarcode(cart, all, " PK ", block, ShopCurrency::kip);
    EXPECT_EQ(out.confirmation, "✅ water (Pack)");
    EXPECT_EQ(cart.lines().last().unitQty, 6);
    // This is the product's own code, and the product is also sold by the box, so the cashier has
    // to pick a unit and nothing is added yet.
    EXPECT_EQ(addByBarcode(cart, all, "BOX", block, ShopCurrency::kip).kind,
            ScanOutcome::Kind::UnitPicker);
    EXPECT_EQ(addByBarcode(cart, all, "nothing", block, ShopCurrency::kip).kind,
            ScanOutcome::Kind::NotFound);
    // A blank scan is reported as Nothing, apart from NotFound, so that it need not be shown as an
    // unknown code.
    EXPECT_EQ(addByBarcode(cart, all, "  ", block, ShopCurrency::kip).kind,
            ScanOutcome::Kind::Nothing);
    out = addByBarcode(cart, all, "https://w/s/_j/s1.HLD-1-ab", block, ShopCurrency::kip);
    EXPECT_EQ(out.kind, ScanOutcome::Kind::HoldLink);
    EXPECT_EQ(out.holdShopId, "s1");
    // Only the shirt and the pack of water made it into the cart; the refused, unknown, blank and
    // link scans left it unchanged.
    EXPECT_EQ(cart.lines().size(), 2);
}

// Walks the options of a drink, a spicy dish and a sized product, checking the price and the texts
// that reach the cart line.
TEST(ProductEntry, OptionsMakeTheLine)
{
    Product milkTea = entryProduct("milktea", 20000, "Drink");
    const QList<Product> toppings = {topping("pearl", 5000, "drink"),
            topping("jelly", 3000, "all"), topping("egg", 4000, "food")};
    // No kind is given here, so it comes from the category. Pearl (drink) and jelly (all) are
    // offered, and egg (food) is left out.
    OrderOptions drink(milkTea, toppings, std::nullopt, {});
    EXPECT_TRUE(drink.isDrink()) << "inferred from Drink";
    ASSERT_EQ(drink.offeredToppings().size(), 2);
    drink.toggleTopping(toppings[0]);
    drink.toggleTopping(toppings[1]);
    drink.raise();
    // Toppings are charged for each cup: (20,000 + 5,000 + 3,000) × 2 = 56,000.
    EXPECT_EQ(drink.lineTotal(ShopCurrency::kip).units(), 56000);
    drink.lower();
    // The first call brings the quantity from 2 to 1, and this one has no effect because 1 is the
    // lowest.
    drink.lower();
    EXPECT_EQ(drink.quantity(), 1);
    // A second toggle takes the topping off again, so only jelly remains on the line.
    drink.toggleTopping(toppings[0]);
    CartItem l = drink.line(ShopCurrency::kip);
    EXPECT_EQ(l.size, "Normal");
    EXPECT_EQ(l.ice, "ປົກກະຕິ");
    EXPECT_EQ(l.toppings.size(), 1);
    EXPECT_TRUE(l.sizeLabel.isEmpty());

    // A spicy dish has no field for its level, so the level is written into the note, and ice
    // stays empty.
    OrderOptions tam(entryProduct("tam", 25000, "YumTum"), toppings, QString("spicy"), {});
    EXPECT_EQ(tam.line(ShopCurrency::kip).note, "ເຜັດ: ປົກກະຕິ");
    EXPECT_TRUE(tam.line(ShopCurrency::kip).ice.isEmpty());
    EXPECT_EQ(tam.offeredToppings().size(), 2) << "jelly and egg: a spicy dish is food";
    tam.setNote("ບໍ່ໃສ່ຜັກ");
    tam.setSpiciness("ເຜັດຫຼາຍ");
    // The customer's own note comes first and the spiciness follows after a comma.
    EXPECT_EQ(tam.line(ShopCurrency::kip).note, "ບໍ່ໃສ່ຜັກ, ເຜັດ: ເຜັດຫຼາຍ");

    Product coffee = entryProduct("coffee", 15000, "Coffee");
    coffee.priceS = testmoney::kip(12000);
    coffee.priceL = testmoney::kip(18000);
    // The label for S is blank and L has none, while M has a real one. A blank label counts as no
    // label, so S shows its code on the chip and leaves sizeLabel empty on the line.
    OrderOptions sized(coffee, {}, QString("drink"),
            {{"S", "  "}, {"M", "ຈອກກາງ"}});
    EXPECT_EQ(sized.sizeCodes(), (QStringList{"S", "M", "L"}));
    EXPECT_EQ(sized.sizeChipText("S", ShopCurrency::kip), "S (12,000)");
    EXPECT_EQ(sized.sizeChipText("M", ShopCurrency::kip), "ຈອກກາງ (15,000)");
    EXPECT_EQ(sized.line(ShopCurrency::kip).sizeLabel, "ຈອກກາງ");
    sized.setSize("S");
    EXPECT_DOUBLE_EQ(sized.line(ShopCurrency::kip).totalPrice.toDouble(), 12000);
    EXPECT_TRUE(sized.line(ShopCurrency::kip).sizeLabel.isEmpty());
    // A price of zero removes a size from the offer, so only M and L remain.
    coffee.priceS = testmoney::kip(0);
    OrderOptions ml(coffee, {}, QString("drink"), {});
    EXPECT_EQ(ml.sizeCodes(), (QStringList{"M", "L"}));
    ml.setSize("S"); // a hidden size prices as M
    EXPECT_EQ(ml.lineTotal(ShopCurrency::kip).units(), 15000);
}

// Covers which toppings may be added to a dish already ordered, and the separate cart lines they
// turn into.
TEST(ProductEntry, AddOns)
{
    Product egg = topping("egg", 5000, "food");
    egg.image = "data:image/png;base64,AAAA";
    Product pork = topping("pork", 3000, "all");
    pork.image = "assets/pork.png";
    const QList<Product> products = {egg, topping("pearl", 5000, "drink"), pork,
            topping("syrup", 1000, "all", true), entryProduct("rice", 10000)};
    struct Case
    {
        const char *kind;
        QStringList ids;
    };
    // The ids are expected in the order of the product list. Syrup is left out as an ingredient
    // and rice because it is no topping; an empty kind gets the same choices as food.
    const Case cases[] = {{"drink", {"pearl", "pork"}}, {"food", {"egg", "pork"}},
            {"spicy", {"egg", "pork"}}, {"", {"egg", "pork"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QStringList ids;
        for (const Product &p : addOnChoices(products, c.kind))
            ids << p.id;
        EXPECT_EQ(ids, c.ids);
    }

    // Three plates are ordered here so that the add-on's own quantity of 2 can be told apart from
    // the plate's.
    CartItem plate(entryProduct("padthai", 30000), "Normal", "", {}, 3,
            base::Money::fromDouble(90000, ShopCurrency::kip));
    EXPECT_TRUE(canAddOnTo(plate));
    // Each topping becomes its own line and is multiplied by 2, not by the plate's 3: 2 × 5,000 =
    // 10,000 for egg and 2 × 3,000 = 6,000 for pork. The note is trimmed on the way.
    const QList<CartItem> lines =
            addOnLines(plate, {{egg, pork}, 2, "  ບໍ່ສຸກຫຼາຍ "}, ShopCurrency::kip);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].totalPrice.toDouble(), 10000);
    EXPECT_DOUBLE_EQ(lines[1].totalPrice.toDouble(), 6000);
    EXPECT_EQ(lines[0].quantity, 2);
    EXPECT_EQ(lines[0].note, "ບໍ່ສຸກຫຼາຍ");
    EXPECT_EQ(lines[0].addOnTo, "padthai");
    EXPECT_EQ(lines[0].addOnCat, "Food");
    EXPECT_TRUE(lines[0].product.image.isEmpty()) << "an inline picture is dropped";
    EXPECT_EQ(lines[1].product.image, "assets/pork.png");
    EXPECT_FALSE(canAddOnTo(lines[0])) << "an add-on takes none";
    // A topping sold by itself cannot take add-ons either, even though it has no parent dish.
    EXPECT_FALSE(canAddOnTo(
            CartItem(pork, "Normal", "", {}, 1, base::Money::fromDouble(3000, ShopCurrency::kip))));
    EXPECT_TRUE(addOnLines(plate, {}, ShopCurrency::kip).isEmpty());
}
