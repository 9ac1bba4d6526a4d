// The assisted order's rules: lines, amounts, the recipient check, the request body, the
// customer's message and the Lao phone rule.

#include "core/online/assist_order.h"

#include "core/money/shop_currency.h"
#include "core/online/online_orders_view.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

using base::Json;

// The variants have prices of their own, 90 and 110, so a sum that used the base price of 100
// would show up.
const Json kAssistShirt{{"id", "shirt"}, {"name", "Shirt"}, {"price", 100},
                        {"variants", Json::array({Json{{"label", "S"}, {"price", 90}}, Json{{"label", "M"}, {"price", 110}}})}};
// A numeric id, in contrast to the shirt's text id, lets the tests cover both kinds.
const Json kAssistCup{{"id", 7}, {"name", "Cup"}, {"price", 50}, {"left", 2}};

TEST(AssistOrder, LinesCountAndLimits)
{
    std::vector<core::AssistLine> lines;
    // The last two arguments are the index of the variant, with -1 for none, and the change in
    // quantity. Each variant gets a line of its own.
    core::assistChangeQty(lines, kAssistShirt, 0, 1);
    core::assistChangeQty(lines, kAssistShirt, 1, 2);
    // The quantity is asked per product and adds up its variants: 1 + 2 = 3.
    EXPECT_EQ(core::assistQtyOf(lines, QStringLiteral("shirt")), 3);
    EXPECT_EQ(core::assistCount(lines), 3);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(core::assistSubtotal(lines, QStringLiteral("LAK")), base::Money::ofUnits(90 + 220, QStringLiteral("LAK")));
    core::assistChangeQty(lines, kAssistCup, -1, 1);
    core::assistChangeQty(lines, kAssistCup, -1, -1);
    EXPECT_EQ(lines.size(), 2u) << "minus at 1 removes the line";
    // A line stops at 999 pieces, and the cup's left value of 2 does not limit it here.
    core::assistChangeQty(lines, kAssistCup, -1, 5000);
    EXPECT_EQ(lines.back().qty, 999);
    // The numeric id becomes text in the key, followed by the variant index.
    EXPECT_EQ(lines.back().key(), QStringLiteral("7:-1"));
}

