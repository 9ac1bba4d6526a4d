/*
 * Tests of the receipt picture built from an order and the options around it. Each test makes an
 * Order with the small builders below, wraps it in a ReceiptRequest, and reads the drawn texts
 * back, mostly by taking the value to the right of a label. The same order is printed as a sale,
 * check bill, shop copy or claim ticket, depending on the request. The amounts are picked so that
 * discounts, change, credit and baht shares can be worked out by hand. A request holds its own
 * copy of the order, so later changes to the order must be assigned to it again.
 */
#include "core/render/receipt_image.h"

#include "core/money/shop_currency.h"
#include "core/render/receipt_kit.h"
#include "core/render/trace_helpers.h"
#include "core/sale/cart_item.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using namespace core;
using rendertest::findText;
using rendertest::rightOf;
using rendertest::texts;

namespace {

// Prices are in kip. The category default keeps products in one group unless a test is about
// grouping.
Product product(const QString &id, const QString &name, double price, const QString &category = "Food")
{
    return Product(id, name, testmoney::money(price, "LAK"), category, "");
}

// The line total is passed in and not computed from price and quantity, so a test can make a line
// cheaper than its unit price suggests. The options used here add no detail text, which
// SmallHelpers confirms.
CartItem line(const Product &p, qint64 qty, double total)
{
    return CartItem(p, "Normal", "", {}, qty, base::Money::fromDouble(total, ShopCurrency::kip));
}

// A cash sale at a fixed time, so printed dates are predictable. The last day of January is used
// on purpose by the warranty test. Total and final amount are separate arguments, which lets a
// test describe a discount; nothing checks that they agree.
Order sale(QList<CartItem> items, double total, double finalAmount)
{
    Order o;
    o.id = "INV-1";
    o.cashierName = "ແສງ";
    o.orderType = "Dine-in";
    o.date = DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 31), QTime(9, 5)));
    o.items = std::move(items);
    o.totalAmount = testmoney::money(total, "LAK");
    o.finalAmount = testmoney::money(finalAmount, "LAK");
    o.paymentMethod = "Cash";
    return o;
}

ReceiptRequest requestFor(const Order &o)
{
    ReceiptRequest r;
    r.order = o;
    r.shopName = "ຮ້ານ ທົດລອງ";
    return r;
}



// The text on the same row as `label`, right of it.

} // namespace

TEST(Receipt, LinesPricesAndSubLines)
{
    Product baht = product("b", "Beer", 30000, "Drink");
    // With a foreign price set beside the kip price, the line is printed in baht: 100 each, 200
    // for two.
    baht.priceCurrency = "THB";
    baht.priceForeign = core::UnitCost(100);
    const Order o = sale({line(product("f", "ເຂົ້າຜັດ", 15000), 3, 45000), line(baht, 2, 60000),
                                 line(product("w", "ນ້ຳ", 5000), 1, 5000)},
            110000, 110000);
    const Picture p = buildReceiptPicture(requestFor(o));
    EXPECT_EQ(rightOf(p, "3x ເຂົ້າຜັດ"), "45,000");
    EXPECT_TRUE(findText(p, "   15,000 × 3"));
    EXPECT_EQ(rightOf(p, "2x Beer"), "200 ບາດ");
    EXPECT_TRUE(findText(p, "   100 ບາດ × 2"));
    EXPECT_TRUE(findText(p, "   5,000 × 1"));
    // The grand total stays in kip, baht line included: 45,000 + 60,000 + 5,000 = 110,000.
    EXPECT_EQ(rightOf(p, "ລວມທັງໝົດ"), "110,000 ₭");
    // A baht line in a kip shop splits the total.
    EXPECT_EQ(rightOf(p, "   ເປັນບາດ:"), "200 ບາດ");
    // The kip share is the total less the kip value of the baht line: 110,000 − 60,000 = 50,000.
    EXPECT_EQ(rightOf(p, "   ເປັນກີບ:"), "50,000");
    EXPECT_EQ(rightOf(p, "ຊຳລະໂດຍ:"), "ເງິນສົດ");
}

