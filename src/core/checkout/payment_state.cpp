/*
 * Works out what a sale costs and what change or debt is left, from the inputs fixed at opening
 * and the text the cashier types. Typed text passes through fieldNumber() and then money(), so
 * each term is already rounded when fullFinal() and due() combine them. calc() stores the
 * difference in `change`, and changeLine(), giveThb() and changeThb() read that stored value, so
 * calc() has to run after an edit before those are shown. confirm() runs calc() itself, then
 * either refuses or lets payment() gather the same figures into the record.
 */
#include "core/checkout/payment_state.h"

#include "base/clock.h"
#include "base/money.h"
#include "base/prefs.h"
#include "core/checkout/promotion_engine.h"
#include "core/common/num_input.h"
#include "core/money/currency_prefs.h"
#include "core/money/foreign_ccy.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

const QString kCash = QStringLiteral("Cash");
const QString kQr = QStringLiteral("QR");
const QString kCredit = QStringLiteral("Credit");
const QString kLak = QStringLiteral("LAK");
const QString kThb = QStringLiteral("THB");
const QString kDelivery = QStringLiteral("Delivery");

} // namespace

PaymentState::PaymentState(PaymentInputs inputs, const base::Clock &clock)
    : _in(std::move(inputs))
    , _clock(clock)
{ }

double PaymentState::fieldNumber(const QString &text)
{
    // Text that parses to infinity or NaN also becomes 0, so the products and comparisons built on
    // this number stay finite at their start.
    const double v = tryParseDouble(text).value_or(0.0);
    return std::isfinite(v) ? v : 0.0;
}

void PaymentState::loadPrefs(const base::Prefs &prefs)
{
    multiCurrency = currencyPrefs::multiCurrency.read(prefs);
    // Readers look a code up with 0.0 as the default, so a currency missing from the map behaves
    // like one whose rate is not set.
    rates.clear();
    for (const ForeignCcy &c : ForeignCcy::all())
        rates[c.code] = c.rate->read(prefs);
}

base::Money PaymentState::money(double figure) const
{
    return base::Money::fromDouble(figure, _in.currency);
}

base::Money PaymentState::total() const
{
    return _in.total;
}

base::Money PaymentState::promoDiscount() const
{
    // Judged on the full cart total, before the manual or wholesale discount is taken off, so
    // those discounts cannot change which promotions apply.
    return PromotionEngine::calculateDiscount(_in.promotions, _in.cart, _in.total, _clock);
}

qint64 PaymentState::promoFreeQty() const
{
    return PromotionEngine::calculateFreeItems(_in.promotions, _in.cart, _in.total, _clock);
}

QString PaymentState::permittedDiscountText() const
{
    // manualDiscount() and payment() both read the field through here, which keeps the permission
    // in force for the due and for the recorded discount alike.
    return _in.canDiscount ? discountText : QString();
}

base::Money PaymentState::manualDiscount() const
{
    const double v = fieldNumber(permittedDiscountText());
    // Percent is tested first, so `discountBaht` has no effect on a percentage. The baht reading
    // also needs cartHasThb(); without it the number counts as base currency. With a rate of 650,
    // 20 typed as baht takes 13,000 kip off.
    if (discountPercent)
        return total().percent(v);
    if (discountBaht && cartHasThb())
        return money(v * thbRate());
    return money(v);
}

base::Money PaymentState::wholesaleOf(const CartItem &line)
{
    // The variant is found by its label. One without a positive wholesale price of its own falls
    // through to the product's price.
    if (!line.variantLabel.isEmpty()) {
        for (const ProductVariant &v : line.product.variants)
            if (v.label() == line.variantLabel && v.wholesale.isPositive())
                return v.wholesale;
    }
    return line.product.wholesalePrice;
}

bool PaymentState::hasWholesale() const
{
    return _in.canWholesale
            && std::any_of(_in.cart.cbegin(), _in.cart.cend(),
                    [](const CartItem &l) { return wholesaleOf(l).isPositive(); });
}

bool PaymentState::wholesaleOn() const
{
    // Either the switch or a wholesale member turns it on, but the permission overrides both.
    return (wholesaleSwitch || (member && member->isWholesale)) && _in.canWholesale;
}

