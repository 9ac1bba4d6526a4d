/*
 * Checks the money side of the payment dialog: what a cart comes to after discounts, points,
 * delivery and deposit, and what confirm() books or refuses. A test builds a PaymentState from
 * PaymentInputs, sets the public fields as the dialog would, and reads the computed figures, the
 * display texts or the resulting Payment. Exchange rates count only after loadPrefs(), so tests
 * with foreign money call it before they set amounts. Amounts are typed as text, with or without
 * thousands commas, and expected figures are whole units of the shop's currency.
 */
#include "core/checkout/payment_state.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "core/checkout/member_search.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace core;

namespace {

// The total is given and the unit price derived from it, so qty must not be 0. The unit price is
// in LAK even when the line total is in another currency.
CartItem payLine(
        const char *id, qint64 qty, double total, const QString &currency = ShopCurrency::kip)
{
    return CartItem(Product(id, id, testmoney::money(total / double(qty), "LAK"), "Drink", ""), "M", "", {}, qty,
            base::Money::fromDouble(total, currency));
}

// A product priced in baht, sold in the shop's `currency`.
CartItem bahtLine(qint64 qty, double total, const QString &currency = ShopCurrency::kip)
{
    // The total is not derived from the 50 baht, so the caller keeps them in step: 2 × 50 baht at
    // a rate of 650 is 65,000 kip.
    CartItem l = payLine("thai", qty, total, currency);
    l.product.priceCurrency = "THB";
    l.product.priceForeign = core::UnitCost(50);
    return l;
}

Promotion amountOff(double value)
{
    Promotion p;
    p.type = Promotion::amount;
    p.discountValue = DiscountRate(value);
    // The window spans the fixture clock's date in 2026, so the promotion is running.
    p.startDate = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    p.endDate = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    return p;
}

Member member(qint64 points, bool wholesale = false)
{
    Member m("m1", "Noy", "020 5555 1234");
    m.points = points;
    m.isWholesale = wholesale;
    return m;
}

// The checksum is computed over the body including the closing "6304" and then appended, so the
// body can be edited without working out a new checksum by hand.
QString staticEmv()
{
    const QString body = QStringLiteral("000201010211"
                                        "3826" "0012A005266284" "0108VEXLO123"
                                        "5802LA" "5909VEXLO CAF" "6009Vientiane"
                                        "6304");
    return body + emvCrcHex(body);
}

class PaymentStateTest : public testing::Test
{
protected:
    // Overwrites the cart, the total and the three permissions in the inputs passed in. A test for
    // a missing permission therefore has to copy inputs(), clear the flag and construct a
    // PaymentState directly.
    PaymentState state(QList<CartItem> cart, PaymentInputs in = {})
    {
        in.cart = std::move(cart);
        in.total = {};
        for (const CartItem &l : in.cart)
            in.total += l.totalPrice;
        in.canDiscount = in.canWholesale = in.canCredit = true;
        return PaymentState(std::move(in), clock);
    }
    // The dialog with a baht rate of 650 (and dollars at 25,000) loaded.
    static void withRates(PaymentState &s, bool multiCurrency = true)
    {
        // The prefs end with this function, so the state has to take the rates over during
        // loadPrefs().
        base::MemoryPrefs prefs;
        prefs.setBool("multi_currency", multiCurrency);
        prefs.setDouble("rate_thb", 650);
        prefs.setDouble("rate_usd", 25000);
        s.loadPrefs(prefs);
    }
    // The reference points into the outcome, often a temporary, so callers copy the Payment or
    // read from it within the same expression. On a refusal std::get throws after the failed
    // expectation, which ends the test.
    static const Payment &paid(const ConfirmOutcome &o)
    {
        EXPECT_TRUE(std::holds_alternative<Payment>(o));
        return std::get<Payment>(o);
    }

    // A fixed time keeps results independent of the day the tests run.
    base::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0)).toMSecsSinceEpoch()};
};

} // namespace

