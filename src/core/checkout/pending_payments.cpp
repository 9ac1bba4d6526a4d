/*
 * Turns stored order documents into the rows, texts and totals of a list of unpaid orders.
 * fromDoc() reads a document leniently: a missing or mistyped field leaves its default, so one bad
 * order does not stop the list. sortPending() and summarisePending() then work on the parsed
 * orders, and the text methods format what fromDoc() stored, taking the currency again for its
 * word.
 */
#include "core/checkout/pending_payments.h"

#include "base/money.h"
#include "core/money/shop_currency.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// Absent and non-numeric fields look the same to the caller, which picks its own fallback. A
// number stored as text counts as none.
std::optional<double> numberAt(const base::Json &doc, const char *key)
{
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

QString amountWithCurrency(const base::Money &money, const QString &currency)
{
    return money.format() + QLatin1Char(' ') + ccyWord(currency);
}

} // namespace

PendingOrder PendingOrder::fromDoc(
        const QString &id, const base::Json &doc, const QString &currency)
{
    PendingOrder o;
    o.id = id;
    // The order keeps its id even so, and still counts in the summary.
    if (!doc.is_object())
        return o;
    if (const auto q = numberAt(doc, "queueNumber"))
        o.queueNumber = qint64(*q);
    if (const auto it = doc.find("orderType"); it != doc.end() && it->is_string())
        o.orderType = base::toQ(it->get<std::string>());
    if (const auto d = numberAt(doc, "dateMs"))
        o.dateMs = qint64(*d);
    // Set before the attempt, so that an overflow leaves a zero in the shop's currency.
    o.finalAmount = shopMoney(0, currency);
    try {
        o.finalAmount = shopMoney(numberAt(doc, "finalAmount").value_or(0.0), currency);
    } catch (const base::MoneyOverflow &) {
        // Past what money holds: shown as none, as an unreadable amount is.
    }
    QStringList parts;
    if (const auto items = doc.find("items"); items != doc.end() && items->is_array()) {
        for (const base::Json &line : *items) {
            if (!line.is_object())
                continue;
            QString name;
            if (const auto p = line.find("product"); p != line.end() && p->is_object()) {
                if (const auto n = p->find("name"); n != p->end() && n->is_string())
                    name = base::toQ(n->get<std::string>());
            }
            const double qty = numberAt(line, "quantity").value_or(0.0);
            // An item without a readable name still shows its quantity. The 'g' format drops
            // trailing zeros: 2 prints as "2" and 1.5 as "1.5".
            parts << name + QStringLiteral(" x") + QString::number(qty, 'g', 12);
        }
    }
    o.linesText = parts.join(QStringLiteral(", "));
    return o;
}

QString PendingOrder::badge() const
{
    // Tests whether a number is present, not its value, so queue number 0 gives "Q0".
    return queueNumber ? QStringLiteral("Q%1").arg(*queueNumber) : QString();
}

QString PendingOrder::metaLine() const
{
    QString line = orderType;
    if (dateMs) {
        line += QStringLiteral("  ·  ")
                + QDateTime::fromMSecsSinceEpoch(*dateMs).toString(QStringLiteral("dd/MM HH:mm"));
    }
    return line;
}

QString PendingOrder::shortText(const QString &currency) const
{
    QString text;
    if (queueNumber)
        text = badge() + QStringLiteral(" · ");
    return text + amountWithCurrency(finalAmount, currency);
}

QString PendingOrder::cancelText(const QString &currency) const
{
    // Cancelling reverses the sale's stock and points: say so, rather than leave the cashier
    // to put the stock back by hand.
    return shortText(currency)
            + QStringLiteral("\n(ບິນນີ້ຈະບໍ່ຖືກນັບຍອດຂາຍ · ສະຕັອກທີ່ຕັດໄປແລ້ວຈະຖືກຄືນເຂົ້າໃຫ້ເອງ)");
}

QList<PendingOrder> sortPending(QList<PendingOrder> orders)
{
    // Orders with equal dates, and undated ones among themselves, keep the order they came in.
    std::stable_sort(orders.begin(), orders.end(), [](const PendingOrder &a, const PendingOrder &b) {
        return a.dateMs.value_or(0) > b.dateMs.value_or(0);
    });
    return orders;
}

QString PendingSummary::countText() const
{
    return QStringLiteral("ລໍຖ້າຊຳລະ %1 ບິນ").arg(count);
}

QString PendingSummary::totalText(const QString &currency) const
{
    return amountWithCurrency(total, currency);
}

PendingSummary summarisePending(const QList<PendingOrder> &orders)
{
    PendingSummary s;
    s.count = int(orders.size());
    for (const PendingOrder &o : orders)
        s.total += o.finalAmount;
    // Exactly 200 orders also set this, since a full result cannot be told from a cut-off one.
    s.capped = s.count >= pendingListCap;
    return s;
}

QString pendingCapWarning()
{
    // The 200 is written into the text, so it has to change together with `pendingListCap`.
    return QStringLiteral("ໂຊວ໌ແຕ່ 200 ໃບລ່າສຸດ — ຍອດລວມລຸ່ມນີ້ອາດຍັງບໍ່ຄົບ");
}

} // namespace core
