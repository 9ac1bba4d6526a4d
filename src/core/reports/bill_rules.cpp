/*
 * Builds what is shown, shared and edited for one sold order, computed afresh from the arguments
 * on each call. shareLink puts the text of billText, percent-encoded, behind the digits from
 * chatNumber, so a shared bill reads the same as billText's own output. totalRows breaks the
 * order's total down into display rows. For a changed payment, startCash derives the opening cash
 * amount from the stored split, and payParts turns typed text into a cash and transfer pair that
 * adds up to the total.
 */
#include "core/reports/bill_rules.h"

#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"

#include <algorithm>
#include <cmath>

namespace core::bill {

namespace {

QString billSizePart(const CartItem &line)
{
    const QString size = line.sizeText();
    return size.isEmpty() ? QString() : QStringLiteral(" (") + size + QLatin1Char(')');
}

QString billDateText(const Order &order, const char *pattern)
{
    // Converted to local time before formatting, so a sale close to midnight shows the day on this
    // device's clock.
    return order.date.toQDateTime().toLocalTime().toString(QString::fromLatin1(pattern));
}

} // namespace

QString billText(const Order &order)
{
    const QString word = ccyWord(order.finalAmount.currency());
    const QString rule = QStringLiteral("--------------------");
    QString t;
    t += QStringLiteral("ໃບບິນ ") + order.id + QLatin1Char('\n');
    t += QStringLiteral("ວັນທີ: ") + billDateText(order, "dd/MM/yyyy HH:mm") + QLatin1Char('\n');
    t += rule + QLatin1Char('\n');
    for (const CartItem &line : order.items) {
        t += QString::number(line.quantity) + QStringLiteral("x ") + line.product.name + billSizePart(line)
                + QStringLiteral("  ") + base::formatNumber(line.totalPrice.toDouble(), u"#,###") + QLatin1Char(' ') + word
                + QLatin1Char('\n');
        // The note gets its own indented line under its item; an empty one adds no line.
        if (!line.note.isEmpty())
            t += QStringLiteral("   - ") + line.note + QLatin1Char('\n');
    }
    t += rule + QLatin1Char('\n');
    t += QStringLiteral("ລວມ: ") + base::formatNumber(order.finalAmount.toDouble(), u"#,###") + QLatin1Char(' ') + word
            + QLatin1Char('\n');
    if (order.deliveryAddress && !order.deliveryAddress->trimmed().isEmpty())
        t += QStringLiteral("📍 ") + *order.deliveryAddress + QLatin1Char('\n');
    if (order.customerPhone && !order.customerPhone->trimmed().isEmpty())
        t += QStringLiteral("ໂທ: ") + *order.customerPhone + QLatin1Char('\n');
    return t;
}

// Keeps ASCII digits only, so spaces, dashes and a leading "+" vanish, then settles the prefix:
// "020 5555 1234" becomes "02055551234" and then "8562055551234", while "+856 20 5555 1234" gives
// the same digits without a second prefix.
QString chatNumber(const std::optional<QString> &phone)
{
    QString digits;
    for (const QChar c : phone.value_or(QString())) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    if (digits.isEmpty())
        return digits;
    if (digits.startsWith(u'0'))
        return QStringLiteral("856") + digits.mid(1);
    if (!digits.startsWith(QLatin1String("856")))
        return QStringLiteral("856") + digits;
    return digits;
}

QByteArray encodeComponent(const QString &text)
{
    // The listed characters are exempt from encoding. Others such as "&", "#", line breaks and Lao
    // letters become percent sequences of their UTF-8 bytes, so they can't end the text parameter
    // early.
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()"));
}

QUrl shareLink(const Order &order)
{
    const QString link = QString::fromLatin1(kChatLinkBase) + QLatin1Char('/') + chatNumber(order.customerPhone)
            + QStringLiteral("?text=") + QString::fromLatin1(encodeComponent(billText(order)));
    return QUrl(link, QUrl::StrictMode);
}

QString methodText(const QString &method)
{
    if (method == u"Cash")
        return QStringLiteral("ເງິນສົດ");
    if (method == u"Transfer")
        return QStringLiteral("ເງິນໂອນ");
    if (method == u"Pending")
        return QStringLiteral("ຄ້າງຊຳລະ");
    if (method == u"Split")
        return QStringLiteral("ແຍກຈ່າຍ");
    return method;
}

std::vector<TotalRow> totalRows(const Order &o)
{
    const QString minus = QStringLiteral("− ");
    std::vector<TotalRow> rows;
    rows.push_back({QStringLiteral("subtotal"), QStringLiteral("ຍອດຍ່ອຍ"), {}, o.totalAmount.abs(), false});
    // The promotion gets a row of its own, and its label names the free quantity only from 1 up.
    if (o.promoDiscount.isPositive()) {
        const QString label = o.promoFreeQty >= 1
                ? QStringLiteral("ໂປຣໂມຊັນ (ຟຣີ ") + QString::number(o.promoFreeQty) + QLatin1Char(')')
                : QStringLiteral("ໂປຣໂມຊັນ");
        rows.push_back({QStringLiteral("promo"), label, minus, o.promoDiscount.abs(), true});
    }
    // The order's discount already includes the promotion, so only the remainder is listed here: a
    // discount of 15,000 with a promotion of 5,000 gives rows of 5,000 and 10,000. When the
    // promotion is the whole discount, this row is left out.
    if ((o.discount - o.promoDiscount).isPositive())
        rows.push_back({QStringLiteral("discount"), QStringLiteral("ສ່ວນຫຼຸດ"), minus,
                (o.discount - o.promoDiscount).abs(), true});
    // Each redeemed point counts as one unit of the bill's currency.
    if (o.pointsRedeemed > 0)
        rows.push_back({QStringLiteral("points"), QStringLiteral("ແຕ້ມທີ່ໃຊ້"), minus,
                shopMoney(double(o.pointsRedeemed), o.finalAmount.currency()), true});
    if (o.deliveryFee.isPositive())
        rows.push_back({QStringLiteral("delivery"), QStringLiteral("ຄ່າຈັດສົ່ງ"), QStringLiteral("+ "),
                o.deliveryFee.abs(), false});
    return rows;
}

QString firstChoice(const Order &order)
{
    if (order.paymentMethod == u"Split")
        return QStringLiteral("Split");
    if (order.paymentMethod == u"Cash")
        return QStringLiteral("Cash");
    return QStringLiteral("QR");
}

base::Money startCash(const Order &order)
{
    if (order.splitPayments && order.splitPayments->is_object()) {
        const auto cash = order.splitPayments->find("Cash");
        if (cash != order.splitPayments->end() && cash->is_number()) {
            // What stayed in cash: a split's change came out of its cash part.
            const auto transfer = order.splitPayments->find("Transfer");
            // For a total of 100,000 paid with 60,000 cash and 50,000 transfer, 10,000 is over, so
            // the cash that stayed is 50,000. A missing or non-numeric transfer counts as 0.
            const double over = cash->get<double>()
                    + (transfer != order.splitPayments->end() && transfer->is_number()
                                    ? transfer->get<double>()
                                    : 0.0)
                    - order.finalAmount.toDouble();
            // A split that paid less than the total makes the excess negative; the floor at 0
            // keeps that shortfall from being added to the cash.
            return shopMoney(cash->get<double>() - std::max(over, 0.0),
                    order.finalAmount.currency());
        }
    }
    return order.finalAmount;
}

PayParts payParts(const QString &cashText, const base::Money &total)
{
    const base::Money typed = base::Money::fromDouble(
            tryParseDouble(stripThousands(cashText)).value_or(0.0), total.currency());
    const base::Money zero = base::Money::ofUnits(0, total.currency());
    PayParts p;
    // The upper bound is raised to zero because std::clamp needs its low bound not above its high
    // one, which a negative total would break. With a total of 100,000, typing "120,000" gives
    // 100,000 cash and no transfer.
    p.cash = std::clamp(typed, zero, std::max(zero, total));
    p.transfer = total - p.cash;
    return p;
}

} // namespace core::bill
