/*
 * Fixes the stored JSON form of cart lines and orders: key order, number kinds, which keys are
 * left out, and what the readers accept, default or refuse. Most tests start from orderLine() or
 * minimalOrder(), change a key or two, read the result with fromJson and compare the fields or the
 * text written again by toJson. Amounts become Money when read, rounded to the unit of their
 * currency, so the currency passed in or named by the order affects the result. Expected local
 * dates are in Vientiane time (UTC+7), and orderReadClock stands in as the time of reading for
 * orders without a date.
 */
#include "core/sale/order.h"

#include "base/clock.h"
#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

// The clock a record without a readable time is read on.
const base::ManualClock orderReadClock;

} // namespace

using namespace core;
using base::Json;

namespace {

Product coffee()
{
    return Product("p1", "ກາເຟ", testmoney::kip(15000), "Drink", "");
}

// The defaults agree with coffee(): two units at 15000 make the line total of 30000. A caller that
// changes qty must pass a matching total, since nothing here derives one from the other.
CartItem orderLine(qint64 qty = 2, double total = 30000.0)
{
    return CartItem(
            coffee(), "M", "ນ້ຳກ້ອນໜ້ອຍ", {}, qty, base::Money::fromDouble(total, ShopCurrency::kip));
}

// Holds just the keys the reader cannot do without. The refusal cases further down take away id,
// items or totalAmount in turn, and each time reading throws.
Json minimalOrder()
{
    Json m = Json::object();
    m["id"] = "INV-1";
    m["items"] = Json::array({orderLine().toJson()});
    m["totalAmount"] = 30000.0;
    return m;
}

// 2025-03-01T14:05:09.123 in Vientiane (UTC+7).
constexpr qint64 saleMs = 1740812709123;

} // namespace

TEST(CartItem, WritesKeysInOrderAndOptionalLabelsOnlyWhenSet)
{
    CartItem item = orderLine();
    Json out = item.toJson();
    std::vector<std::string> keys;
    // The keys are collected in iteration order, so this compares their written order and not
    // merely their presence.
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
            (std::vector<std::string>{"product", "size", "ice", "toppings", "quantity",
                    "totalPrice", "note", "unitQty", "variantLabel", "imei", "warrantyMonths"}));
    // Amounts are written as real numbers and counts as integers. The distinction matters on the
    // way back, because the reader refuses a quantity written as 2.0.
    EXPECT_EQ(out["totalPrice"].dump(), "30000.0");
    EXPECT_EQ(out["quantity"].dump(), "2");

    item.sizeLabel = "ຈອກກາງ";
    item.addOnCat = "Drink";
    out = item.toJson();
    // The optional labels follow the last fixed key. They were absent from the list above because
    // both were empty.
    auto it = out.find("warrantyMonths");
    EXPECT_EQ((++it).key(), "sizeLabel");
    EXPECT_EQ((++it).key(), "addOnCat");
}

TEST(CartItem, ReaderDefaultsAndRefusals)
{
    Json m = orderLine().toJson();
    // A missing unitQty reads as 1 and a missing note is accepted, while an imei stored as a
    // number is turned into its digits as text.
    m.erase("unitQty");
    m.erase("note");
    m["imei"] = 356938035643809;
    EXPECT_EQ(CartItem::fromJson(m, ShopCurrency::kip).unitQty, 1);
    EXPECT_EQ(CartItem::fromJson(m, ShopCurrency::kip).imei, QStringLiteral("356938035643809"));
    // unitQty accepts a whole real such as 2.0, unlike quantity, which is refused in that form in
    // the table below.
    m["unitQty"] = 2.0;
    EXPECT_EQ(CartItem::fromJson(m, ShopCurrency::kip).unitQty, 2);
    // total_price is an accepted second spelling of the key, read here with totalPrice removed.
    m["total_price"] = m["totalPrice"];
    m.erase("totalPrice");
    EXPECT_DOUBLE_EQ(CartItem::fromJson(m, ShopCurrency::kip).totalPrice.toDouble(), 30000.0);

    struct Bad
    {
        const char *name;
        const char *key;
        Json value;
    };
    // Each entry spoils one key of an otherwise valid line. A null value means that the key is
    // removed, not that null is stored.
    const Bad bad[] = {
            {"RealQuantity", "quantity", Json(2.0)},
            {"NoQuantity", "quantity", Json()},
            {"TextTotal", "totalPrice", Json("30000")},
            {"NoSize", "size", Json()},
            {"NumericIce", "ice", Json(1)},
            {"ToppingsNotList", "toppings", Json::object()},
            {"ToppingNotMap", "toppings", Json::array({1})},
            {"ProductWithoutPrice", "product",
                    Json::parse(R"({"id":"p","name":"n","category":"c","image":""})")},
            {"NumericNote", "note", Json(5)},
            {"TextUnitQty", "unitQty", Json("2")},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.name);
        // A fresh line for each case keeps one bad key from hiding the effect of the next.
        Json m2 = orderLine().toJson();
        if (b.value.is_null())
            m2.erase(b.key);
        else
            m2[b.key] = b.value;
        EXPECT_THROW(CartItem::fromJson(m2, ShopCurrency::kip), base::DecodeError);
    }
}