TEST(Receipt, SumRowsAndChange)
{
    struct Case
    {
        const char *name;
        double discount, promo, received, deposit;
        QStringList present, absent;
        // An empty string means the change row is not checked for that case.
        QString change;
    };
    // The discount already includes the promotion, so its row shows just the remainder: 8,000 −
    // 5,000 = 3,000. If both are equal the remainder is 0 and the row is dropped. Change is what
    // was received less what was still due: 100,000 − 85,000 = 15,000, and with a deposit of
    // 20,000 paid earlier 100,000 − 65,000 = 35,000.
    const Case cases[] = {
            {"promotion within a discount", 8000, 5000, 0, 0, {"ໂປຣໂມຊັນ:", "ສ່ວນຫຼຸດ:"}, {}, ""},
            {"discount equal to promotion", 5000, 5000, 0, 0, {"ໂປຣໂມຊັນ:"}, {"ສ່ວນຫຼຸດ:"}, ""},
            {"change", 0, 0, 100000, 0, {"ຮັບເງິນ:"}, {"ມັດຈຳແລ້ວ (ເງິນສົດ):"}, "15,000"},
            {"change after a deposit", 0, 0, 100000, 20000, {"ມັດຈຳແລ້ວ (ເງິນສົດ):"}, {}, "35,000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Order o = sale({line(product("f", "ເຂົ້າ", 93000), 1, 93000)}, 93000, 85000);
        o.discount = testmoney::money(c.discount, "LAK");
        o.promoDiscount = testmoney::money(c.promo, "LAK");
        o.amountReceived = testmoney::money(c.received, "LAK");
        o.holdDeposit = testmoney::money(c.deposit, "LAK");
        const Picture p = buildReceiptPicture(requestFor(o));
        for (const QString &t : c.present)
            EXPECT_TRUE(findText(p, t)) << t.toStdString();
        for (const QString &t : c.absent)
            EXPECT_FALSE(findText(p, t)) << t.toStdString();
        if (c.promo > 0)
            EXPECT_EQ(rightOf(p, "ໂປຣໂມຊັນ:"), "- 5,000");
        if (c.discount > c.promo)
            EXPECT_EQ(rightOf(p, "ສ່ວນຫຼຸດ:"), "- 3,000");
        if (!c.change.isEmpty())
            EXPECT_EQ(rightOf(p, "ເງິນທອນ:"), c.change);
    }
}

TEST(Receipt, DocumentsOfOneOrder)
{
    const Order o = sale({line(product("f", "ເຂົ້າ", 50000), 1, 50000)}, 50000, 50000);

    ReceiptRequest check = requestFor(o);
    check.provisional = true;
    // The copy label is set to show that a check bill ignores it and prints its own title.
    check.copyLabel = "ໃບລູກຄ້າ";
    const Picture checkBill = buildReceiptPicture(check);
    EXPECT_FALSE(findText(checkBill, "— ໃບລູກຄ້າ —"));
    EXPECT_TRUE(findText(checkBill, "*** ໃບເຊັກບິນ / CHECK BILL ***"));
    EXPECT_TRUE(findText(checkBill, "ໃບເຊັກບິນ · ກະລຸນາຊຳລະທີ່ເຄົາເຕີ"));

    ReceiptRequest copy = requestFor(o);
    // The blanks around the label are trimmed before the dashes are added.
    copy.copyLabel = " ໃບຮ້ານ ";
    const Picture shopCopy = buildReceiptPicture(copy);
    EXPECT_TRUE(findText(shopCopy, "— ໃບຮ້ານ —"));
    EXPECT_TRUE(findText(shopCopy, "ຂອບໃຈທີ່ໃຊ້ບໍລິການ"));

    // A claim ticket in a VAT shop: no VAT at all, deposit above total leaves nothing due.
    const TaxSettings vatShop("vat", "trade", 10, "VAT-77", {"f"});
    ReceiptRequest claim = requestFor(o);
    claim.tax = vatShop;
    claim.ticket = HoldTicketPrint{.kindTitle = "ໃບສ້ອມ",
            .numberLabel = holdLabel(7),
            .customerName = " ສົມ ",
            .dueMs = 0,
            .deposit = testmoney::kip(80000),
            .depositMethod = "Transfer"};
    // Even with a payment QR flagged, the ticket's caption invites the customer to scan for the
    // state of the job.
    claim.hasPayQr = true;
    const Picture ticket = buildReceiptPicture(claim);
    EXPECT_TRUE(findText(ticket, "*** ໃບສ້ອມ ***"));
    EXPECT_TRUE(findText(ticket, "R-0007"));
    EXPECT_TRUE(findText(ticket, "ລູກຄ້າ: ສົມ"));
    EXPECT_EQ(rightOf(ticket, "ມັດຈຳ (ໂອນ):"), "80,000");
    EXPECT_EQ(rightOf(ticket, "ເຫຼືອຈ່າຍຕອນຮັບ:"), "0 ₭");
    EXPECT_TRUE(findText(ticket, "1x ເຂົ້າ"));
    EXPECT_FALSE(findText(ticket, "ລາຄາກ່ອນ VAT:"));
    EXPECT_FALSE(findText(ticket, "ຊຳລະໂດຍ:"));
    EXPECT_FALSE(findText(ticket, "ເລກອາກອນ: VAT-77"));
    EXPECT_TRUE(findText(ticket, "ສະແກນ QR ເບິ່ງສະຖານະງານ"));
    EXPECT_TRUE(findText(ticket, "ກະລຸນາເກັບໃບນີ້ໄວ້ ນຳມາຕອນມາຮັບ"));

    // The same order as a sale in VAT mode carries the marks.
    ReceiptRequest vatRequest = requestFor(o);
    vatRequest.tax = vatShop;
    const Picture vatSale = buildReceiptPicture(vatRequest);
    EXPECT_TRUE(findText(vatSale, "ເລກອາກອນ: VAT-77"));
    EXPECT_TRUE(findText(vatSale, "1x ເຂົ້າ (ຍ)"));
    EXPECT_TRUE(findText(vatSale, "(ຍ) = ສິນຄ້າຍົກເວັ້ນ VAT"));
    // The row is printed although the tax is 0, because the only line is exempt.
    EXPECT_EQ(rightOf(vatSale, "VAT 10% (ລວມໃນລາຄາ):"), "0");
}

TEST(Receipt, HeaderVariants)
{
    Order o = sale({}, 0, 0);
    // The stored English table name is shown in Lao, both without any zones and with the legacy
    // zone below.
    o.tableName = "Table 5";
    ReceiptRequest plain = requestFor(o);
    plain.shopName = "";
    const Picture noZones = buildReceiptPicture(plain);
    EXPECT_TRUE(findText(noZones, "ໂຕະ 5"));
    // The empty shop name is still the first item and takes a line.
    const DrawItem &first = noZones.items().first();
    EXPECT_EQ(first.text.text(), "");
    // One line at 40 pixels with the 1.18 multiplier is 47.2 high, and it starts right below the
    // top pad of 18.
    EXPECT_DOUBLE_EQ(first.rect.height(), 40 * 1.18);
    EXPECT_DOUBLE_EQ(first.rect.top(), 18);

    ReceiptRequest zoned = requestFor(o);
    zoned.zones = QList<TableZone>{legacyZone("ໂຕະ", "")};
    EXPECT_TRUE(findText(buildReceiptPicture(zoned), "ໂຕະ 5"));

    // Date with two blanks before the hour; queue 0 in the corner layout: ordinary rows.
    ReceiptRequest corner = requestFor(o);
    // The corner layout needs a queue number. Without one the order type stays beside the date and
    // no queue text appears.
    corner.queueCorner = true;
    const Picture noQueue = buildReceiptPicture(corner);
    EXPECT_EQ(rightOf(noQueue, "ວັນທີ: 31/01/25  09:05"), "Dine-in");
    EXPECT_TRUE(findText(noQueue, "ພະນັກງານ: ແສງ"));
    for (const QString &t : texts(noQueue))
        EXPECT_FALSE(t.startsWith("ຄິວ #"));
    o.queueNumber = 12;
    // The request still holds the order without a queue number, so it has to be replaced.
    corner.order = o;
    const Picture boxed = buildReceiptPicture(corner);
    // The queue box now takes the right side of the date row, so the order type moves down to the
    // cashier's row.
    EXPECT_EQ(rightOf(boxed, "ພະນັກງານ: ແສງ"), "Dine-in");
    const DrawItem *queue = findText(boxed, "ຄິວ #12");
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->text.style().pixelSize, 40);
    ReceiptRequest big = requestFor(o);
    // Outside the corner the number is drawn larger, at 60 instead of 40.
    EXPECT_EQ(findText(buildReceiptPicture(big), "ຄິວ #12")->text.style().pixelSize, 60);
}