base::Money PaymentState::wholesaleDiscount() const
{
    if (!wholesaleOn())
        return money(0);
    // The lines sold above their wholesale figure, at their price and at wholesale. The
    // wholesale figure is a per-piece rate times the pieces: the discount is made money once,
    // over all lines.
    base::Money retail = money(0);
    double atWholesale = 0;
    for (const CartItem &l : _in.cart) {
        const base::Money w = wholesaleOf(l);
        if (!w.isPositive())
            continue;
        // The pieces are quantity times unitQty: at a wholesale price of 900, quantity 2 and
        // unitQty 6 give 12 pieces and 10,800. A line sold at 12,000 then adds 1,200 to the
        // discount.
        const double lineAtWholesale = w.toDouble() * double(l.quantity) * double(l.unitQty);
        // A line already at or below wholesale is left out of both sums, otherwise its negative
        // difference would eat into the saving on other lines.
        if (l.totalPrice.toDouble() > lineAtWholesale) {
            retail += l.totalPrice;
            atWholesale += lineAtWholesale;
        }
    }
    return money(retail.toDouble() - atWholesale);
}

base::Money PaymentState::pointsValue() const
{
    return money(double(pointsRedeemed) * _in.pointValue);
}

base::Money PaymentState::deliveryFee() const
{
    return money(orderType == kDelivery ? fieldNumber(deliveryFeeText) : 0.0);
}

base::Money PaymentState::fullFinal() const
{
    // The floor comes after the delivery fee is added, so discounts larger than the goods also
    // reduce the fee: 10,000 of goods, 12,000 off and 5,000 delivery leave 3,000.
    const base::Money g = ((total() - (promoDiscount() + manualDiscount() + wholesaleDiscount()))
                                  - pointsValue())
            + deliveryFee();
    return g.atLeastZero();
}

base::Money PaymentState::due() const
{
    // A deposit above the bill makes the due 0, not negative, so the excess does not turn up as
    // change.
    return (fullFinal() - _in.holdDeposit).atLeastZero();
}

base::Money PaymentState::currentChange() const
{
    // The result is not floored: confirm() recognises a shortage by its negative sign. In split
    // mode both parts are taken as base currency and `cashCcy` is ignored.
    if (isSplit)
        return money(fieldNumber(cashText)) + money(fieldNumber(transferText)) - due();
    return cashInKip() - due();
}

void PaymentState::calc()
{
    change = currentChange();
}

base::Money PaymentState::creditAmount() const
{
    return (due() - downKip()).atLeastZero();
}

double PaymentState::thbRate() const
{
    return rates.value(kThb, 0.0);
}

double PaymentState::rate() const
{
    // Kip needs no entry in `rates`. A foreign currency without a rate gives 0, so cash typed in
    // it is worth nothing towards the due.
    return cashCcy == kLak ? 1.0 : rates.value(cashCcy, 0.0);
}

base::Money PaymentState::kipExtra() const
{
    return money(cashCcy == kLak ? 0.0 : fieldNumber(kipExtraText));
}

base::Money PaymentState::cashInKip() const
{
    if (cashCcy == kLak)
        return money(fieldNumber(cashText));
    // Only the converted part depends on the rate: 10 USD at 25,000 with 5,000 kip beside it makes
    // 255,000.
    return money(fieldNumber(cashText) * rate()) + kipExtra();
}

bool PaymentState::canChangeThb() const
{
    // The positive rate required here also keeps the division in changeThb() away from zero.
    return multiCurrency && (_in.currency == ShopCurrency::kip) && thbRate() > 0;
}

bool PaymentState::giveThb() const
{
    // This tests the stored `change`, so the answer is only as fresh as the last calc().
    return canChangeThb() && changeCcy == kThb && method == kCash && !isSplit
            && change.isPositive();
}

// Rounds up to whole baht, in the customer's favour: 7,000 kip at 650 is 10.77, so 11 baht are
// given.
qint64 PaymentState::changeThb() const
{
    if (!change.isPositive() || thbRate() <= 0)
        return 0;
    // One billionth off keeps an exact multiple of the rate from going up a baht through
    // floating-point error (6,500 / 650 is 10, not 11).
    return qint64(std::ceil(change.toDouble() / thbRate() - 1e-9));
}