TEST(AssistOrder, Amounts)
{
    const auto kip = [](qint64 n) { return base::Money::ofUnits(n, QStringLiteral("LAK")); };
    const Json flat{{"shipping", Json{{"mode", "flat"}, {"fee", 20000}, {"freeOver", 300000}}}};
    EXPECT_EQ(core::assistDefaultShip(flat, kip(250000)), 20000);
    // The free-shipping limit is inclusive: a subtotal of exactly 300,000 already ships for 0.
    EXPECT_EQ(core::assistDefaultShip(flat, kip(300000)), 0);
    // Only the flat mode supplies a default here; with destination the fee of 5 is ignored.
    EXPECT_EQ(core::assistDefaultShip(Json{{"shipping", Json{{"mode", "destination"}, {"fee", 5}}}}, kip(1)), 0);
    EXPECT_EQ(core::assistDefaultShip(Json::object(), kip(1)), 0);
    // Ten percent of 80,000 is 8,000, cut to 5,000 by maxDiscount, and ten percent of 80,009 is
    // rounded down to 8,000. An amount coupon ignores maxDiscount but never exceeds the subtotal,
    // so 50,000 on 30,000 takes off 30,000. Below minSpend nothing comes off.
    const struct { Json coupon; qint64 subtotal; qint64 off; } cases[] = {
        {Json{{"code", "A"}, {"type", "percent"}, {"value", 10}, {"maxDiscount", 5000}}, 80000, 5000},
        {Json{{"code", "A"}, {"type", "percent"}, {"value", 10}}, 80000, 8000},
        {Json{{"code", "A"}, {"type", "percent"}, {"value", 10}}, 80009, 8000},
        {Json{{"code", "A"}, {"type", "amount"}, {"value", 50000}, {"maxDiscount", 10}}, 30000, 30000},
        {Json{{"code", "A"}, {"type", "amount"}, {"value", 5000}, {"minSpend", 100000}}, 90000, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::assistCouponOff(c.coupon, kip(c.subtotal)), c.off) << c.coupon.dump();
    EXPECT_EQ(core::assistCouponOff(std::nullopt, kip(100)), 0);
    EXPECT_EQ(core::assistMaxManual(kip(80000), 0), 80000);
    EXPECT_EQ(core::assistWholeOf(QStringLiteral("1,500")), 1500);
    EXPECT_EQ(core::assistWholeOf(QString()), 0);
    // The label starts with U+2212, the minus sign, which is a different character from the ASCII
    // hyphen.
    EXPECT_EQ(core::couponLabel(Json{{"type", "percent"}, {"value", 10}, {"maxDiscount", 5000}}),
              QString(QChar(0x2212)) + QStringLiteral("10% ສູງສຸດ 5,000"));
    EXPECT_EQ(core::couponLabel(Json{{"type", "amount"}, {"value", 20000}}), QString(QChar(0x2212)) + QStringLiteral("20,000"));
    // The bare 1 makes the lookup step over an entry that is not a coupon object before it finds
    // B.
    const Json catalogue{{"coupons", Json::array({1, Json{{"code", "B"}}})}};
    EXPECT_TRUE(core::assistCoupon(catalogue, QStringLiteral("B")));
    EXPECT_FALSE(core::assistCoupon(catalogue, QStringLiteral("C")));
}

TEST(AssistOrder, PhoneRuleAndCustomerCheck)
{
    // Blanks, hyphens and brackets do not matter, and the leading 0 may be missing or replaced by
    // +856. A 020 number has eight more digits, a 030 number seven, and the 021 number six.
    for (const char *ok : {"020 5555 1234", "+856 20 5555 1234", "(030) 555-1234", "021 212 345", "20 5555 1234", "020-5555-1234"})
        EXPECT_TRUE(core::validLaoPhone(QString::fromUtf8(ok))) << ok;
    // These fail on a 1 after 020, on one digit too few or too many after 030, on empty text, and
    // on Arabic-Indic digits, which are Unicode digits but not ASCII ones.
    for (const char *bad : {"020 1555 1234", "030 555 123", "030 555 12345", "", "٠٢٠ 5555 1234"})
        EXPECT_FALSE(core::validLaoPhone(QString::fromUtf8(bad))) << bad;
    // The fields are filled by position: name, phone, province, district, address, branch, note
    // and courier code. The address is empty here, and the check still passes.
    core::AssistCustomer c{QStringLiteral("Kham"), QStringLiteral("020 5555 1234"), QStringLiteral("ວຽງຈັນ"),
                           QStringLiteral("ວັງວຽງ"), {}, QStringLiteral("ວັງວຽງ"), {}, QStringLiteral("hal")};
    EXPECT_FALSE(core::assistCustomerError(c));
    c.branch = QStringLiteral("ກ");
    EXPECT_EQ(core::assistCustomerError(c), QStringLiteral("ກະລຸນາໃສ່ສາຂາ/ບ່ອນຮັບເຄື່ອງ"));
    // Trimmed, this name is a single letter and too short. The branch is still wrong as well,
    // which shows that the name is checked before it.
    c.name = QStringLiteral(" K ");
    EXPECT_EQ(core::assistCustomerError(c), QStringLiteral("ກະລຸນາໃສ່ຊື່ຜູ້ຮັບ")) << "the first rule wins";
}

TEST(AssistOrder, BodyCarriesNoPrices)
{
    std::vector<core::AssistLine> lines;
    core::assistChangeQty(lines, kAssistCup, -1, 2);
    core::assistChangeQty(lines, kAssistShirt, 1, 1);
    const core::AssistCustomer c{QStringLiteral(" Kham "), QStringLiteral(" 020 5555 1234 "), QStringLiteral("ວຽງຈັນ"),
                                 QStringLiteral("ວັງວຽງ"), QStringLiteral("a"), QStringLiteral(" ວັງວຽງ "), QString(), QStringLiteral("hal")};
    core::AssistPayment qr;
    qr.method = QStringLiteral("qr");
    qr.shipFee = 15000;
    qr.coupon = QStringLiteral("LOW");
    // A coupon that takes off nothing is left out of the body, and so is the discount note when
    // there is no manual discount.
    qr.couponOff = 0;
    qr.manualOff = 0;
    qr.discountNote = QStringLiteral("friend");
    const Json body = core::assistBody(lines, c, qr, QStringLiteral("req-1"));
    // Comparing the whole text catches any price or extra key that slips in. It also pins the
    // trimmed customer fields, the product id kept as number or text, and the variant key left out
    // for -1.
    EXPECT_EQ(body.dump(),
              R"({"items":[{"productId":7,"qty":2},{"productId":"shirt","variant":1,"qty":1}],)"
              R"("customer":{"name":"Kham","phone":"020 5555 1234","province":"ວຽງຈັນ","district":"ວັງວຽງ","address":"a","note":""},)"
              R"("courier":{"code":"hal","branch":"ວັງວຽງ"},"payment":{"method":"qr"},"shipFee":15000,"requestId":"req-1"})");
    // No method is set, so this relies on cash on delivery being the default of AssistPayment.
    core::AssistPayment cod;
    cod.slip = QStringLiteral("data:image/jpeg;base64,AA");
    cod.manualOff = 5000;
    cod.discountNote = QStringLiteral("   ");
    const Json codBody = core::assistBody(lines, c, cod, QStringLiteral("req-2"));
    EXPECT_EQ(codBody["payment"].dump(), R"({"method":"cod"})") << "cash on delivery never sends the slip";
    EXPECT_EQ(codBody["manualDiscount"], 5000);
    EXPECT_FALSE(codBody.contains("discountNote")) << "a blank reason is not sent";
}

TEST(AssistOrder, MessageAndChatLink)
{
    const Json order{{"id", "sf-k7m2x9qp"},
                     {"customer", Json{{"name", "Kham"}, {"phone", "020 5555 1234"}}},
                     {"items", Json::array({Json{{"name", "Shirt"}, {"qty", 1}, {"variant", Json{{"label", "M"}}}},
                                            Json{{"name", "Cup"}, {"qty", 2}}})},
                     {"payment", Json{{"method", "qr"}, {"unpaid", true}}},
                     {"discount", 5000},
                     {"total", 150000}};
    const QString message = core::assistMessage(
            order, QStringLiteral("http://s/o/1"), QString(), core::ShopCurrency::kip);
    // The variant label goes in brackets after the name, the discount has a line of its own, and
    // an unpaid transfer is marked as still awaited.
    EXPECT_EQ(message, QStringLiteral("ສະບາຍດີ Kham 🙏\nຮ້ານ ສ້າງອໍເດີໃຫ້ແລ້ວ:\n• Shirt (M) ×1\n• Cup ×2\nສ່ວນຫຼຸດ ")
                               + QChar(0x2212)
                               + QStringLiteral("5,000 ກີບ\nຍອດລວມ 150,000 ກີບ · ໂອນ (ລໍຖ້າໂອນ)\n"
                                                "ກວດລາຍການ ແລະ ຕິດຕາມການສົ່ງໄດ້ທີ່: http://s/o/1\n(ທີ່ຢູ່ຜິດ ແກ້ເອງໄດ້ກ່ອນຮ້ານຢືນຢັນ)"));
    const std::optional<QUrl> link = core::assistChatLink(order, QStringLiteral("a&b #c"));
    ASSERT_TRUE(link);
    // The link needs the international form, so 020 5555 1234 loses its leading 0 and gains 856.
    EXPECT_TRUE(link->path().endsWith(QStringLiteral("8562055551234")));
    // The sample text holds characters with a meaning in URLs: unescaped, & would end the
    // parameter and # would start the fragment.
    EXPECT_EQ(QUrlQuery(*link).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), QStringLiteral("a&b #c"));
    // The short form is the last six characters in upper case after a #, so sf-k7m2x9qp becomes
    // #M2X9QP.
    EXPECT_EQ(core::shortOrderId(QStringLiteral("sf-k7m2x9qp")), QStringLiteral("#M2X9QP"));
}

} // namespace