TEST_F(PaymentStateTest, DueIsMadeUpInOrder)
{
    PaymentInputs in;
    in.promotions = {amountOff(10000)};
    in.pointValue = 100;
    in.holdDeposit = testmoney::kip(30000);
    in.holdLabel = "R-0007";
    PaymentState s = state({payLine("a", 2, 100000)}, in);
    s.discountText = "5";
    s.discountPercent = true;
    s.pointsRedeemed = 20;
    s.orderType = "Delivery";
    s.deliveryFeeText = "15,000";
    // From 100,000 the promotion takes 10,000, the 5 % takes 5,000 (of the full total; of 90,000
    // it would be 4,500) and the 20 points take 2,000. With 15,000 delivery the bill is 98,000,
    // and the 30,000 deposit leaves 68,000 due.
    EXPECT_DOUBLE_EQ(s.promoDiscount().toDouble(), 10000);
    EXPECT_DOUBLE_EQ(s.manualDiscount().toDouble(), 5000);
    EXPECT_DOUBLE_EQ(s.fullFinal().toDouble(), 98000);
    EXPECT_DOUBLE_EQ(s.due().toDouble(), 68000);

    const QList<SummaryRow> rows = s.summaryRows();
    QStringList labels;
    for (const SummaryRow &r : rows)
        labels << r.label;
    // The first label says 2 because it counts pieces: the cart has one line of quantity 2. The
    // row without a label stands between the parts and the totals.
    EXPECT_EQ(labels,
            (QStringList{"ຍອດລວມ (2 ລາຍການ)", "🎁 ໂປຣໂມຊັນ", "ສ່ວນຫຼຸດ", "⭐ ແລກແຕ້ມ",
                    "🛵 ຄ່າຈັດສົ່ງ", "", "ລວມທັງບິນ", "💰 ມັດຈຳແລ້ວ (R-0007)", "ຈ່າຍເພີ່ມ"}));
    EXPECT_DOUBLE_EQ(rows.back().amount.toDouble(), 68000);

    s.cashText = "70,000";
    const Payment p = paid(s.confirm());
    // The booked discount joins all three parts, 10,000 + 5,000 + 2,000, so the promotion's share
    // is also contained in it.
    EXPECT_DOUBLE_EQ(p.discount.toDouble(), 17000);
    EXPECT_DOUBLE_EQ(p.promoDiscount.toDouble(), 10000);
    EXPECT_DOUBLE_EQ(p.deliveryFee.toDouble(), 15000);
    EXPECT_DOUBLE_EQ(p.received.toDouble(), 70000);
    EXPECT_EQ(p.deliveryAddress, QString());
    EXPECT_TRUE(s.confirmed);

    // Discounts beyond the total floor the bill at 0, and a deposit beyond it floors the due.
    PaymentState over = state({payLine("a", 1, 10000)});
    over.discountText = "12,000";
    EXPECT_DOUBLE_EQ(over.fullFinal().toDouble(), 0);
    PaymentInputs deposit;
    deposit.holdDeposit = testmoney::kip(50000);
    EXPECT_DOUBLE_EQ(state({payLine("a", 1, 10000)}, deposit).due().toDouble(), 0);

    // Without the permission the manual discount counts nothing.
    PaymentState noRight = state({payLine("a", 1, 10000)});
    // state() grants all permissions, so the right is taken away on a copy of the inputs.
    PaymentInputs restricted = noRight.inputs();
    restricted.canDiscount = false;
    PaymentState s2(restricted, clock);
    s2.discountText = "3000";
    EXPECT_DOUBLE_EQ(s2.manualDiscount().toDouble(), 0);
}