bool PaymentState::cartHasThb() const
{
    // The baht switches for discount and deposit count only while this holds, so a switch left on
    // has no effect in a cart without baht prices.
    if (_in.currency != ShopCurrency::kip || thbRate() <= 0)
        return false;
    return std::any_of(_in.cart.cbegin(), _in.cart.cend(), [](const CartItem &l) {
        return l.product.priceCurrency == kThb && l.product.priceForeign.isPositive();
    });
}

base::Money PaymentState::downKip() const
{
    const double v = fieldNumber(depositText);
    return money(depositBaht && cartHasThb() ? v * thbRate() : v);
}

void PaymentState::setCashCcy(const QString &code)
{
    cashCcy = code;
    // A number typed for one currency would otherwise be read at the rate of the next: 100 baht
    // would become 100 USD.
    cashText.clear();
    kipExtraText.clear();
    calc();
}

void PaymentState::selectMember(Member m)
{
    member = std::move(m);
    // A wholesale member can turn the wholesale discount on and so lower the due, which makes the
    // stored change out of date.
    calc();
}

void PaymentState::clearMember()
{
    member.reset();
    // The points came from this member's balance; left in place, pointsValue() would go on
    // lowering the due with nobody to take them from.
    pointsRedeemed = 0;
    calc();
}

qint64 PaymentState::maxRedeemable() const
{
    if (_in.pointValue <= 0)
        return 0;
    // Delivery, the held-bill deposit and points already redeemed play no part.
    const base::Money base = total() - promoDiscount() - manualDiscount() - wholesaleDiscount();
    if (!base.isPositive())
        return 0;
    // Rounded down so that the points never exceed what is left to pay for: 10,500 at 1,000 a
    // point allows 10.
    return qint64(std::floor(base.toDouble() / _in.pointValue));
}

RedeemOutcome PaymentState::redeem(const QString &typed)
{
    // Unreadable or negative input counts as 0, which passes both checks below and so cancels an
    // earlier redemption.
    qint64 n = tryParseInt(typed).value_or(0);
    if (n < 0)
        n = 0;
    // The balance is checked before the cap. With 600 points and a cap of 300, typing 700 is
    // refused and the earlier redemption stays, while typing 500 stores 300. Without a member the
    // balance is 0, so any positive request is refused.
    const qint64 have = member ? member->points : 0;
    if (n > have)
        return {RedeemOutcome::Kind::NotEnoughPoints, pointsRedeemed,
                QStringLiteral("ແຕ້ມບໍ່ພໍ!")};
    const qint64 cap = maxRedeemable();
    RedeemOutcome out{RedeemOutcome::Kind::Redeemed, n, {}};
    if (n > cap) {
        n = cap;
        out = {RedeemOutcome::Kind::Capped, n,
               QStringLiteral("ບິນນີ້ແລກໄດ້ສູງສຸດ %1 ແຕ້ມ — ແຕ້ມທີ່ເຫຼືອເກັບໄວ້ບິນໜ້າ")
                       .arg(base::formatWhole(double(cap)))};
    }
    pointsRedeemed = n; // replaces an earlier redemption
    calc();
    return out;
}

QList<SummaryRow> PaymentState::summaryRows() const
{
    using Tone = SummaryRow::Tone;
    const QString minus = QStringLiteral("− ");
    qint64 units = 0;
    // The count in the first row is of units sold, not of cart lines.
    for (const CartItem &l : _in.cart)
        units += l.quantity;
    QList<SummaryRow> rows;
    auto add = [&rows](QString label, QString prefix, base::Money amount, Tone tone) {
        rows.append({SummaryRow::Kind::Amount, std::move(label), std::move(prefix), amount, tone});
    };
    add(QStringLiteral("ຍອດລວມ (%1 ລາຍການ)").arg(units), {}, total(), Tone::Plain);
    if (const base::Money p = promoDiscount(); p.isPositive())
        add(QStringLiteral("🎁 ໂປຣໂມຊັນ"), minus, p, Tone::Green);
    if (const base::Money w = wholesaleDiscount(); w.isPositive()) {
        const QString who = member && member->isWholesale ? member->name
                                                          : QStringLiteral("ໂໝດຂາຍສົ່ງ");
        add(QStringLiteral("🏪 ລາຄາສົ່ງ (%1)").arg(who), minus, w, Tone::Blue);
    }
    if (const base::Money m = manualDiscount(); m.isPositive())
        add(QStringLiteral("ສ່ວນຫຼຸດ"), minus, m, Tone::Green);
    if (const base::Money v = pointsValue(); v.isPositive())
        add(QStringLiteral("⭐ ແລກແຕ້ມ"), minus, v, Tone::Green);
    if (const base::Money d = deliveryFee(); d.isPositive())
        add(QStringLiteral("🛵 ຄ່າຈັດສົ່ງ"), QStringLiteral("+ "), d, Tone::Plain);
    rows.append({SummaryRow::Kind::Divider, {}, {}, {}, Tone::Plain});
    // With a deposit the box shows the whole bill, the deposit and then the due. Without one the
    // due equals fullFinal(), so a single total row is enough.
    if (const base::Money &deposit = _in.holdDeposit; deposit.isPositive()) {
        add(QStringLiteral("ລວມທັງບິນ"), {}, fullFinal(), Tone::Plain);
        add(_in.holdLabel.isEmpty() ? QStringLiteral("💰 ມັດຈຳແລ້ວ")
                                    : QStringLiteral("💰 ມັດຈຳແລ້ວ (%1)").arg(_in.holdLabel),
                minus, deposit, Tone::Green);
        add(QStringLiteral("ຈ່າຍເພີ່ມ"), {}, due(), Tone::Total);
    } else {
        add(QStringLiteral("ລວມຕ້ອງຈ່າຍ"), {}, fullFinal(), Tone::Total);
    }
    return rows;
}

