#pragma once

// The arithmetic of the payment dialog: every figure the cashier sees while paying and the
// Payment handed to the counter on confirmation. Amounts are worked out afresh from the typed
// fields on every call; only `change` is kept, as the dialog last showed it.
//
// The due, in the shop's base currency; every term is money in whole units, rounded once
// (half away from zero) where it is made from a percentage, a rate or a typed field:
//   T  the cart total                      P  promotion discount (promotion engine)
//   M  manual discount (amount, %, baht)   W  wholesale discount
//   V  points redeemed x point value       D  delivery fee (only for "Delivery")
//   G  = ((T - (P + M + W)) - V) + D, floored at 0
//   due = G - held-bill deposit, floored at 0
// So the due the dialog shows is the one Confirm compares the cash with, the one the payment
// QR asks for and the one the sale books.
//
// Invariants:
//  1. Confirm compares the money against the due worked out at that moment, never against a
//     `change` from an earlier drawing: a cash or split sale short of money is refused even
//     right after the dialog opened.
//  2. In split mode the payment is the cash part and the transfer part in the base currency,
//     whatever single method or cash currency was chosen before split was turned on.
//  3. The permissions are read once, at opening, into the inputs; without "sale.discount"
//     M is 0, without "sale.wholesale" W is 0.
// Value type; event-loop thread (the base currency is PaymentInputs::currency).

#include "base/money.h"
#include "core/checkout/payment.h"
#include "core/checkout/promotion.h"
#include "core/membership/member.h"
#include "core/money/shop_currency.h"
#include "core/sale/cart_item.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace core {

struct PaymentInputs
{
    QString currency = ShopCurrency::kip; // the shop's base currency
    base::Money total; // sum of the lines' totalPrice
    QList<CartItem> cart;
    QList<Promotion> promotions;
    QList<Member> members;
    double pointValue = 0; // money value of one point
    QString shopId;
    QString paymentEmv; // the shop's Lao QR payload; empty for a baht shop
    bool carWashMode = false;
    QStringList carWashWorkers;
    base::Money holdDeposit; // already taken on the held bill being paid
    QString holdLabel;
    bool canDiscount = false; // "sale.discount"
    bool canWholesale = false; // "sale.wholesale"
    bool canCredit = false; // "sale.credit"
};

// Why Confirm kept the dialog open; the dialog shows title and message as an action dialog.
struct ConfirmRefusal
{
    enum class Kind { ShortOfMoney, CreditNeedsMember };
    Kind kind;
    QString title;
    QString message;
    base::Money shortBy;
};

using ConfirmOutcome = std::variant<Payment, ConfirmRefusal>;

// The answer to a redemption request: what became of `pointsRedeemed` and what to tell.
struct RedeemOutcome
{
    enum class Kind { NotEnoughPoints, Capped, Redeemed };
    Kind kind;
    qint64 points = 0; // the redemption now in force
    QString message; // empty when nothing needs saying
};

// One row of the summary box.
struct SummaryRow
{
    enum class Tone { Plain, Green, Blue, Total };
    enum class Kind { Amount, Divider };
    Kind kind = Kind::Amount;
    QString label;
    QString prefix; // "", "− " or "+ "
    base::Money amount;
    Tone tone = Tone::Plain;
};

class PaymentState
{
public:
    PaymentState(PaymentInputs inputs, const base::Clock &clock);

    const PaymentInputs &inputs() const { return _in; }

    // The dialog's state, as the widgets set it. Amount fields keep the text as typed.
    QString method = QStringLiteral("Cash"); // "Cash", "QR", "Credit"
    bool isSplit = false;
    QString cashText;
    QString kipExtraText;
    QString changeCcy = QStringLiteral("LAK");
    QString transferText;
    QString depositText = QStringLiteral("0");
    QString discountText = QStringLiteral("0");
    bool discountPercent = false;
    bool discountBaht = false;
    bool depositBaht = false;
    base::Money change; // as last drawn, by calc()
    bool wholesaleSwitch = false;
    std::optional<Member> member;
    QString orderType = QStringLiteral("Take-away");
    qint64 pointsRedeemed = 0;
    bool awaiting = false;
    bool confirmed = false;
    QString cashCcy = QStringLiteral("LAK");
    bool multiCurrency = false;
    QMap<QString, double> rates; // kip per unit of "THB", "USD", "CNY"
    QString addressText;
    QString phoneText;
    QString deliveryFeeText = QStringLiteral("0");
    QString plateText;
    std::optional<QString> workerName;

    // The number in an amount field: separators removed; 0 when empty or unreadable.
    static double fieldNumber(const QString &text);

    // `multi_currency` and the three rate preferences (0 when absent).
    void loadPrefs(const base::Prefs &prefs);

    base::Money promoDiscount() const; // P
    qint64 promoFreeQty() const; // Q
    base::Money manualDiscount() const; // M
    bool hasWholesale() const; // the wholesale row is offered
    bool wholesaleOn() const;
    // A line's wholesale unit price: its variant's, else the product's; 0 when none.
    static base::Money wholesaleOf(const CartItem &line);
    base::Money wholesaleDiscount() const; // W
    base::Money pointsValue() const; // V
    base::Money deliveryFee() const; // D
    base::Money fullFinal() const; // G
    base::Money due() const;
    // Recomputes `change` (cash + transfer - due in split mode, cash - due otherwise).
    void calc();
    base::Money currentChange() const;
    // The credit amount of a credit sale: due less the deposit in kip, floored at 0.
    base::Money creditAmount() const;

    // Foreign currencies.
    double thbRate() const;
    double rate() const; // of the cash currency; 1 for kip
    base::Money kipExtra() const;
    // The cash in the base currency; foreign cash is converted (and rounded) once, here.
    base::Money cashInKip() const;
    bool canChangeThb() const;
    bool giveThb() const;
    qint64 changeThb() const;
    bool cartHasThb() const;
    base::Money downKip() const;
    // Chooses the cash currency; the amounts typed for the previous one are cleared.
    void setCashCcy(const QString &code);

    // Members and points.
    void selectMember(Member m);
    void clearMember(); // also clears the redemption
    qint64 maxRedeemable() const;
    RedeemOutcome redeem(const QString &typed);

    // Texts of the dialog.
    QList<SummaryRow> summaryRows() const;
    QString changeLine() const;
    QString changeThbDetail() const; // the grey line under change given in baht
    QString foreignCashLine() const; // "= 135,000 ກີບ  (1 USD = 25,000 ກີບ)"
    QString depositKipLine() const;
    QString creditLine() const;
    QString creditThbLine() const;

    // Confirm: refuses too little money (worked out now) and credit without a member; else
    // sets `confirmed` and gives the payment.
    ConfirmOutcome confirm();

    // Customer display while paying: "paying|" + the rounded due for QR outside split mode,
    // else "cart"; and the QR payload with that amount, empty without a valid shop payload.
    QString displayKey() const;
    QString displayQr() const;
    qint64 roundedDue() const;

private:
    // What the discount field holds (v: percent points or an amount), empty without the
    // permission.
    QString permittedDiscountText() const;
    // A figure worked out as a number (typed, or a rate times an amount) as money in the shop's
    // base currency, rounded once to its unit.
    base::Money money(double figure) const;
    base::Money total() const; // T
    Payment payment() const;

    PaymentInputs _in;
    const base::Clock &_clock;
};

} // namespace core