TEST(CartItem, UnitPriceQuantityAndSizeText)
{
    CartItem item = orderLine(2, 30000.0);
    // Changing the quantity scales the total along with it: 30000 for two becomes 45000 for three.
    item.setQuantity(3);
    EXPECT_DOUBLE_EQ(item.totalPrice.toDouble(), 45000.0);
    // With a quantity of 0 there is nothing to divide by, so the line total itself serves as the
    // unit price.
    EXPECT_DOUBLE_EQ(orderLine(0, 5000.0).unitPrice().toDouble(), 5000.0);

    // The size "Normal" is shown as no text at all. Other sizes show their code, unless sizeLabel
    // is set, which then wins and is trimmed.
    CartItem normal(coffee(), "Normal", "", {}, 1, base::Money::fromDouble(1, ShopCurrency::kip));
    EXPECT_EQ(normal.sizeText(), QString());
    CartItem m = orderLine();
    EXPECT_EQ(m.sizeText(), QStringLiteral("M"));
    m.sizeLabel = "  ຈອກກາງ ";
    EXPECT_EQ(m.sizeText(), QStringLiteral("ຈອກກາງ"));
}

TEST(CartItem, TotalIsMoneyMadeOnceAndScaledWithoutRoundingTwice)
{
    // A line made from a number is rounded once to the kip; a quantity change scales the total
    // itself, so a unit price with a fraction never rounds before it is multiplied.
    const struct
    {
        const char *name;
        qint64 qty;
        double made;
        // unit is rounded for reading only, while scaled is worked out from total. In
        // ThirdsStayWhole, 10000 / 3 reads as 3333, but six units give 10000 * 6 / 3 = 20000, not
        // 3333 * 6 = 19998. In MadeFromAFraction, 300.8 becomes 301 and one unit reads as 151, yet
        // four units cost 301 * 4 / 2 = 602, not 604.
        qint64 total, unit, newQty, scaled;
    } cases[] = {
            {"Whole", 2, 30000, 30000, 15000, 3, 45000},
            {"MadeFromAFraction", 2, 300.8, 301, 151, 4, 602},
            {"ThirdsStayWhole", 3, 10000, 10000, 3333, 6, 20000},
            {"ThirdsToSeven", 3, 29997, 29997, 9999, 7, 69993},
            {"BelowOneUnitIsTheUnit", 0, 5000, 5000, 5000, 2, 10000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CartItem item = orderLine(c.qty, c.made);
        EXPECT_EQ(item.totalPrice, base::Money::ofUnits(c.total, ShopCurrency::kip));
        EXPECT_EQ(item.unitPrice(), base::Money::ofUnits(c.unit, ShopCurrency::kip));
        // A line whose quantity is 0 is scaled as if it held one unit, so 5000 becomes 10000 for
        // two.
        item.setQuantity(c.newQty);
        EXPECT_EQ(item.totalPrice, base::Money::ofUnits(c.scaled, ShopCurrency::kip));
    }
}

TEST(Order, DefaultOrderWritesNullsAndLeavesOutEmptyOptionals)
{
    const Order o("INV-1", "Noy", DateTime::fromMs(saleMs), {orderLine()}, "Cash",
            base::Money::fromDouble(30000, ShopCurrency::kip),
            base::Money::fromDouble(0, ShopCurrency::kip),
            base::Money::fromDouble(30000, ShopCurrency::kip), 7);
    const Json out = o.toJson();
    const QByteArray text = base::dumpJson(out);
    // The date is written twice, as local text and as epoch milliseconds. Only the text is read
    // back, as the DateForms test shows.
    EXPECT_TRUE(text.startsWith(
            R"({"id":"INV-1","queueNumber":7,"date":"2025-03-01T14:05:09.123","dateMs":1740812709123,"items":[)"));
    // Two kinds of unset field appear here. Some, such as memberId and voidReason, are written as
    // null, while cashierId, the discount currency and the hold fields leave no key at all.
    // Matching up to the closing brace proves that nothing follows slipImage.
    EXPECT_TRUE(text.endsWith(
            R"("totalAmount":30000.0,"discount":0.0,"finalAmount":30000.0,"cashierName":"Noy",)"
            R"("paymentMethod":"Cash","orderType":"Take-away","memberId":null,"tableName":null,)"
            R"("pointsEarned":0,"pointsRedeemed":0,"status":"completed","voidReason":null,)"
            R"("splitPayments":null,"deliveryAddress":null,"customerPhone":null,"deliveryFee":0.0,)"
            R"("deliveryStatus":null,"branchId":null,"deliveryLat":null,"deliveryLng":null,)"
            R"("promoDiscount":0.0,"promoFreeQty":0,"creditBalance":0.0,"amountReceived":0.0,)"
            R"("memberName":"","paidCurrency":"LAK","paidForeignAmount":0.0,"exchangeRate":0.0,)"
            R"("plate":"","workerName":"","workerCommission":0.0,"paymentStatus":"","slipImage":""})"))
            << text.constData();

    const Order back = Order::fromJson(out, ShopCurrency::kip, orderReadClock);
    // The missing deposit method reads as "Cash", but that default must not leak into the output:
    // the rewritten text below has to equal the original.
    EXPECT_EQ(back.holdDepositMethod, QStringLiteral("Cash"));
    EXPECT_EQ(back.discountCcy, QString());
    EXPECT_EQ(back.holdNo, 0);
    EXPECT_EQ(base::dumpJson(back.toJson()), text);
}

TEST(Order, FullRoundTripKeepsEveryKeyAndKind)
{
    // The extra 456 microseconds give the date text six decimals, while dateMs keeps whole
    // milliseconds and still ends in 123.
    Order o("INV-2", "Noy", DateTime::fromMicros(saleMs * 1000 + 456), {orderLine()}, "Split",
            base::Money::fromDouble(30000, ShopCurrency::kip),
            base::Money::fromDouble(5000, ShopCurrency::kip),
            base::Money::fromDouble(25000, ShopCurrency::kip), 0);
    o.cashierId = "u1";
    o.memberId = "m1";
    o.tableName = "T3";
    // One amount is a real and the other an integer, so the round trip covers both number kinds.
    o.splitPayments = Json::parse(R"({"Cash":10000.0,"Transfer":15000})");
    o.deliveryLat = 17.96;
    o.deliveryLng = 102.6;
    // The currency is set first because the amount on the next line is built with it. The same
    // order applies to changeCcy and changeForeign.
    o.discountCcy = "THB";
    o.discountNative = base::Money::fromDouble(5, o.discountCcy);
    o.discountKip = testmoney::kip(5000);
    o.changeCcy = "THB";
    o.changeForeign = base::Money::fromDouble(10, o.changeCcy);
    o.paidKipExtra = testmoney::kip(2000);
    o.holdId = "H1";
    o.holdNo = 4;
    o.holdDeposit = testmoney::kip(1000);
    o.holdDepositMethod = "Transfer";
    const QByteArray text = base::dumpJson(o.toJson());
    // These checks fix the place of the optional keys, not just their presence: cashierId directly
    // after cashierName, the discount and change keys just before plate, and the hold keys at the
    // very end.
    EXPECT_TRUE(text.contains(R"("date":"2025-03-01T14:05:09.123456","dateMs":1740812709123,)"));
    EXPECT_TRUE(text.contains(R"("cashierName":"Noy","cashierId":"u1","paymentMethod")"));
    EXPECT_TRUE(text.contains(
            R"("discountCcy":"THB","discountNative":5.0,"discountKip":5000.0,"changeCcy":"THB",)"
            R"("changeForeign":10.0,"paidKipExtra":2000.0,"plate")"));
    EXPECT_TRUE(text.endsWith(
            R"("holdId":"H1","holdNo":4,"holdDeposit":1000.0,"holdDepositMethod":"Transfer"})"));
    EXPECT_EQ(base::dumpJson(Order::fromJson(base::parseJson(text), ShopCurrency::kip, orderReadClock).toJson()),
            text);
}

TEST(Order, StoredAmountsComeBackAsTheNumbersTheyWere)
{
    // Whole amounts of the shop's currency and foreign cents are written back exactly as they
    // were stored. A fraction below the unit (older sales kept 9005.4 kip, the lines too) is
    // read rounded once, half away from zero, and written back so.
    struct Case
    {
        const char *name;
        const char *shop;
        Json extra; // keys set on the stored map
        const char *key; // the amount under test; "line" is the first line's totalPrice
        Json stored;
        // The value expected after one read and write. It is a real even where the stored value
        // was an integer or text.
        double written;
    };
    const Json usd = Json::object({{"paidCurrency", "USD"}});
    const Json cny = Json::object({{"paidCurrency", "CNY"}});
    const Json bahtChange = Json::object({{"changeCcy", "THB"}});
    const Json dollarDiscount = Json::object({{"discountCcy", "USD"}});
    // Precision follows the currency: LAK and THB keep whole units, USD and CNY keep cents. So
    // 350.5 in a baht shop becomes 351, while 12.34 dollars stays as it is. DollarHalfCent is a
    // trap: the double nearest to 2.675 lies slightly below it, yet the result must be 2.68.
    // Negative halves also move away from zero, -2.5 to -3.
    const Case cases[] = {
            {"WholeKip", "LAK", {}, "finalAmount", 25000.0, 25000.0},
            {"IntegerKip", "LAK", {}, "totalAmount", 30000, 30000.0},
            {"NumericText", "LAK", {}, "deliveryFee", "15000", 15000.0},
            {"LegacyKipFraction", "LAK", {}, "finalAmount", 9005.4, 9005.0},
            {"LegacyKipHalf", "LAK", {}, "discount", 1000.5, 1001.0},
            {"NegativeHalfAwayFromZero", "LAK", {}, "creditBalance", -2.5, -3.0},
            {"LegacyLineFraction", "LAK", {}, "line", 9005.4, 9005.0},
            {"Received", "LAK", {}, "amountReceived", 100000.0, 100000.0},
            {"Commission", "LAK", {}, "workerCommission", 2500.0, 2500.0},
            {"DollarCents", "LAK", usd, "paidForeignAmount", 12.34, 12.34},
            {"DollarTenCents", "LAK", usd, "paidForeignAmount", 4.5, 4.5},
            {"DollarHalfCent", "LAK", usd, "paidForeignAmount", 2.675, 2.68},
            {"YuanCents", "LAK", cny, "paidForeignAmount", 0.1, 0.1},
            {"DollarDiscount", "LAK", dollarDiscount, "discountNative", 1.25, 1.25},
            {"BahtChange", "LAK", bahtChange, "changeForeign", 15.0, 15.0},
            {"BahtShop", "THB", {}, "finalAmount", 350.0, 350.0},
            {"BahtShopFraction", "THB", {}, "finalAmount", 350.5, 351.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shop = QString::fromLatin1(c.shop);
        Json m = minimalOrder();
        // The extra keys name the foreign currency, which the reader needs to know how many
        // decimals the amount may keep.
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it)
            m[it.key()] = it.value();
        const std::string key = c.key;
        // Indexing adds the key when minimalOrder() lacks it, as with finalAmount. The reference
        // is assigned at once, before anything else is added to the map.
        Json &at = key == "line" ? m["items"][0]["totalPrice"] : m[key];
        at = c.stored;
        const Json once = Order::fromJson(m, shop, orderReadClock).toJson();
        const Json &got = key == "line" ? once["items"][0]["totalPrice"] : once[key];
        // Reading the value as a double would also accept an integer, so the number kind is
        // checked separately: IntegerKip goes in as 30000 and must come out as 30000.0.
        ASSERT_TRUE(got.is_number_float()) << got.dump();
        EXPECT_EQ(got.get<double>(), c.written);
        // Rounding may change a value on the first read only. Comparing the whole document catches
        // drift in the other keys too.
        EXPECT_EQ(Order::fromJson(once, shop, orderReadClock).toJson(), once)
                << "read and written again: unchanged";
    }

    // Read in the shop's currency; foreign figures in the currency the order names.
    Json m = minimalOrder();
    m["paidCurrency"] = "USD";
    m["paidForeignAmount"] = 3.5;
    // The same 30000 is read as baht because the shop's currency is passed in, while the paid
    // amount follows paidCurrency. 3.5 dollars are 350 units, as a USD unit is one cent.
    const Order o = Order::fromJson(m, ShopCurrency::baht, orderReadClock);
    EXPECT_EQ(o.totalAmount, base::Money::ofUnits(30000, ShopCurrency::baht));
    EXPECT_EQ(o.items[0].totalPrice, base::Money::ofUnits(30000, ShopCurrency::baht));
    EXPECT_EQ(o.paidForeignAmount, base::Money::ofUnits(350, QStringLiteral("USD")));
}

TEST(Order, DateForms)
{
    // This instant is 2023-11-15T05:13:20 in Vientiane, the result expected wherever the reader
    // falls back to the time of reading.
    base::ManualClock clock(1700000000000);
    struct Case
    {
        const char *name;
        Json date;
        const char *iso;
    };
    // Text without a zone is local time. Text with Z or an offset is kept in UTC and written with
    // Z, so 14:05:09+07:00 becomes 07:05:09.000Z. An epoch value counts only as an integer: the
    // same number as a real, a map or a missing key all give the clock's time.
    const Case cases[] = {
            {"EpochInteger", Json(saleMs), "2025-03-01T14:05:09.123"},
            {"LocalText", Json("2025-03-01T14:05:09.123"), "2025-03-01T14:05:09.123"},
            {"Microseconds", Json("2025-03-01T14:05:09.123456"), "2025-03-01T14:05:09.123456"},
            {"DateAlone", Json("2025-03-01"), "2025-03-01T00:00:00.000"},
            {"BlankSeparator", Json("2025-03-01 14:05"), "2025-03-01T14:05:00.000"},
            {"ZuluStaysUtc", Json("2025-03-01T07:05:09.123Z"), "2025-03-01T07:05:09.123Z"},
            {"OffsetToUtc", Json("2025-03-01T14:05:09+07:00"), "2025-03-01T07:05:09.000Z"},
            {"Missing", Json(), "2023-11-15T05:13:20.000"},
            {"MapIsTimeOfReading", Json::parse(R"({"__ts":1})"), "2023-11-15T05:13:20.000"},
            {"RealIsTimeOfReading", Json(1740812709123.0), "2023-11-15T05:13:20.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json m = minimalOrder();
        m["dateMs"] = 5; // never read
        if (!c.date.is_null())
            m["date"] = c.date;
        EXPECT_EQ(Order::fromJson(m, ShopCurrency::kip, clock).date.toIso(),
                QString::fromUtf8(c.iso));
    }
    // Text that is not a real date is refused and does not fall back to the clock, so a damaged
    // date cannot pass as the time of reading. 30 February shows that the day is checked against
    // its month.
    for (const char *bad : {"yesterday", "2025-13-01", "2025-02-30", "2025-03-01T25:00"}) {
        SCOPED_TRACE(bad);
        Json m = minimalOrder();
        m["date"] = bad;
        EXPECT_THROW(Order::fromJson(m, ShopCurrency::kip, clock), base::DecodeError);
    }
}

TEST(Order, AmountsReadLenientlyButTotalIsRequired)
{
    Json m = minimalOrder();
    // Numeric text is read as its number, and text that is no number counts as 0 for an optional
    // amount such as the discount.
    m["finalAmount"] = "12000";
    m["discount"] = "abc";
    const Order o = Order::fromJson(m, ShopCurrency::kip, orderReadClock);
    EXPECT_DOUBLE_EQ(o.finalAmount.toDouble(), 12000.0);
    EXPECT_DOUBLE_EQ(o.discount.toDouble(), 0.0);
    // Both defaults come from missing keys. A cashierName of the wrong type is refused in the
    // table below.
    EXPECT_EQ(o.cashierName, QStringLiteral("Unknown"));
    EXPECT_EQ(o.paymentMethod, QStringLiteral("Cash"));

    // Without finalAmount the order falls back to totalAmount, which may itself be numeric text.
    m.erase("finalAmount");
    m["totalAmount"] = "30000";
    EXPECT_DOUBLE_EQ(Order::fromJson(m, ShopCurrency::kip, orderReadClock).finalAmount.toDouble(), 30000.0);

    // totalAmount has no fallback: null, text that is no number and a boolean all throw, where a
    // discount of "abc" became 0.
    for (const Json &total : {Json(), Json("lots"), Json(true)}) {
        Json bad = minimalOrder();
        bad["totalAmount"] = total;
        EXPECT_THROW(Order::fromJson(bad, ShopCurrency::kip, orderReadClock), base::DecodeError) << total.dump();
    }
    struct Bad
    {
        const char *key;
        Json value;
    };
    // The leniency for amounts does not extend to other fields. Counts refuse reals, even the
    // whole 3.0, and a coordinate refuses numeric text. As before, a null value removes the key.
    for (const Bad &b : {Bad{"id", Json()}, Bad{"items", Json()}, Bad{"queueNumber", Json(3.0)},
                 Bad{"pointsEarned", Json(1.5)}, Bad{"cashierName", Json(12)},
                 Bad{"splitPayments", Json::array()}, Bad{"memberId", Json(7)},
                 Bad{"deliveryLat", Json("17.9")}}) {
        Json bad = minimalOrder();
        if (b.value.is_null())
            bad.erase(b.key);
        else
            bad[b.key] = b.value;
        EXPECT_THROW(Order::fromJson(bad, ShopCurrency::kip, orderReadClock), base::DecodeError) << b.key;
    }
}

TEST(Order, ExtraKeysAreDroppedOnRewrite)
{
    Json m = minimalOrder();
    // Keys the order does not know are ignored on reading and therefore lost when it is written
    // again.
    m["shiftId"] = "s1";
    m["kitchenStatus"] = "new";
    // promoFreeQty is cut to a whole number, 2.9 to 2, and written as an integer, whereas
    // pointsEarned refuses a fraction.
    m["promoFreeQty"] = 2.9;
    const Json out = Order::fromJson(m, ShopCurrency::kip, orderReadClock).toJson();
    EXPECT_FALSE(out.contains("shiftId"));
    EXPECT_FALSE(out.contains("kitchenStatus"));
    EXPECT_EQ(out["promoFreeQty"].dump(), "2");
}

TEST(Order, CopyWithReplacesOnlyGivenFields)
{
    Order o("INV-1", "Noy", DateTime::fromMs(saleMs), {orderLine(), orderLine(1, 15000)}, "Cash",
            base::Money::fromDouble(45000, ShopCurrency::kip),
            base::Money::fromDouble(0, ShopCurrency::kip),
            base::Money::fromDouble(45000, ShopCurrency::kip), 3);
    o.voidReason = "first";
    o.tableName = "T1";
    // Fields left out of the argument are taken from the original. Designated initialisers must
    // follow the order in which the fields are declared.
    const Order v = o.copyWith(
            {.status = QStringLiteral("voided"), .voidReason = QStringLiteral("ລູກຄ້າຍົກເລີກ")});
    EXPECT_EQ(v.status, QStringLiteral("voided"));
    EXPECT_EQ(v.voidReason, QStringLiteral("ລູກຄ້າຍົກເລີກ"));
    EXPECT_EQ(v.items.size(), 2);
    EXPECT_EQ(v.date, o.date);
    EXPECT_EQ(v.tableName, QStringLiteral("T1"));
    EXPECT_EQ(o.copyWith({}).voidReason, QStringLiteral("first")); // cannot be cleared
    // Comparing the full text shows any written field of this order that copyWith({}) fails to
    // carry over.
    EXPECT_EQ(base::dumpJson(o.copyWith({}).toJson()), base::dumpJson(o.toJson()));
}