QString PaymentState::changeLine() const
{
    if (giveThb())
        return QStringLiteral("ເງິນທອນ: %1 ບາດ").arg(base::Money::ofUnits(changeThb(), QStringLiteral("THB")).format());
    // A shortage is shown as zero change; confirm() is where it is reported.
    return QStringLiteral("ເງິນທອນ: %1 %2")
            .arg(change.atLeastZero().format(), ccyWord(_in.currency));
}

QString PaymentState::changeThbDetail() const
{
    const double r = thbRate();
    // At a rate of 650, 6,700 kip shows as 10.31 and is rounded up to 11 baht. A missing rate
    // prints 0 instead of dividing by zero.
    return QStringLiteral("(%1 ກີບ ÷ %2 = %3 → ປັດຂຶ້ນ %4 ບາດ)")
            .arg(change.format(), base::formatWhole(r),
                    base::formatNumber(r > 0 ? change.toDouble() / r : 0.0, u"#,##0.00"),
                    base::Money::ofUnits(changeThb(), QStringLiteral("THB")).format());
}

QString PaymentState::foreignCashLine() const
{
    return QStringLiteral("= %1 ກີບ  (1 %2 = %3 ກີບ)")
            .arg(cashInKip().format(), cashCcy, base::formatWhole(rate()));
}

QString PaymentState::depositKipLine() const
{
    return QStringLiteral("= %1 %2 (1 ບາດ = %3 %2)")
            .arg(downKip().format(), ccyWord(_in.currency), base::formatWhole(thbRate()));
}

QString PaymentState::creditLine() const
{
    return QStringLiteral("💳 ຈະຕິດໜີ້: %1 %2").arg(creditAmount().format(), ccyWord(_in.currency));
}

QString PaymentState::creditThbLine() const
{
    const double r = thbRate();
    return QStringLiteral("≈ %1 ບາດ (ເຣດມື້ນີ້)")
            .arg(base::formatNumber(r > 0 ? creditAmount().toDouble() / r : 0.0, u"#,##0.##"));
}

ConfirmOutcome PaymentState::confirm()
{
    calc(); // invariant 1
    // Only cash and split sales are held to the due. A QR or credit sale passes here whatever was
    // typed.
    if ((isSplit || method == kCash) && change.isNegative()) {
        const base::Money shortBy = -change;
        return ConfirmRefusal{ConfirmRefusal::Kind::ShortOfMoney, QStringLiteral("ເງິນຍັງບໍ່ພໍ"),
                QStringLiteral("ຂາດອີກ %1 %2 — ໃສ່ເງິນທີ່ຮັບມາໃຫ້ຄົບ ຫຼື ເລືອກ \"ແຍກຈ່າຍ\" "
                               "(ເງິນສົດ + ໂອນ)")
                        .arg(shortBy.format(), ccyWord(_in.currency)),
                shortBy};
    }
    // Split is excluded because `method` may still say "Credit" from before split was turned on.
    if (!isSplit && method == kCredit && !member)
        return ConfirmRefusal{ConfirmRefusal::Kind::CreditNeedsMember,
                QStringLiteral("ຕິດໜີ້ ຕ້ອງເລືອກລູກຄ້າ"),
                QStringLiteral("ເລືອກ ຫຼື ເພີ່ມລູກຄ້າໃນຊ່ອງ \"ລູກຄ້າ\" ດ້ານເທິງກ່ອນ — "
                               "ເພື່ອຈື່ວ່າໃຜຕິດໜີ້ເທົ່າໃດ"),
                {}};
    confirmed = true;
    return payment();
}

