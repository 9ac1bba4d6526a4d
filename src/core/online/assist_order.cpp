/*
 * Works out an order that is put together on a customer's behalf. Chosen catalogue items become
 * lines, which are priced and summed; shipping, the coupon discount and the room left for a manual
 * discount follow from that subtotal, in this order. The customer is checked separately, and
 * `assistBody` then joins everything into the request. For the order that results, `assistMessage`
 * and `assistChatLink` make the text and link to send. The caller owns the lines and passes them
 * to each step.
 */
#include "core/online/assist_order.h"

#include "base/json_reader.h"
#include "base/money.h"
#include "core/online/online_order.h"
#include "core/online/online_orders_view.h"
#include "core/storefront/live_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// A number of the catalogue cut to its integer part; 0 when absent.
qint64 assistIntOf(const base::Json &map, const char *key)
{
    const base::Json *v = base::jFind(map, key);
    const std::optional<double> n = v ? base::jNumberOf(*v) : std::nullopt;
    // Cut toward zero, not rounded: 12.9 gives 12.
    return n ? qint64(std::trunc(*n)) : 0;
}

// Keeps the fraction, for figures that become money and are rounded there; an absent or unreadable
// number counts as 0.
double assistRealOf(const base::Json &map, const char *key)
{
    const base::Json *v = base::jFind(map, key);
    return v ? base::jNumberOf(*v).value_or(0) : 0;
}

} // namespace

// Item and variant together identify a line: item "p1" gives "p1:-1" without a variant and "p1:0"
// for its first one.
QString AssistLine::key() const
{
    return base::jAnyText(item, "id") + QLatin1Char(':') + QString::number(variant);
}

base::Money AssistLine::price(const QString &currency) const
{
    // A negative variant means the item itself is sold, at its own price.
    if (variant < 0)
        return base::Money::fromDouble(assistRealOf(item, "price"), currency);
    const base::Json *variants = base::jFind(item, "variants");
    // A variant that the item does not have costs zero; the item's own price is not used in its
    // place.
    if (!variants || !variants->is_array() || variant >= int(variants->size()) || !(*variants)[std::size_t(variant)].is_object())
        return base::Money::ofUnits(0, currency);
    return base::Money::fromDouble(assistRealOf((*variants)[std::size_t(variant)], "price"), currency);
}

// Adds `delta` to the line of this item and variant, creating or removing the line as needed.
// Quantities stay within 1 to 999: 998 plus 5 gives 999, and 2 minus 3 removes the line.
void assistChangeQty(std::vector<AssistLine> &lines, const base::Json &item, int variant, qint64 delta)
{
    const QString key = base::jAnyText(item, "id") + QLatin1Char(':') + QString::number(variant);
    auto it = std::find_if(lines.begin(), lines.end(), [&](const AssistLine &l) { return l.key() == key; });
    if (it == lines.end()) {
        // A new line starts at 0, so `delta` is applied in one place below. With a negative delta
        // it is removed again at once.
        lines.push_back(AssistLine{item, variant, 0});
        // `push_back` may move the elements, so the iterator is taken afresh.
        it = lines.end() - 1;
    }
    it->qty = std::clamp<qint64>(it->qty + delta, 0, 999);
    if (it->qty == 0)
        lines.erase(it);
}

// Sums over all variants of the item: 2 of one and 3 of another give 5.
qint64 assistQtyOf(const std::vector<AssistLine> &lines, const QString &itemId)
{
    qint64 q = 0;
    for (const AssistLine &l : lines)
        if (base::jAnyText(l.item, "id") == itemId)
            q += l.qty;
    return q;
}

base::Money assistSubtotal(const std::vector<AssistLine> &lines, const QString &currency)
{
    base::Money s = base::Money::ofUnits(0, currency);
    // The unit price becomes money before it is multiplied, so rounding happens per piece and the
    // line agrees with the price shown.
    for (const AssistLine &l : lines)
        s += l.price(currency).times(double(l.qty));
    return s;
}

qint64 assistCount(const std::vector<AssistLine> &lines)
{
    qint64 n = 0;
    for (const AssistLine &l : lines)
        n += l.qty;
    return n;
}

qint64 assistDefaultShip(const base::Json &catalogue, const base::Money &subtotal)
{
    const base::Json &shipping = onlineMapOf(catalogue, "shipping");
    const qint64 freeOver = assistIntOf(shipping, "freeOver");
    // The threshold is inclusive, and 0 turns free shipping off. With `freeOver` 200000, a
    // subtotal of exactly 200000 ships free.
    if (freeOver > 0 && subtotal.toDouble() >= double(freeOver))
        return 0;
    // Only the "flat" mode has a fee to suggest; any other mode gives 0.
    return base::jAnyText(shipping, "mode") == QLatin1String("flat") ? assistIntOf(shipping, "fee") : 0;
}