TEST(Receipt, GroupsByCategoryLabels)
{
    // The cart order is Food, Other, Drink, blank, which differs from the label order below, so
    // the test can tell the two sortings apart.
    const Order o = sale({line(product("a", "A", 1), 1, 1), line(product("b", "B", 1, "Other"), 1, 1),
                                 line(product("c", "C", 1, "Drink"), 1, 1),
                                 line(product("d", "D", 1, " "), 1, 1)},
            4, 4);
    ReceiptRequest r = requestFor(o);
    r.categoryLabels = receiptCategoryLabels(
            QStringLiteral(R"([{"value":"Drink","label":"ເຄື່ອງດື່ມ"},{"value":"Food","label":"ອາຫານ"}])"));
    QStringList order;
    for (const QString &t : texts(buildReceiptPicture(r)))
        if (t == "ເຄື່ອງດື່ມ" || t == "ອາຫານ" || t == "Other" || t == "ອື່ນໆ" || t.startsWith("1x "))
            order << t;
    // Labelled categories come first in the order of the label list, then unlisted ones under
    // their own name. A blank category goes under the Lao word for "others".
    EXPECT_EQ(order,
            QStringList({"ເຄື່ອງດື່ມ", "1x C", "ອາຫານ", "1x A", "Other", "1x B", "ອື່ນໆ", "1x D"}));

    r.categoryLabels = TextMap();
    order.clear();
    for (const QString &t : texts(buildReceiptPicture(r)))
        if (t == "Food" || t == "Other" || t == "Drink" || t == "ອື່ນໆ")
            order << t;
    // Without labels the groups follow the first appearance in the cart.
    EXPECT_EQ(order, QStringList({"Food", "Other", "Drink", "ອື່ນໆ"}));
}