Payment PaymentState::payment() const
{
    Payment p;
    // The payment carries the same rounded amounts the dialog showed.
    const base::Money promo = promoDiscount();
    const base::Money manual = manualDiscount();
    p.method = isSplit ? QStringLiteral("Split") : method;
    // For a split sale this is the cash part alone; the transfer part is carried in `split`.
    if (isSplit || method == kQr)
        p.received = money(fieldNumber(cashText));
    else if (method == kCash)
        p.received = cashInKip();
    else if (method == kCredit)
        p.received = downKip();
    // The promotion is already inside this sum, so `promoDiscount` below is a breakdown and must
    // not be added again. The held deposit is no discount and stays out.
    p.discount = promo + manual + wholesaleDiscount() + pointsValue();
    p.member = member;
    p.orderType = orderType;
    p.pointsRedeemed = pointsRedeemed;
    if (isSplit)
        p.split = SplitAmounts{money(fieldNumber(cashText)), money(fieldNumber(transferText))};

    // Address and phone text typed before the order type changed is not carried into other kinds
    // of order.
    if (orderType == kDelivery) {
        p.deliveryAddress = addressText;
        p.customerPhone = phoneText;
    }
    p.deliveryFee = deliveryFee();
    p.promoDiscount = promo;
    p.promoFreeQty = promoFreeQty();
    p.awaiting = method == kQr && awaiting;

    // For foreign cash the kip extra is recorded apart from the foreign amount, so the parts
    // explain `received`: 10 USD at 25,000 plus 5,000 gives 255,000.
    const bool foreignCash = method == kCash && !isSplit && cashCcy != kLak;
    const bool bahtDeposit = method == kCredit && !isSplit && depositBaht && cartHasThb()
            && downKip().isPositive();
    if (bahtDeposit) {
        p.paidCurrency = kThb;
        p.paidForeignAmount = base::Money::fromDouble(fieldNumber(depositText), kThb);
        p.exchangeRate = thbRate();
    } else if (foreignCash) {
        p.paidCurrency = cashCcy;
        p.paidForeignAmount = base::Money::fromDouble(fieldNumber(cashText), cashCcy);
        p.exchangeRate = rate();
        p.paidKipExtra = kipExtra();
    }

    if (_in.carWashMode) {
        p.plate = plateText.trimmed();
        p.workerName = workerName;
    }
    // Keeps the discount as it was typed beside its kip value. A percentage has no amount of its
    // own to keep. At zero `discountCcy` stays empty, and the amount is then held in the base
    // currency.
    if (!discountPercent && cartHasThb()) {
        const double v = fieldNumber(permittedDiscountText());
        if (v > 0)
            p.discountCcy = discountBaht ? kThb : kLak;
        p.discountNative =
                base::Money::fromDouble(v, p.discountCcy.isEmpty() ? _in.currency : p.discountCcy);
        p.discountKip = manual;
    }
    // Relies on the `change` that confirm() has just recomputed.
    if (giveThb()) {
        p.changeCcy = kThb;
        p.changeForeign = base::Money::ofUnits(changeThb(), kThb);
    }
    return p;
}

qint64 PaymentState::roundedDue() const
{
    // displayKey() and displayQr() both take the amount from here, so the screen and the QR code
    // ask for the same sum.
    return qint64(base::roundHalfAway(due().toDouble()));
}

QString PaymentState::displayKey() const
{
    if (method == kQr && !isSplit)
        return QStringLiteral("paying|") + QString::number(roundedDue());
    return QStringLiteral("cart");
}

QString PaymentState::displayQr() const
{
    const QString emv = _in.paymentEmv.trimmed();
    if (emv.isEmpty() || !laoQrIsValid(emv))
        return {};
    return laoQrWithAmount(emv, roundedDue());
}

} // namespace core
