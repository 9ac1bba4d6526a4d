#include "core/checkout/payment_state.h"

#include "base/clock.h"
#include "base/money.h"
#include "base/prefs.h"
#include "core/checkout/promotion_engine.h"
#include "core/common/num_input.h"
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
    const double v = tryParseDouble(text).value_or(0.0);
    return std::isfinite(v) ? v : 0.0;
}

void PaymentState::loadPrefs(const base::Prefs &prefs)
{
    multiCurrency = prefs.getBool(QStringLiteral("multi_currency"), false);
    rates.clear();
    for (const ForeignCcy &c : ForeignCcy::all())
        rates[c.code] = prefs.getDouble(c.ratePrefKey, 0.0);
}

double PaymentState::promoDiscount() const
{
    return PromotionEngine::calculateDiscount(_in.promotions, _in.cart, _in.total, _clock);
}

qint64 PaymentState::promoFreeQty() const
{
    return PromotionEngine::calculateFreeItems(_in.promotions, _in.cart, _in.total, _clock);
}

double PaymentState::discountNumber() const
{
    return _in.canDiscount ? fieldNumber(discountText) : 0.0;
}

double PaymentState::manualDiscount() const
{
    const double v = discountNumber();
    if (discountPercent)
        return _in.total * v / 100.0;
    if (discountBaht && cartHasThb())
        return v * thbRate();
    return v;
}

double PaymentState::wholesaleOf(const CartItem &line)
{
    if (!line.variantLabel.isEmpty()) {
        for (const ProductVariant &v : line.product.variants)
            if (v.label() == line.variantLabel && v.wholesale > 0)
                return v.wholesale;
    }
    return line.product.wholesalePrice;
}

bool PaymentState::hasWholesale() const
{
    return _in.canWholesale
            && std::any_of(_in.cart.cbegin(), _in.cart.cend(),
                    [](const CartItem &l) { return wholesaleOf(l) > 0; });
}

bool PaymentState::wholesaleOn() const
{
    return (wholesaleSwitch || (member && member->isWholesale)) && _in.canWholesale;
}

double PaymentState::wholesaleDiscount() const
{
    if (!wholesaleOn())
        return 0;
    double sum = 0;
    for (const CartItem &l : _in.cart) {
        const double w = wholesaleOf(l);
        if (w <= 0)
            continue;
        const double diff = l.totalPrice - w * double(l.quantity) * double(l.unitQty);
        if (diff > 0)
            sum += diff;
    }
    return sum;
}

double PaymentState::pointsValue() const
{
    return double(pointsRedeemed) * _in.pointValue;
}

double PaymentState::deliveryFee() const
{
    return orderType == kDelivery ? fieldNumber(deliveryFeeText) : 0.0;
}

double PaymentState::fullFinal() const
{
    const double t = _in.total;
    const double g = ((t - (promoDiscount() + manualDiscount() + wholesaleDiscount()))
                             - pointsValue())
            + deliveryFee();
    return g < 0 ? 0 : g;
}

double PaymentState::due() const
{
    const double d = fullFinal() - _in.holdDeposit;
    return d < 0 ? 0 : d;
}

double PaymentState::currentChange() const
{
    if (isSplit)
        return fieldNumber(cashText) + fieldNumber(transferText) - due();
    return cashInKip() - due();
}

void PaymentState::calc()
{
    change = currentChange();
}

double PaymentState::creditAmount() const
{
    return std::max(due() - downKip(), 0.0);
}

double PaymentState::thbRate() const
{
    return rates.value(kThb, 0.0);
}

double PaymentState::rate() const
{
    return cashCcy == kLak ? 1.0 : rates.value(cashCcy, 0.0);
}

double PaymentState::kipExtra() const
{
    return cashCcy == kLak ? 0.0 : fieldNumber(kipExtraText);
}

double PaymentState::cashInKip() const
{
    if (cashCcy == kLak)
        return fieldNumber(cashText);
    return fieldNumber(cashText) * rate() + kipExtra();
}

bool PaymentState::canChangeThb() const
{
    return multiCurrency && ShopCurrency::isKip() && thbRate() > 0;
}

bool PaymentState::giveThb() const
{
    return canChangeThb() && changeCcy == kThb && method == kCash && !isSplit && change > 0;
}

qint64 PaymentState::changeThb() const
{
    if (change <= 0 || thbRate() <= 0)
        return 0;
    // One billionth off keeps an exact multiple of the rate from going up a baht through
    // floating-point error (6,500 / 650 is 10, not 11).
    return qint64(std::ceil(change / thbRate() - 1e-9));
}

