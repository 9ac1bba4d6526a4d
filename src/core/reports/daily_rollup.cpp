#include "core/reports/daily_rollup.h"

#include "base/money.h"
#include "core/money/ccy_split.h"

#include <QDateTime>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace core::rollup {

namespace {

using base::Json;

// A member that must be a number when present; `def` when absent or null.
double numberAt(const Json &map, const char *key, double def)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return def;
    if (!it->is_number())
        throw std::invalid_argument(key);
    return it->get<double>();
}

QString textAt(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QString shortestText(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    QString out = QString::fromLatin1(buf, int(res.ptr - buf));
    if (std::isfinite(v) && v == std::trunc(v) && !out.contains(QLatin1Char('e')))
        out += QStringLiteral(".0");
    return out;
}

} // namespace

QString dayKeyOfMs(qint64 ms)
{
    const QDate d = QDateTime::fromMSecsSinceEpoch(ms).date();
    return QString::number(d.year()) + QLatin1Char('-')
            + QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('-')
            + QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString costSignature(const CostMap &costById, const CostMap &costForeignById)
{
    QStringList items;
    items.reserve(costById.size() + costForeignById.size());
    for (auto it = costById.begin(); it != costById.end(); ++it)
        items << it.key() + QLatin1Char('=') + shortestText(it.value());
    for (auto it = costForeignById.begin(); it != costForeignById.end(); ++it)
        items << it.key() + QLatin1Char('~') + shortestText(it.value());
    // QString's operator< compares UTF-16 code units.
    std::sort(items.begin(), items.end());
    const QString joined = items.join(QLatin1Char(';'));
    quint32 hash = 0x811C9DC5u;
    for (const QChar c : joined) {
        hash ^= c.unicode();
        hash *= 0x01000193u;
    }
    return QString::number(items.size()) + QLatin1Char('-') + QString::number(hash, 16);
}

bool isCountedStatus(const QString &status)
{
    return status != u"voided" && status != u"pending" && status != u"awaiting";
}

PaymentSplit paymentSplit(const QString &method, const Json *splitPayments, double finalAmount,
        double creditBalance)
{
    if (method == u"Split" && splitPayments && splitPayments->is_object()) {
        const double cash = numberAt(*splitPayments, "Cash", 0);
        const double transfer = numberAt(*splitPayments, "Transfer", 0);
        const double over = cash + transfer - finalAmount;
        if (over > 0)
            return {cash - over, transfer, over};
        return {cash, transfer, 0};
    }
    if (method == u"QR" || method == u"Transfer")
        return {0, finalAmount};
    if (method == u"Credit")
        return {finalAmount - creditBalance, 0};
    return {finalAmount, 0};
}

PaymentSplit paymentSplit(const Json &order, double finalAmount)
{
    const QString method = textAt(order, "paymentMethod");
    const auto split = order.find("splitPayments");
    const double credit = method == u"Credit" ? numberAt(order, "creditBalance", 0) : 0.0;
    return paymentSplit(method, split == order.end() ? nullptr : &*split, finalAmount, credit);
}

bool addOrder(DayFigures &day, const Json &order, const CostMap &costById,
        const CostMap &costForeignById, const QString &currency)
{
    // An amount as the order carries it, rounded once to the unit of the base currency.
    const auto whole = [&currency](double amount) {
        return base::Money::fromDouble(amount, currency).toDouble();
    };
    if (!order.is_object() || !isCountedStatus(textAt(order, "status")))
        return false;
    try {
        const CcySplit ccy = splitOrderByCurrency(order, costById, costForeignById);
        if (ccy.thbSales != 0 || ccy.thbSalesKip != 0 || ccy.thbCogs != 0 || ccy.thbCogsKip != 0) {
            day[5] += ccy.thbSales;
            day[6] += ccy.thbSalesKip;
            day[7] += ccy.thbCogs;
            day[8] += ccy.thbCogsKip;
        }
        const double amount = whole(numberAt(order, "finalAmount", 0));
        day[0] += amount;
        day[1] += 1;
        const auto items = order.find("items");
        if (items != order.end() && items->is_array()) {
            for (const Json &line : *items) {
                if (!line.is_object())
                    continue;
                const auto product = line.find("product");
                QString id;
                double cost = 0;
                if (product != line.end() && product->is_object()) {
                    id = textAt(*product, "id");
                    cost = numberAt(*product, "cost", 0);
                }
                const double current = costById.value(id, 0);
                if (current > 0)
                    cost = current;
                day[2] += whole(cost * numberAt(line, "quantity", 1) * numberAt(line, "unitQty", 1));
            }
        }
        const PaymentSplit pay = paymentSplit(order, amount);
        day[3] += whole(pay.cash);
        day[4] += whole(pay.transfer);
    } catch (const std::exception &) {
        // The rest of a bad document is skipped; see the header.
    }
    return true;
}

Json mergeRecord(const Json &stored, const DayFigures &page)
{
    Json out = stored.is_object() ? stored
                                  : Json{{"sales", 0}, {"bills", 0}, {"cogs", 0}, {"cash", 0},
                                          {"transfer", 0}};
    for (size_t i = 0; i < kMembers.size(); ++i) {
        const auto it = out.find(kMembers[i]);
        const double before = it != out.end() && it->is_number() ? it->get<double>() : 0.0;
        const double sum = before + page[i];
        if (i == 1 && sum == std::trunc(sum) && std::abs(sum) < 9e15)
            out[kMembers[i]] = qint64(sum);
        else
            out[kMembers[i]] = sum;
    }
    return out;
}

Json recordOf(const DayFigures &figures)
{
    return mergeRecord(Json::object(), figures);
}

} // namespace core::rollup