TEST_F(PaymentStateTest, ConfirmRules)
{
    // Split: 50,000 cash and 48,000 transfer pay 98,000 exactly.
    PaymentState split = state({payLine("a", 1, 98000)});
    split.method = "Credit"; // chosen before split: split asks for no member
    split.isSplit = true;
    split.cashText = "50,000";
    split.transferText = "48000";
    split.calc();
    EXPECT_DOUBLE_EQ(split.change.toDouble(), 0);
    const Payment sp = paid(split.confirm());
    EXPECT_EQ(sp.method, "Split");
    EXPECT_EQ(sp.split, (SplitAmounts{testmoney::kip(50000), testmoney::kip(48000)}));
    // Received is the cash part alone; the 48,000 transferred is found in split.
    EXPECT_DOUBLE_EQ(sp.received.toDouble(), 50000);

    // Too little money is refused from the figures of the moment, also right after opening
    // when nothing was drawn yet.
    PaymentState fresh = state({payLine("a", 1, 42000)});
    const ConfirmOutcome shortOutcome = fresh.confirm();
    ASSERT_TRUE(std::holds_alternative<ConfirmRefusal>(shortOutcome));
    const ConfirmRefusal &r = std::get<ConfirmRefusal>(shortOutcome);
    EXPECT_EQ(r.kind, ConfirmRefusal::Kind::ShortOfMoney);
    EXPECT_EQ(r.title, "ເງິນຍັງບໍ່ພໍ");
    EXPECT_DOUBLE_EQ(r.shortBy.toDouble(), 42000);
    EXPECT_TRUE(r.message.startsWith("ຂາດອີກ 42,000 ກີບ — "));
    EXPECT_FALSE(fresh.confirmed);
    // One kip short is enough for a refusal. The texts are read again by confirm(), with no calc()
    // in between and although this state was confirmed before.
    split.transferText = "47,999";
    EXPECT_TRUE(std::holds_alternative<ConfirmRefusal>(split.confirm()));

    // Credit needs a member; QR takes no cash and may be saved as awaiting.
    PaymentState credit = state({payLine("a", 1, 42000)});
    credit.method = "Credit";
    const ConfirmOutcome noMember = credit.confirm();
    ASSERT_TRUE(std::holds_alternative<ConfirmRefusal>(noMember));
    EXPECT_EQ(std::get<ConfirmRefusal>(noMember).kind, ConfirmRefusal::Kind::CreditNeedsMember);
    credit.selectMember(member(0));
    credit.depositText = "10,000";
    // 42,000 less the 10,000 paid down leaves 32,000 as debt, and the payment's received amount is
    // just the deposit.
    EXPECT_DOUBLE_EQ(credit.creditAmount().toDouble(), 32000);
    EXPECT_EQ(credit.creditLine(), "💳 ຈະຕິດໜີ້: 32,000 ກີບ");
    EXPECT_DOUBLE_EQ(paid(credit.confirm()).received.toDouble(), 10000);

    PaymentState qr = state({payLine("a", 1, 42000)});
    qr.method = "QR";
    qr.awaiting = true;
    const Payment qp = paid(qr.confirm());
    EXPECT_DOUBLE_EQ(qp.received.toDouble(), 0);
    EXPECT_TRUE(qp.awaiting);
    EXPECT_FALSE(qp.split);
}

TEST_F(PaymentStateTest, WholesalePrices)
{
    CartItem shirt = payLine("shirt", 3, 30000);
    shirt.product.variants = {ProductVariant("L", "Red", 5, "", {}, {}),
            ProductVariant("L", "Blue", 5, "", {}, testmoney::kip(8000))};
    shirt.product.wholesalePrice = testmoney::kip(9000);
    // The label ties the line to the L/Blue variant, whose wholesale price of 8,000 goes before
    // the product's 9,000.
    shirt.variantLabel = "L · Blue";
    CartItem pack = payLine("water", 2, 50000);
    pack.unitQty = 6;
    pack.product.wholesalePrice = testmoney::kip(4000); // 2 x 6 x 4,000 = 48,000
    CartItem cheap = payLine("gum", 1, 1000);
    cheap.product.wholesalePrice = testmoney::kip(2000); // above the sale price: no discount
    PaymentState s = state({shirt, pack, cheap});
    EXPECT_TRUE(s.hasWholesale());
    EXPECT_EQ(PaymentState::wholesaleOf(shirt), testmoney::kip(8000));
    EXPECT_DOUBLE_EQ(s.wholesaleDiscount().toDouble(), 0);
    s.selectMember(member(0, true));
    // The shirts save 30,000 − 3 × 8,000 = 6,000 and the water 50,000 − 48,000 = 2,000. The gum's
    // higher wholesale price adds 0 rather than −1,000. Before a wholesale member was selected the
    // same cart gave no discount.
    EXPECT_DOUBLE_EQ(s.wholesaleDiscount().toDouble(), 6000 + 2000);
    EXPECT_EQ(s.summaryRows()[1].label, "🏪 ລາຄາສົ່ງ (Noy)");
    s.clearMember();
    s.wholesaleSwitch = true;
    EXPECT_EQ(s.summaryRows()[1].label, "🏪 ລາຄາສົ່ງ (ໂໝດຂາຍສົ່ງ)");

    PaymentInputs noRight = s.inputs();
    noRight.canWholesale = false;
    PaymentState s2(noRight, clock);
    s2.wholesaleSwitch = true;
    // Without the right, neither the cart's wholesale prices nor the switch counts.
    EXPECT_FALSE(s2.hasWholesale());
    EXPECT_DOUBLE_EQ(s2.wholesaleDiscount().toDouble(), 0);
}