qint64 assistWholeOf(const QString &typed)
{
    QString digits;
    for (const QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    // Fifteen digits always fit in a qint64. Since everything but ASCII digits is dropped,
    // "25,000" reads as 25000, and "12.5" as 125.
    return digits.isEmpty() ? 0 : digits.left(15).toLongLong();
}

std::optional<base::Json> assistCoupon(const base::Json &catalogue, const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    const base::Json *list = base::jFind(catalogue, "coupons");
    if (!list || !list->is_array())
        return std::nullopt;
    // The code must match exactly, including case; the first match is returned as a copy.
    for (const base::Json &c : *list)
        if (c.is_object() && base::jAnyText(c, "code") == code)
            return c;
    return std::nullopt;
}

qint64 assistCouponOff(const std::optional<base::Json> &coupon, const base::Money &subtotal)
{
    const double whole = subtotal.toDouble();
    // Reaching `minSpend` exactly is enough.
    if (!coupon || whole < double(assistIntOf(*coupon, "minSpend")))
        return 0;
    const qint64 v = assistIntOf(*coupon, "value");
    qint64 off = 0;
    if (base::jAnyText(*coupon, "type") == QLatin1String("amount")) {
        off = v;
    } else {
        // Any type other than "amount" is a percentage, rounded down: 10 % of 155555 is 15555.
        // With `maxDiscount` 10000 it becomes 10000; a cap of 0 means no cap.
        off = qint64(std::floor(whole * double(v) / 100.0));
        const qint64 cap = assistIntOf(*coupon, "maxDiscount");
        if (cap > 0 && off > cap)
            off = cap;
    }
    // A discount never exceeds the subtotal: 50000 off a subtotal of 30000 gives 30000.
    return std::clamp<qint64>(off, 0, qint64(std::floor(whole)));
}

// What the coupon leaves is the most that can be taken off by hand: 100000 with 15000 off leaves
// 85000.
qint64 assistMaxManual(const base::Money &subtotal, qint64 couponOff)
{
    return qint64(std::floor(subtotal.toDouble() - double(couponOff)));
}

QString couponLabel(const base::Json &coupon)
{
    const QString minus = QString(QChar(0x2212));
    if (base::jAnyText(coupon, "type") == QLatin1String("amount"))
        return minus + base::formatInteger(assistIntOf(coupon, "value"));
    QString label = minus + QString::number(assistIntOf(coupon, "value")) + QLatin1Char('%');
    // The cap is shown only for percentages, just as `assistCouponOff` applies it only to them.
    if (const qint64 cap = assistIntOf(coupon, "maxDiscount"); cap >= 1)
        label += QStringLiteral(" ສູງສຸດ ") + base::formatInteger(cap);
    return label;
}

bool validLaoPhone(const QString &text)
{
    // Spelled digits and white space: \d and \s of the pattern mean ASCII digits and any blank.
    static const QRegularExpression strip(QStringLiteral("[\\s\\x{00A0}\\x{2000}-\\x{200A}\\x{202F}\\x{3000}().-]"));
    static const QRegularExpression country(QStringLiteral("^\\+?856"));
    static const QRegularExpression rule(QStringLiteral("^0(20[2-9][0-9]{7}|30[0-9]{7}|2[1-9][0-9]{6})$"));
    // The order matters: blanks and punctuation go first, so the country code is found at the
    // start, and the leading 0 is added last. "+856 20 5555 1234" becomes "+8562055551234", then
    // "2055551234", then "02055551234", which matches the 020 form.
    QString p = text;
    p.remove(strip);
    p.remove(country);
    if (!p.startsWith(QLatin1Char('0')))
        p.prepend(QLatin1Char('0'));
    return rule.match(p).hasMatch();
}

// Returns the message for the first field that fails, in the order tested, or nullopt when all
// pass. Typed names need two characters after trimming; province and courier need only be
// non-empty. Address and note are not checked.
std::optional<QString> assistCustomerError(const AssistCustomer &c)
{
    if (c.name.trimmed().size() < 2)
        return QStringLiteral("ກະລຸນາໃສ່ຊື່ຜູ້ຮັບ");
    if (!validLaoPhone(c.phone))
        return QStringLiteral("ເບີໂທບໍ່ຖືກຕ້ອງ (ເຊັ່ນ 020 5555 1234)");
    if (c.province.isEmpty())
        return QStringLiteral("ກະລຸນາເລືອກແຂວງ");
    if (c.district.trimmed().size() < 2)
        return QStringLiteral("ກະລຸນາໃສ່ເມືອງ");
    if (c.courier.isEmpty())
        return QStringLiteral("ກະລຸນາເລືອກຂົນສົ່ງ");
    if (c.branch.trimmed().size() < 2)
        return QStringLiteral("ກະລຸນາໃສ່ສາຂາ/ບ່ອນຮັບເຄື່ອງ");
    return std::nullopt;
}

base::Json assistBody(const std::vector<AssistLine> &lines, const AssistCustomer &customer, const AssistPayment &payment,
                      const QString &requestId)
{
    base::Json items = base::Json::array();
    for (const AssistLine &l : lines) {
        base::Json line = base::Json::object();
        const base::Json *id = base::jFind(l.item, "id");
        // The id is copied as JSON, so a number stays a number and a string stays a string.
        line["productId"] = id ? *id : base::Json();
        // Left out for an item without a variant, so -1 is never sent.
        if (l.variant >= 0)
            line["variant"] = l.variant;
        line["qty"] = l.qty;
        items.push_back(std::move(line));
    }
    base::Json body = base::Json::object();
    body["items"] = std::move(items);
    body["customer"] = base::Json{{"name", customer.name.trimmed().toStdString()},
                                  {"phone", customer.phone.trimmed().toStdString()},
                                  {"province", customer.province.toStdString()},
                                  {"district", customer.district.trimmed().toStdString()},
                                  {"address", customer.address.trimmed().toStdString()},
                                  {"note", customer.note.trimmed().toStdString()}};
    body["courier"] = base::Json{{"code", customer.courier.toStdString()}, {"branch", customer.branch.trimmed().toStdString()}};
    base::Json pay{{"method", payment.method.toStdString()}};
    if (payment.method == QLatin1String("qr") && !payment.slip.isEmpty())
        pay["slip"] = payment.slip.toStdString();
    body["payment"] = std::move(pay);
    body["shipFee"] = payment.shipFee;
    // The coupon goes out as its code, not its amount, and only when it takes something off.
    if (payment.couponOff > 0)
        body["coupon"] = payment.coupon.toStdString();
    if (payment.manualOff > 0) {
        // The note is sent only along with a manual discount.
        body["manualDiscount"] = payment.manualOff;
        if (!payment.discountNote.trimmed().isEmpty())
            body["discountNote"] = payment.discountNote.trimmed().toStdString();
    }
    body["requestId"] = requestId.toStdString();
    return body;
}

QString assistMessage(const base::Json &order, const QString &link, const QString &shopName,
        const QString &currency)
{
    const base::Json &customer = onlineMapOf(order, "customer");
    QStringList lines;
    lines << QStringLiteral("ສະບາຍດີ ") + base::jAnyText(customer, "name") + QStringLiteral(" 🙏");
    lines << (shopName.isEmpty() ? QStringLiteral("ຮ້ານ") : shopName) + QStringLiteral(" ສ້າງອໍເດີໃຫ້ແລ້ວ:");
    if (const base::Json *items = base::jFind(order, "items"); items && items->is_array()) {
        for (const base::Json &i : *items) {
            if (!i.is_object())
                continue;
            QString line = QStringLiteral("• ") + base::jAnyText(i, "name");
            if (const base::Json *v = base::jFind(i, "variant"); v && v->is_object() && base::jFind(*v, "label"))
                line += QStringLiteral(" (") + base::jAnyText(*v, "label") + QLatin1Char(')');
            lines << line + QStringLiteral(" ×") + base::jAnyText(i, "qty");
        }
    }
    // Tested after rounding to money, so a discount that rounds to zero adds no line.
    if (const base::Money off = base::Money::fromDouble(assistRealOf(order, "discount"), currency); off.isPositive())
        lines << QStringLiteral("ສ່ວນຫຼຸດ ") + QChar(0x2212) + onlineMoney(off.toDouble(), currency);
    const base::Json &payment = onlineMapOf(order, "payment");
    // Cash on delivery is tested first, so the `unpaid` flag matters only for other methods.
    const QString paid = base::jAnyText(payment, "method") == QLatin1String("cod") ? QStringLiteral("ເກັບເງິນປາຍທາງ")
            : base::jIsTrue(payment, "unpaid")                                   ? QStringLiteral("ໂອນ (ລໍຖ້າໂອນ)")
                                                                                 : QStringLiteral("ໂອນແລ້ວ");
    lines << QStringLiteral("ຍອດລວມ ") + onlineMoney(assistRealOf(order, "total"), currency)
                    + QStringLiteral(" · ") + paid;
    lines << QStringLiteral("ກວດລາຍການ ແລະ ຕິດຕາມການສົ່ງໄດ້ທີ່: ") + link;
    lines << QStringLiteral("(ທີ່ຢູ່ຜິດ ແກ້ເອງໄດ້ກ່ອນຮ້ານຢືນຢັນ)");
    return lines.join(QLatin1Char('\n'));
}

std::optional<QUrl> assistChatLink(const base::Json &order, const QString &message)
{
    // Passes on whatever `whatsappUri` gives for the customer's phone, so the result may be empty.
    return whatsappUri(base::jAnyText(onlineMapOf(order, "customer"), "phone"), message);
}

} // namespace core
