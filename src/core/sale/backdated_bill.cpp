/*
 * Builds and edits the lines of a bill entered later than the sale, and works out its date and
 * typed amounts. Dates from quickDay() or pickedWhen() may lie ahead of now and must pass through
 * settleWhen() before use. Functions that change a quantity recompute the line total from the unit
 * price rather than adjusting the old total, so the two cannot drift apart.
 */
#include "core/sale/backdated_bill.h"

#include "core/common/num_input.h"
#include "core/money/shop_currency.h"

#include <QRegularExpression>

namespace core::backdated {

namespace {

constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;

QDateTime daysBack(const QDateTime &now, int days)
{
    // dayMs is 64-bit, so the product is too; 30 days in milliseconds would already overflow a
    // 32-bit int.
    return now.addMSecs(-dayMs * days);
}

double backdatedTypedNumber(const QString &text)
{
    QString s = text;
    // Every comma counts as a grouping mark, never as a decimal point: "1,250 000" reads as
    // 1250000 and "1,5" as 15.
    s.remove(QLatin1Char(','));
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return tryParseDouble(s.trimmed()).value_or(0.0);
}

} // namespace

QString lumpSumProductId()
{
    return QStringLiteral("manual-backdated");
}

QString lumpSumProductName()
{
    return QStringLiteral("ຂາຍລວມ (ຍ້ອນຫຼັງ)");
}

QString futureRefused()
{
    return QStringLiteral("ເລືອກວັນທີອະນາຄົດບໍ່ໄດ້ — ໃຊ້ເວລາປັດຈຸບັນແທນ");
}

base::Money readAmount(const QString &text, const QString &currency)
{
    return base::Money::fromDouble(backdatedTypedNumber(text), currency);
}

UnitCost readCost(const QString &text)
{
    return UnitCost(backdatedTypedNumber(text));
}

WhenChoice settleWhen(const QDateTime &now, const QDateTime &wanted)
{
    // A time equal to now is accepted and not reported as refused.
    if (wanted > now)
        return {now, true};
    return {wanted, false};
}

QDateTime quickDay(const QDateTime &now, const QDateTime &when, int days)
{
    const QTime time = when.time();
    // Seconds are dropped. With days 0, now 10:00 and when 21:30, the result is today 21:30, which
    // is still ahead of now.
    return QDateTime(daysBack(now, days).date(), QTime(time.hour(), time.minute()));
}

bool isQuickDay(const QDateTime &now, const QDateTime &when, int days)
{
    return when.date() == daysBack(now, days).date();
}

QDateTime pickedWhen(QDate date, std::optional<QTime> time, const QDateTime &when)
{
    const QTime t = time ? *time : when.time();
    return QDateTime(date, QTime(t.hour(), t.minute()));
}

CartItem lineFor(const Product &product, qint64 quantity, const QString &currency)
{
    CartItem line(product, QStringLiteral("Normal"), QString(), {}, quantity,
            shopMoney(product.priceM.toDouble(), currency).times(double(quantity)));
    line.unitQty = 1;
    return line;
}

void addProduct(QList<CartItem> &lines, const Product &product, const QString &currency)
{
    for (CartItem &line : lines) {
        // Lines match by product id alone. The grown line keeps its own stored product price and
        // currency; those passed in serve only a new line.
        if (line.product.id == product.id) {
            line.quantity += 1;
            line.totalPrice = shopMoney(line.product.priceM.toDouble(), line.totalPrice.currency())
                                      .times(double(line.quantity));
            return;
        }
    }
    lines.append(lineFor(product, 1, currency));
}

void bump(QList<CartItem> &lines, int index, int step)
{
    if (index < 0 || index >= lines.size())
        return;
    CartItem &line = lines[index];
    const qint64 quantity = line.quantity + step;
    if (quantity <= 0) {
        // The reference line is invalid after the removal, so the function returns at once.
        // Quantity 2 with step -3 ends here as well.
        lines.removeAt(index);
        return;
    }
    line.quantity = quantity;
    line.totalPrice =
            shopMoney(line.product.priceM.toDouble(), line.totalPrice.currency()).times(double(quantity));
}

CartItem lumpSumLine(const base::Money &total, UnitCost cost)
{
    // The whole total becomes the price of one unit, so quantity 1 gives it back as the line
    // total, and the bill's whole cost can stand as the unit cost.
    Product p(lumpSumProductId(), lumpSumProductName(), total, QStringLiteral("Other"),
            QString());
    p.cost = cost;
    return lineFor(p, 1, total.currency());
}

CartItem savedCopy(const CartItem &line)
{
    CartItem copy(line.product, line.size, line.ice, {}, line.quantity, line.totalPrice);
    // The constructor does not take unitQty, so it is copied separately; fields not named here,
    // such as the note, keep their defaults.
    copy.unitQty = line.unitQty;
    return copy;
}

base::Money linesTotal(const QList<CartItem> &lines)
{
    base::Money total;
    for (const CartItem &line : lines)
        total += line.totalPrice;
    return total;
}

// Counts units, not lines: quantities 2 and 3 give 5.
qint64 unitCount(const QList<CartItem> &lines)
{
    qint64 count = 0;
    for (const CartItem &line : lines)
        count += line.quantity;
    return count;
}

std::vector<Product> matchProducts(const std::vector<Product> &products, const QString &query)
{
    const QString q = query.trimmed().toLower();
    // A query of blanks alone is empty after trimming and so returns the full list.
    if (q.isEmpty())
        return products;
    std::vector<Product> out;
    for (const Product &p : products) {
        if (p.name.toLower().contains(q) || p.barcode.toLower().contains(q))
            out.push_back(p);
    }
    return out;
}

} // namespace core::backdated