TEST_F(PaymentStateTest, PointsRedemption)
{
    PaymentInputs in;
    in.pointValue = 100;
    PaymentState s = state({payLine("a", 1, 50000)}, in);
    s.selectMember(member(800));
    // The bill of 50,000 at 100 a point takes 500 points, fewer than the member's 800.
    EXPECT_EQ(s.maxRedeemable(), 500);

    // 900 is above both the balance of 800 and the bill's limit of 500. The balance is what gets
    // reported, and nothing is redeemed.
    RedeemOutcome r = s.redeem("900");
    EXPECT_EQ(r.kind, RedeemOutcome::Kind::NotEnoughPoints);
    EXPECT_EQ(r.message, "ແຕ້ມບໍ່ພໍ!");
    EXPECT_EQ(s.pointsRedeemed, 0);

    // 600 is within the balance but above the bill's limit, so it is cut to 500 instead of
    // refused, which brings the due to 0.
    r = s.redeem("600");
    EXPECT_EQ(r.kind, RedeemOutcome::Kind::Capped);
    EXPECT_EQ(r.message, "ບິນນີ້ແລກໄດ້ສູງສຸດ 500 ແຕ້ມ — ແຕ້ມທີ່ເຫຼືອເກັບໄວ້ບິນໜ້າ");
    EXPECT_EQ(s.pointsRedeemed, 500);
    EXPECT_DOUBLE_EQ(s.due().toDouble(), 0);

    EXPECT_EQ(s.redeem("1,00").points, 100); // replaces, never adds
    EXPECT_EQ(s.pointsRedeemed, 100);
    // Points are whole and not negative: other input counts as 0 instead of being rounded.
    EXPECT_EQ(s.redeem("12.5").points, 0);
    EXPECT_EQ(s.redeem("-3").points, 0);

    s.redeem("100");
    s.clearMember();
    EXPECT_EQ(s.pointsRedeemed, 0);

    // Discounts lower the cap; a point value of 0 allows none.
    s.discountText = "10,050";
    // 50,000 − 10,050 = 39,950, or 399.5 points, rounded down so that the points are not worth
    // more than the bill. No member is selected now, so the bill alone sets the limit.
    EXPECT_EQ(s.maxRedeemable(), 399);
    PaymentState free = state({payLine("a", 1, 50000)});
    EXPECT_EQ(free.maxRedeemable(), 0);
}

TEST_F(PaymentStateTest, MemberSearch)
{
    const QList<Member> all = {Member("1", "Somchai", "020 5555 1234"),
            Member("2", "Noy", "030 777"), Member("3", "SOMPHONE", "")};
    auto names = [&all](const char *q) {
        QStringList out;
        for (const Member &m : searchMembers(all, q))
            out << m.name;
        return out;
    };
    EXPECT_EQ(names(" som "), (QStringList{"Somchai", "SOMPHONE"}));
    EXPECT_EQ(names("777"), QStringList{"Noy"});
    // A blank search finds nobody, unlike the product picker's search, where blank lists
    // everything.
    EXPECT_EQ(names("   "), QStringList());
}