bool PaymentState::cartHasThb() const
{
    if (!ShopCurrency::isKip() || thbRate() <= 0)
        return false;
    return std::any_of(_in.cart.cbegin(), _in.cart.cend(), [](const CartItem &l) {
        return l.product.priceCurrency == kThb && l.product.priceForeign > 0;
    });
}

double PaymentState::downKip() const
{
    const double v = fieldNumber(depositText);
    return depositBaht && cartHasThb() ? v * thbRate() : v;
}

void PaymentState::setCashCcy(const QString &code)
{
    cashCcy = code;
    cashText.clear();
    kipExtraText.clear();
    calc();
}

void PaymentState::selectMember(Member m)
{
    member = std::move(m);
    calc();
}

void PaymentState::clearMember()
{
    member.reset();
    pointsRedeemed = 0;
    calc();
}

qint64 PaymentState::maxRedeemable() const
{
    if (_in.pointValue <= 0)
        return 0;
    // Delivery, the held-bill deposit and points already redeemed play no part.
    const double base = _in.total - promoDiscount() - manualDiscount() - wholesaleDiscount();
    if (base <= 0)
        return 0;
    return qint64(std::floor(base / _in.pointValue));
}

RedeemOutcome PaymentState::redeem(const QString &typed)
{
    qint64 n = tryParseInt(typed).value_or(0);
    if (n < 0)
        n = 0;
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
    for (const CartItem &l : _in.cart)
        units += l.quantity;
    QList<SummaryRow> rows;
    auto add = [&rows](QString label, QString prefix, double amount, Tone tone) {
        rows.append({SummaryRow::Kind::Amount, std::move(label), std::move(prefix), amount, tone});
    };
    add(QStringLiteral("ຍອດລວມ (%1 ລາຍການ)").arg(units), {}, _in.total, Tone::Plain);
    if (const double p = promoDiscount(); p > 0)
        add(QStringLiteral("🎁 ໂປຣໂມຊັນ"), minus, p, Tone::Green);
    if (const double w = wholesaleDiscount(); w > 0) {
        const QString who = member && member->isWholesale ? member->name
                                                          : QStringLiteral("ໂໝດຂາຍສົ່ງ");
        add(QStringLiteral("🏪 ລາຄາສົ່ງ (%1)").arg(who), minus, w, Tone::Blue);
    }
    if (const double m = manualDiscount(); m > 0)
        add(QStringLiteral("ສ່ວນຫຼຸດ"), minus, m, Tone::Green);
    if (const double v = pointsValue(); v > 0)
        add(QStringLiteral("⭐ ແລກແຕ້ມ"), minus, v, Tone::Green);
    if (const double d = deliveryFee(); d > 0)
        add(QStringLiteral("🛵 ຄ່າຈັດສົ່ງ"), QStringLiteral("+ "), d, Tone::Plain);
    rows.append({SummaryRow::Kind::Divider, {}, {}, 0, Tone::Plain});
    if (_in.holdDeposit > 0) {
        add(QStringLiteral("ລວມທັງບິນ"), {}, fullFinal(), Tone::Plain);
        add(_in.holdLabel.isEmpty() ? QStringLiteral("💰 ມັດຈຳແລ້ວ")
                                    : QStringLiteral("💰 ມັດຈຳແລ້ວ (%1)").arg(_in.holdLabel),
                minus, _in.holdDeposit, Tone::Green);
        add(QStringLiteral("ຈ່າຍເພີ່ມ"), {}, due(), Tone::Total);
    } else {
        add(QStringLiteral("ລວມຕ້ອງຈ່າຍ"), {}, fullFinal(), Tone::Total);
    }
    return rows;
}

QString PaymentState::changeLine() const
{
    if (giveThb())
        return QStringLiteral("ເງິນທອນ: %1 ບາດ").arg(base::formatWhole(double(changeThb())));
    return QStringLiteral("ເງິນທອນ: %1 %2")
            .arg(base::formatWhole(std::max(change, 0.0)), ccyWord());
}

QString PaymentState::changeThbDetail() const
{
    const double r = thbRate();
    return QStringLiteral("(%1 ກີບ ÷ %2 = %3 → ປັດຂຶ້ນ %4 ບາດ)")
            .arg(base::formatWhole(change), base::formatWhole(r),
                    base::formatNumber(r > 0 ? change / r : 0.0, u"#,##0.00"),
                    base::formatWhole(double(changeThb())));
}