TEST(Receipt, SplitPaymentsCreditAndForeignCash)
{
    Order o = sale({line(product("f", "ເຂົ້າ", 50000), 1, 50000)}, 50000, 50000);
    o.paymentMethod = "Split";
    // A split sale with no stored parts still prints both part rows as 0. The deposit set below
    // must not bring up the row used for cash sales.
    o.splitPayments = base::Json::object();
    o.holdDeposit = testmoney::kip(10000);
    Picture p = buildReceiptPicture(requestFor(o));
    EXPECT_EQ(rightOf(p, "ເງິນສົດ:"), "0");
    EXPECT_EQ(rightOf(p, "ເງິນໂອນ:"), "0");
    EXPECT_FALSE(findText(p, "ຊຳລະໂດຍ:"));
    EXPECT_FALSE(findText(p, "ມັດຈຳແລ້ວ (ເງິນສົດ):"));
    EXPECT_FALSE(findText(p, "ເງິນທອນ:"));

    // Paid beyond the total: the change comes out of the cash part, as the reports count it.
    o = sale({line(product("f", "ເຂົ້າ", 95000), 1, 95000)}, 95000, 95000);
    o.paymentMethod = "Split";
    // The parts add up to 100,000 against 95,000 due. The extra 5,000 is change, taken off the
    // cash row, so the cash and transfer rows again add up to the total.
    o.splitPayments = base::Json{{"Cash", 50000}, {"Transfer", 50000}};
    p = buildReceiptPicture(requestFor(o));
    EXPECT_EQ(rightOf(p, "ເງິນສົດ:"), "45,000");
    EXPECT_EQ(rightOf(p, "ເງິນໂອນ:"), "50,000");
    EXPECT_EQ(rightOf(p, "ເງິນທອນ:"), "5,000");
    // Stored parts with a fraction below the kip are the money they show: no change of "0".
    o.splitPayments = base::Json{{"Cash", 50000.4}, {"Transfer", 44999.8}};
    p = buildReceiptPicture(requestFor(o));
    EXPECT_EQ(rightOf(p, "ເງິນສົດ:"), "50,000");
    EXPECT_EQ(rightOf(p, "ເງິນໂອນ:"), "45,000");
    EXPECT_FALSE(findText(p, "ເງິນທອນ:"));

    o = sale({line(product("f", "ເຂົ້າ", 50000), 1, 50000)}, 50000, 50000);
    o.paymentMethod = "Credit";
    // What was paid up front is derived from the balance: 50,000 − 30,000 = 20,000.
    o.creditBalance = testmoney::kip(30000);
    p = buildReceiptPicture(requestFor(o));
    EXPECT_EQ(rightOf(p, "ຈ່າຍກ່ອນ (ເງິນມັດຈຳ):"), "20,000");
    EXPECT_EQ(rightOf(p, "ຍັງຄ້າງ (ຕິດໜີ້):"), "30,000");
    EXPECT_EQ(findText(p, "ຍັງຄ້າງ (ຕິດໜີ້):")->color, kRed);

    // The baht part of a kip sale and its credit in baht keep their satang.
    Product beer = product("b", "Beer", 30000, "Drink");
    beer.priceCurrency = "THB";
    beer.priceForeign = core::UnitCost(7);
    // The line is sold at half its kip price of 30,000, so its baht amount is halved too: 7
    // becomes 3.5. The whole total is baht, which leaves a kip share of 0.
    o = sale({line(beer, 1, 15000)}, 15000, 15000);
    o.paymentMethod = "Credit";
    o.creditBalance = testmoney::kip(10000);
    p = buildReceiptPicture(requestFor(o));
    EXPECT_EQ(rightOf(p, "1x Beer"), "3.5 ບາດ");
    EXPECT_EQ(rightOf(p, "   ເປັນບາດ:"), "3.5 ບາດ");
    EXPECT_EQ(rightOf(p, "   ເປັນກີບ:"), "0");
    // The debt is converted by its share of the total: 10,000 / 15,000 × 3.5 = 2.333, shown to the
    // satang as 2.33.
    EXPECT_EQ(rightOf(p, "   ≈ ຄ້າງເປັນບາດ:"), "2.33 ບາດ");

    o = sale({line(product("f", "ເຂົ້າ", 85000), 1, 85000)}, 85000, 85000);
    o.amountReceived = testmoney::kip(100000);
    struct Case
    {
        const char *ccy;
        double amount;
        const char *shown;
    };
    // Dollars have a symbol and show two decimals. Baht has no symbol here, so its code follows
    // the amount.
    for (const Case c : {Case{"USD", 4.5, "$4.50 × 22,000"}, Case{"THB", 100, "100 THB × 22,000"}}) {
        SCOPED_TRACE(c.ccy);
        o.paidCurrency = c.ccy;
        o.paidForeignAmount = base::Money::fromDouble(c.amount, o.paidCurrency);
        o.exchangeRate = 22000;
        o.changeCcy = "THB";
        o.changeForeign = base::Money::fromDouble(15, o.changeCcy);
        p = buildReceiptPicture(requestFor(o));
        EXPECT_EQ(rightOf(p, QString("ຮັບ (") + c.ccy + "):"), c.shown);
        // The change is printed in the currency it was handed out in, 15 baht, and not as the kip
        // difference of 15,000.
        EXPECT_EQ(rightOf(p, "ເງິນທອນ:"), "15 ບາດ");
    }
}