TEST_F(PaymentStateTest, ChangeInBaht)
{
    struct Case
    {
        double change;
        qint64 baht;
        const char *detail;
    };
    // 10,000 ÷ 650 is 15.38 and is rounded up to 16 baht, in the customer's favour; 6,500 divides
    // exactly and stays at 10.
    const Case cases[] = {{10000, 16, "(10,000 ກີບ ÷ 650 = 15.38 → ປັດຂຶ້ນ 16 ບາດ)"},
            {6500, 10, "(6,500 ກີບ ÷ 650 = 10.00 → ປັດຂຶ້ນ 10 ບາດ)"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        PaymentState s = state({payLine("a", 1, 20000)});
        withRates(s);
        // QString::number writes a double with six significant digits, so a case reaching
        // 1,000,000 would turn into exponent form here.
        s.cashText = QString::number(20000 + c.change);
        s.calc();
        EXPECT_TRUE(s.canChangeThb());
        s.changeCcy = "THB";
        ASSERT_TRUE(s.giveThb());
        EXPECT_EQ(s.changeThb(), c.baht);
        EXPECT_EQ(s.changeThbDetail(), c.detail);
        EXPECT_EQ(s.changeLine(), QStringLiteral("ເງິນທອນ: %1 ບາດ").arg(c.baht));
        const Payment p = paid(s.confirm());
        EXPECT_EQ(p.changeCcy, "THB");
        EXPECT_EQ(p.changeForeign, base::Money::fromDouble(double(c.baht), "THB"));
        EXPECT_EQ(p.changeForeign.currency(), "THB");
    }
}

TEST_F(PaymentStateTest, ForeignCashDepositAndDiscount)
{
    // 5 dollars at 25,000 and 10,000 kip on top.
    PaymentState usd = state({payLine("a", 1, 130000)});
    withRates(usd);
    usd.setCashCcy("USD");
    usd.cashText = "5";
    usd.kipExtraText = "10,000";
    EXPECT_DOUBLE_EQ(usd.cashInKip().toDouble(), 135000);
    EXPECT_EQ(usd.foreignCashLine(), "= 135,000 ກີບ  (1 USD = 25,000 ກີບ)");
    Payment p = paid(usd.confirm());
    EXPECT_EQ(p.paidCurrency, "USD");
    EXPECT_EQ(p.paidForeignAmount, base::Money::fromDouble(5, "USD"));
    EXPECT_EQ(p.paidForeignAmount.currency(), "USD");
    EXPECT_DOUBLE_EQ(p.exchangeRate, 25000);
    EXPECT_DOUBLE_EQ(p.paidKipExtra.toDouble(), 10000);
    EXPECT_DOUBLE_EQ(p.received.toDouble(), 135000);

    // Split carries the base currency whatever was chosen before.
    usd.isSplit = true;
    usd.cashText = "130,000";
    p = paid(usd.confirm());
    EXPECT_EQ(p.paidCurrency, "LAK");
    EXPECT_TRUE(p.paidForeignAmount.isZero());
    // The 10,000 typed as extra kip is still in its field, but split does not book it. The sum of
    // 0 covers both figures in one check.
    EXPECT_DOUBLE_EQ(p.exchangeRate + p.paidKipExtra.toDouble(), 0);

    // A credit deposit of 100 baht on a baht-priced cart.
    PaymentState credit = state({bahtLine(2, 65000), payLine("a", 1, 40000)});
    withRates(credit, false); // baht options do not need multi_currency
    EXPECT_TRUE(credit.cartHasThb());
    EXPECT_FALSE(credit.canChangeThb());
    credit.method = "Credit";
    credit.selectMember(member(0));
    credit.depositBaht = true;
    credit.depositText = "100";
    EXPECT_DOUBLE_EQ(credit.downKip().toDouble(), 65000);
    EXPECT_EQ(credit.depositKipLine(), "= 65,000 ກີບ (1 ບາດ = 650 ກີບ)");
    // 105,000 − 65,000 leaves 40,000 owed, and 40,000 ÷ 650 = 61.54 baht. This is read before the
    // discount below lowers the debt.
    EXPECT_EQ(credit.creditThbLine(), "≈ 61.54 ບາດ (ເຣດມື້ນີ້)");
    credit.discountText = "10";
    credit.discountBaht = true;
    EXPECT_DOUBLE_EQ(credit.manualDiscount().toDouble(), 6500);
    p = paid(credit.confirm());
    EXPECT_EQ(p.paidCurrency, "THB");
    EXPECT_EQ(p.paidForeignAmount, base::Money::fromDouble(100, "THB"));
    EXPECT_EQ(p.paidForeignAmount.currency(), "THB");
    EXPECT_DOUBLE_EQ(p.exchangeRate, 650);
    EXPECT_DOUBLE_EQ(p.received.toDouble(), 65000);
    // The baht discount is booked twice over, as the 10 baht typed and as their worth of 6,500
    // kip.
    EXPECT_EQ(p.discountCcy, "THB");
    EXPECT_EQ(p.discountNative, base::Money::fromDouble(10, "THB"));
    EXPECT_EQ(p.discountNative.currency(), "THB");
    EXPECT_DOUBLE_EQ(p.discountKip.toDouble(), 6500);

    // A baht shop: no change in baht, no baht discount or deposit.
    PaymentInputs inBaht;
    inBaht.currency = ShopCurrency::baht;
    PaymentState thb = state({bahtLine(1, 100, ShopCurrency::baht)}, inBaht);
    withRates(thb);
    thb.discountBaht = thb.depositBaht = true;
    thb.discountText = thb.depositText = "10";
    // The product is priced in baht, but so is the shop, so baht is not foreign here. The two baht
    // flags are ignored and 10 stays 10 instead of becoming 10 × 650 = 6,500.
    EXPECT_FALSE(thb.cartHasThb());
    EXPECT_FALSE(thb.canChangeThb());
    EXPECT_DOUBLE_EQ(thb.manualDiscount().toDouble(), 10);
    EXPECT_DOUBLE_EQ(thb.downKip().toDouble(), 10);
}

TEST_F(PaymentStateTest, CustomerDisplayKeyAndQr)
{
    PaymentInputs in;
    in.paymentEmv = "  " + staticEmv() + "\n";
    PaymentState s = state({payLine("a", 3, 10000.5)}, in);
    EXPECT_EQ(s.displayKey(), "cart");
    s.method = "QR";
    EXPECT_EQ(s.displayKey(), "paying|10001"); // halves away from zero
    // The payload was passed in with blanks and a line break around it, yet the result matches the
    // bare one, so it is trimmed before use.
    EXPECT_EQ(s.displayQr(), laoQrWithAmount(staticEmv(), 10001));
    s.isSplit = true;
    // Split overrides the QR method, and the display goes back to the cart.
    EXPECT_EQ(s.displayKey(), "cart");

    PaymentInputs bad;
    bad.paymentEmv = "not a payload";
    EXPECT_EQ(state({payLine("a", 1, 100)}, bad).displayQr(), QString());
}

TEST_F(PaymentStateTest, PercentDiscountRoundsOnceSoShownComparedAndBookedAgree)
{
    // 10 % off 10,006 is 1,000.6 off: the discount is 1,001, the due 9,005 everywhere.
    PaymentInputs in;
    in.paymentEmv = staticEmv();
    PaymentState s = state({payLine("a", 1, 10006)}, in);
    s.discountText = "10";
    s.discountPercent = true;
    EXPECT_EQ(s.manualDiscount().units(), 1001);
    EXPECT_EQ(s.due().units(), 9005);
    EXPECT_EQ(s.summaryRows().back().amount.format(), "9,005");

    // Unrounded, the due would be 9,005.4, and a customer paying the shown 9,005 would be refused
    // for 0.4. With one rounded figure, 9,004 is exactly 1 short and 9,005 is enough.
    s.cashText = "9,004";
    const ConfirmOutcome refused = s.confirm();
    ASSERT_TRUE(std::holds_alternative<ConfirmRefusal>(refused));
    EXPECT_TRUE(std::get<ConfirmRefusal>(refused).message.startsWith("ຂາດອີກ 1 ກີບ"));

    s.cashText = "9,005";
    const Payment cash = paid(s.confirm());
    EXPECT_EQ(cash.discount.units(), 1001);
    EXPECT_EQ((testmoney::kip(10006) - cash.discount + cash.deliveryFee).units(),
            9005); // what the sale books
    EXPECT_EQ(s.changeLine(), "ເງິນທອນ: 0 ກີບ");

    s.method = "QR";
    EXPECT_EQ(s.displayQr(), laoQrWithAmount(staticEmv(), 9005));

    // Dollars at a fractional rate are converted once: 3 x 21,333.5 = 64,000.5 → 64,001.
    PaymentState usd = state({payLine("a", 1, 64001)});
    base::MemoryPrefs prefs;
    prefs.setDouble("rate_usd", 21333.5);
    usd.loadPrefs(prefs);
    usd.setCashCcy("USD");
    usd.cashText = "3";
    // The rounded 64,001 is what gets compared with the bill of 64,001; the raw 64,000.5 would
    // fall short and be refused.
    EXPECT_EQ(usd.cashInKip().units(), 64001);
    EXPECT_TRUE(std::holds_alternative<Payment>(usd.confirm()));
}