QString PaymentState::foreignCashLine() const
{
    return QStringLiteral("= %1 ກີບ  (1 %2 = %3 ກີບ)")
            .arg(base::formatWhole(cashInKip()), cashCcy, base::formatWhole(rate()));
}

QString PaymentState::depositKipLine() const
{
    return QStringLiteral("= %1 %2 (1 ບາດ = %3 %2)")
            .arg(base::formatWhole(downKip()), ccyWord(), base::formatWhole(thbRate()));
}

QString PaymentState::creditLine() const
{
    return QStringLiteral("💳 ຈະຕິດໜີ້: %1 %2").arg(base::formatWhole(creditAmount()), ccyWord());
}

QString PaymentState::creditThbLine() const
{
    const double r = thbRate();
    return QStringLiteral("≈ %1 ບາດ (ເຣດມື້ນີ້)")
            .arg(base::formatNumber(r > 0 ? creditAmount() / r : 0.0, u"#,##0.##"));
}

ConfirmOutcome PaymentState::confirm()
{
    calc(); // invariant 1
    if ((isSplit || method == kCash) && change < 0) {
        const double shortBy = -change;
        return ConfirmRefusal{ConfirmRefusal::Kind::ShortOfMoney, QStringLiteral("ເງິນຍັງບໍ່ພໍ"),
                QStringLiteral("ຂາດອີກ %1 %2 — ໃສ່ເງິນທີ່ຮັບມາໃຫ້ຄົບ ຫຼື ເລືອກ \"ແຍກຈ່າຍ\" "
                               "(ເງິນສົດ + ໂອນ)")
                        .arg(base::formatWhole(shortBy), ccyWord()),
                shortBy};
    }
    if (!isSplit && method == kCredit && !member)
        return ConfirmRefusal{ConfirmRefusal::Kind::CreditNeedsMember,
                QStringLiteral("ຕິດໜີ້ ຕ້ອງເລືອກລູກຄ້າ"),
                QStringLiteral("ເລືອກ ຫຼື ເພີ່ມລູກຄ້າໃນຊ່ອງ \"ລູກຄ້າ\" ດ້ານເທິງກ່ອນ — "
                               "ເພື່ອຈື່ວ່າໃຜຕິດໜີ້ເທົ່າໃດ"),
                0};
    confirmed = true;
    return payment();
}

Payment PaymentState::payment() const
{
    Payment p;
    const double promo = promoDiscount();
    const double manual = manualDiscount();
    p.method = isSplit ? QStringLiteral("Split") : method;
    if (isSplit || method == kQr)
        p.received = fieldNumber(cashText);
    else if (method == kCash)
        p.received = cashInKip();
    else if (method == kCredit)
        p.received = downKip();
    p.discount = promo + manual + wholesaleDiscount() + pointsValue();
    p.member = member;
    p.orderType = orderType;
    p.pointsRedeemed = pointsRedeemed;
    if (isSplit)
        p.split = SplitAmounts{fieldNumber(cashText), fieldNumber(transferText)};

    if (orderType == kDelivery) {
        p.deliveryAddress = addressText;
        p.customerPhone = phoneText;
    }
    p.deliveryFee = deliveryFee();
    p.promoDiscount = promo;
    p.promoFreeQty = promoFreeQty();
    p.awaiting = method == kQr && awaiting;

    const bool foreignCash = method == kCash && !isSplit && cashCcy != kLak;
    const bool bahtDeposit = method == kCredit && !isSplit && depositBaht && cartHasThb()
            && downKip() > 0;
    if (bahtDeposit) {
        p.paidCurrency = kThb;
        p.paidForeignAmount = fieldNumber(depositText);
        p.exchangeRate = thbRate();
    } else if (foreignCash) {
        p.paidCurrency = cashCcy;
        p.paidForeignAmount = fieldNumber(cashText);
        p.exchangeRate = rate();
        p.paidKipExtra = kipExtra();
    }

    if (_in.carWashMode) {
        p.plate = plateText.trimmed();
        p.workerName = workerName;
    }
    if (!discountPercent && cartHasThb()) {
        const double v = discountNumber();
        if (v > 0)
            p.discountCcy = discountBaht ? kThb : kLak;
        p.discountNative = v;
        p.discountKip = manual;
    }
    if (giveThb()) {
        p.changeCcy = kThb;
        p.changeForeign = double(changeThb());
    }
    return p;
}

qint64 PaymentState::roundedDue() const
{
    return qint64(base::roundHalfAway(due()));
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