TEST(Receipt, LineDetailsWarrantyAndLongNames)
{
    Product phone = product("ph", "ໂທລະສັບ ລຸ້ນໃໝ່ລ່າສຸດ ສີດຳ ໜ່ວຍຄວາມຈຳໃຫຍ່ ພ້ອມອຸປະກອນຄົບຊຸດ", 1200000,
            "Phone");
    CartItem l = line(phone, 1, 1200000);
    l.imei = " 3569 ";
    // One month after 31 January would be 31 February. The days beyond the 28 of February 2025 run
    // over, giving 3 March and not the last day of February.
    l.warrantyMonths = 1;
    l.note = " - ";
    const Order o = sale({l}, 1200000, 1200000);
    const Picture p = buildReceiptPicture(requestFor(o));
    EXPECT_TRUE(findText(p, "   IMEI: 3569"));
    EXPECT_TRUE(findText(p, "   ຮັບປະກັນ 1 ເດືອນ (ຮອດ 03/03/25)"));
    const DrawItem *name = findText(p, "1x " + phone.name);
    const DrawItem *price = findText(p, "1,200,000");
    ASSERT_TRUE(name && price);
    EXPECT_GT(name->text.lineCount(), 1);
    // The name may use the row between the side margins, 576 − 2 × 20 = 536, less the price and a
    // gap of 10. Without this limit a long name would run into its price.
    EXPECT_DOUBLE_EQ(name->text.style().maxWidth, 536 - price->rect.width() - 10);
    // The small tolerance absorbs floating-point error in the positions.
    EXPECT_LE(name->rect.right(), price->rect.left() - 10 + 0.01);
}

