/*
 * Judges a cash-on-delivery buyer from earlier orders, and reads the suspicion marks and the
 * deposit of a single order. phoneHistoryOf brings both sides of the phone comparison to one form
 * through normPhone, then tallies the matching orders by status. The kind and the labels are
 * worked out from those counts at each call, so nothing derived is stored. Order maps of the wrong
 * shape are skipped or give an empty or zero result.
 */
#include "core/storefront/cod_guard.h"

#include "base/json_reader.h"
#include "core/storefront/reply_fields.h"

#include <cmath>

namespace core {

QString normPhone(const QString &phone)
{
    QString digits = digitsOnly(phone);
    if (digits.startsWith(QLatin1String("856")))
        digits = digits.mid(3);
    // Comes after the prefix is cut, so 8562055551234, 2055551234 and 02055551234 all end as the
    // last. An empty text stays empty instead of turning into "0".
    if (!digits.isEmpty() && !digits.startsWith(QLatin1Char('0')))
        digits.prepend(QLatin1Char('0'));
    return digits;
}

// The order of the tests is the precedence: a block outranks the counts, and one return outranks
// all receipts, so 12 received and 1 returned is Returned. Cancelled orders play no part, and a
// buyer with only those is New.
BuyerKind PhoneHistory::kind() const
{
    if (blocked)
        return BuyerKind::Blocked;
    if (returned >= 1)
        return BuyerKind::Returned;
    if (received >= 1)
        return BuyerKind::Regular;
    return BuyerKind::New;
}

QString PhoneHistory::label() const
{
    switch (kind()) {
    case BuyerKind::Blocked: return QStringLiteral("ບລັອກ COD");
    case BuyerKind::Returned: return QStringLiteral("ເຄີຍຕີກັບ %1 ເທື່ອ").arg(returned);
    case BuyerKind::Regular: return QStringLiteral("ລູກຄ້າປະຈຳ · ຮັບແລ້ວ %1 ເທື່ອ").arg(received);
    case BuyerKind::New: break;
    }
    return QStringLiteral("ລູກຄ້າໃໝ່");
}

QString PhoneHistory::shortLabel() const
{
    switch (kind()) {
    case BuyerKind::Blocked: return QStringLiteral("ບລັອກ COD");
    case BuyerKind::Returned: return QStringLiteral("ເຄີຍຕີກັບ");
    case BuyerKind::Regular: return QStringLiteral("ລູກຄ້າປະຈຳ");
    case BuyerKind::New: break;
    }
    return QStringLiteral("ລູກຄ້າໃໝ່");
}

QString PhoneHistory::countLine() const
{
    // All three counts are summed, so one cancelled order is enough to show the line although
    // kind() still says New.
    if (received + returned + cancelled < 1)
        return {};
    return QStringLiteral("ຮັບເຄື່ອງ %1 · ຕີກັບ %2 · ຍົກເລີກ %3").arg(received).arg(returned).arg(cancelled);
}

PhoneHistory phoneHistoryOf(const std::vector<base::Json> &orders, const QString &phone,
                            const QString &excludeId, bool blocked)
{
    const QString p = normPhone(phone);
    PhoneHistory h;
    h.blocked = blocked;
    for (const base::Json &o : orders) {
        if (!o.is_object() || base::jAnyText(o, "id") == excludeId)
            continue;
        const base::Json *customer = base::jFind(o, "customer");
        if (!customer || !customer->is_object() || normPhone(base::jAnyText(*customer, "phone")) != p)
            continue;
        const QString status = base::jAnyText(o, "status");
        if (status == QLatin1String("completed"))
            ++h.received;
        else if (status == QLatin1String("returned"))
            ++h.returned;
        else if (status == QLatin1String("rejected") || status == QLatin1String("cancelled"))
            ++h.cancelled;
    }
    return h;
}

QStringList suspectReasons(const base::Json &order)
{
    QStringList out;
    // A non-map becomes null here, so jFind is called only on objects and the next test covers a
    // missing list too.
    const base::Json *suspect = order.is_object() ? base::jFind(order, "suspect") : nullptr;
    if (!suspect || !suspect->is_array())
        return out;
    for (const base::Json &e : *suspect) {
        const QString text = base::jTextOf(e);
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

bool isSuspectOrder(const base::Json &order)
{
    return !suspectReasons(order).isEmpty();
}

qint64 depositOf(const base::Json &order)
{
    const base::Json *payment = order.is_object() ? base::jFind(order, "payment") : nullptr;
    // The method is tested before the amount, so a deposit left on an order paid another way reads
    // as 0.
    if (!payment || !payment->is_object() || base::jAnyText(*payment, "method") != QLatin1String("cod"))
        return 0;
    const base::Json *deposit = base::jFind(*payment, "deposit");
    const std::optional<double> v = deposit ? base::jNumberOf(*deposit) : std::nullopt;
    // Rounding comes before the cast, which alone would cut 1999.6 to 1999 instead of giving 2000.
    return v ? qint64(std::llround(*v)) : 0;
}

} // namespace core