TEST(Receipt, QrPictureUnsmoothedOnWholePixels)
{
    const Order o = sale({}, 0, 0);
    ReceiptRequest r = requestFor(o);
    // An odd width cannot be centred on whole pixels: (576 − 121) / 2 = 227.5, so the left edge is
    // rounded down to 227. The QR keeps its own size, as scaling or smoothing would blur its
    // modules.
    r.qr = QImage(121, 121, QImage::Format_RGB32);
    r.qr->fill(Qt::black);
    const Picture p = buildReceiptPicture(r);
    const DrawItem &qr = p.items().last();
    ASSERT_EQ(qr.kind, DrawItem::Kind::Image);
    EXPECT_FALSE(qr.smooth);
    EXPECT_EQ(qr.rect.left(), 227);
    EXPECT_EQ(qr.rect.top(), std::floor(qr.rect.top()));
    EXPECT_EQ(qr.rect.size(), QSizeF(121, 121));
    EXPECT_TRUE(findText(p, "ສະແກນເພື່ອ ໂອນເງິນ / ຊຳລະ"));
    // The PNG is as tall as the traced picture.
    QImage png;
    png.loadFromData(buildReceiptPng(r), "PNG");
    EXPECT_EQ(png.height(), int(std::ceil(p.size().height())));
}

TEST(Receipt, SmallHelpers)
{
    EXPECT_EQ(holdLabel(7), "R-0007");
    // Numbers are padded to four digits; longer ones are kept whole and not cut.
    EXPECT_EQ(holdLabel(12345), "R-12345");
    // An unknown method such as "Voucher" is shown as it is stored.
    const QList<std::pair<const char *, const char *>> pay = {{"Cash", "ເງິນສົດ"},
            {"Transfer", "ເງິນໂອນ"}, {"QR", "QR / ໂອນ"}, {"Credit", "ຕິດໜີ້ (ຂາຍເຊື່ອ)"},
            {"Split", "ແຍກຈ່າຍ"}, {"Voucher", "Voucher"}};
    for (const auto &[method, label] : pay)
        EXPECT_EQ(payLabelLao(method), label);

    CartItem l(product("x", "ຊາ", 1, "Drink"), "L", " Less ",
            {product("t1", "ໄຂ່ມຸກ", 1), product("t2", "ວຸ້ນ", 1)}, 1,
            base::Money::fromDouble(1, ShopCurrency::kip));
    l.variantLabel = " ແດງ ";
    l.addOnTo = "ເຂົ້າຜັດ";
    l.note = "ຫວານໜ້ອຍ";
    // Parts are trimmed and joined in a fixed order, with the variant first and the note last.
    // Each topping becomes its own "+" part.
    EXPECT_EQ(itemDetail(l), "ແດງ · L · Less · +ໄຂ່ມຸກ · +ວຸ້ນ · ໃສ່ ເຂົ້າຜັດ · ໝາຍເຫດ: ຫວານໜ້ອຍ");
    EXPECT_EQ(itemDetail(line(product("x", "ຊາ", 1), 1, 1)), "");
}

TEST(Receipt, CategoryLabelsReading)
{
    struct Case
    {
        const char *name;
        std::optional<QString> json;
        QStringList keys;
        QStringList labels;
    };
    // Anything that is not a JSON list gives an empty map, so a receipt still prints with plain
    // category names. In the list, an entry without a label uses its value, while a bare number or
    // an entry without a value is skipped. The repeated "a" keeps its first place but takes the
    // later label, A2.
    const Case cases[] = {
            {"absent", std::nullopt, {}, {}},
            {"not a list", QString(R"({"value":"a"})"), {}, {}},
            {"bad json", QString("[{"), {}, {}},
            {"entries", QString(R"([{"value":"a","label":"A"},{"value":"b"},5,{"label":"x"},{"value":"a","label":"A2"}])"),
                    {"a", "b"}, {"A2", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextMap m = receiptCategoryLabels(c.json);
        EXPECT_EQ(m.keys(), c.keys);
        QStringList labels;
        for (const auto &[k, v] : m)
            labels << v;
        EXPECT_EQ(labels, c.labels);
    }
}
