/*
 * Folds stored order maps into nine day figures and adds those to a day's saved record. addOrder
 * reads an order through numberAt and textAt, takes its baht part from splitOrderByCurrency and
 * its payment parts from paymentSplit, and adds them to DayFigures slots that follow kMembers.
 * mergeRecord then adds the slots to the stored members by name, so merging the same page twice
 * counts it twice. Day keys come from one formatter whether or not LocalTimes is used, so both
 * ways name the same record.
 */
#include "core/reports/daily_rollup.h"

#include "base/money.h"
#include "core/money/ccy_split.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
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
    // A wrong kind throws instead of giving `def`, which is how addOrder comes to stop in the
    // middle of a bad order.
    if (!it->is_number())
        throw std::invalid_argument(key);
    return it->get<double>();
}

// Unlike numberAt this does not reject another kind but gives its JSON text, so a numeric id 17
// reads as "17" and still finds the cost stored under that key.
QString textAt(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// to_chars picks the shorter of plain and exponent form: 12000 becomes "12000.0", 75.5 stays
// "75.5", and 100000 comes out as "1e+05", which takes no ".0".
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

namespace {

constexpr qint64 kLocalDayMs = 86400000;

QString dayKeyOfDate(const QDate &d)
{
    return QString::number(d.year()) + QLatin1Char('-')
            + QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('-')
            + QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

LocalTimes::DayHour LocalTimes::at(qint64 ms)
{
    // The window starts empty, so the first call converts in full and tries to learn one. Inside a
    // window with an offset of 7 hours, 18:30 UTC on 6 March 2025 becomes day 20154 with 5,400,000
    // ms left over: 7 March, hour 1.
    if (ms >= _from && ms < _to) {
        const qint64 local = ms + _offsetMs; // both bounded: no overflow
        const qint64 days = local / kLocalDayMs; // local time is after 1970 here: not negative
        // Julian day 2440588 is 1 January 1970, where `days` is 0.
        return {QDate::fromJulianDay(days + 2440588), int((local - days * kLocalDayMs) / 3600000)};
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    learn(ms, local.offsetFromUtc());
    return {local.date(), local.time().hour()};
}

void LocalTimes::learn(qint64 ms, int offsetSeconds)
{
    const qint64 offsetMs = qint64(offsetSeconds) * 1000;
    if (const std::optional<ZoneStretchFinder::Stretch> stretch = _stretches.around(ms, offsetMs)) {
        // The three fields change together, since an offset holds only inside its own window; when
        // no stretch is found the old window stays usable.
        _from = stretch->fromMs;
        _to = stretch->toMs;
        _offsetMs = offsetMs;
    }
}

QString dayKeyOfMs(qint64 ms)
{
    return dayKeyOfDate(QDateTime::fromMSecsSinceEpoch(ms).date());
}

QString dayKeyOfMs(qint64 ms, LocalTimes &times)
{
    return dayKeyOfDate(times.at(ms).date);
}

QString costSignature(const CostMap &costById, const CostMap &costForeignById)
{
    // A QHash has no fixed order, so the entries are gathered and sorted before hashing; otherwise
    // equal maps could give different signatures.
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
    // Two empty maps leave the hash at its start value and give "0-811c9dc5".
    return QString::number(items.size()) + QLatin1Char('-') + QString::number(hash, 16);
}

bool isCountedStatus(const QString &status)
{
    return status != u"voided" && status != u"pending" && status != u"awaiting";
}

PaymentSplit paymentSplit(const QString &method, const Json *splitPayments,
        const base::Money &finalAmount, const base::Money &creditBalance)
{
    const QString &currency = finalAmount.currency();
    const base::Money none = base::Money::ofUnits(0, currency);
    // A "Split" sale without a map of parts falls through to the last line and counts wholly as
    // cash.
    if (method == u"Split" && splitPayments && splitPayments->is_object()) {
        const base::Money cash = base::Money::fromDouble(numberAt(*splitPayments, "Cash", 0), currency);
        const base::Money transfer =
                base::Money::fromDouble(numberAt(*splitPayments, "Transfer", 0), currency);
        // Negative when the parts fall short: 30,000 cash and 50,000 transfer on 95,000 give
        // -15,000, and the parts are then returned as stored, with no change.
        const base::Money over = cash + transfer - finalAmount;
        if (over.isPositive())
            return {cash - over, transfer, over};
        return {cash, transfer, none};
    }
    if (method == u"QR" || method == u"Transfer")
        return {none, finalAmount, none};
    if (method == u"Credit")
        return {finalAmount - creditBalance, none, none};
    return {finalAmount, none, none};
}

PaymentSplit paymentSplit(const Json &order, const base::Money &finalAmount)
{
    const QString method = textAt(order, "paymentMethod");
    const auto split = order.find("splitPayments");
    // creditBalance is read just for "Credit", so a malformed one cannot stop an order paid
    // another way.
    const base::Money open = method == u"Credit"
            ? base::Money::fromDouble(numberAt(order, "creditBalance", 0), finalAmount.currency())
            : base::Money::ofUnits(0, finalAmount.currency());
    return paymentSplit(method, split == order.end() ? nullptr : &*split, finalAmount, open);
}

bool addOrder(DayFigures &day, const Json &order, const CostMap &costById,
        const CostMap &costForeignById, const QString &currency)
{
    if (!order.is_object() || !isCountedStatus(textAt(order, "status")))
        return false;
    try {
        // The order of steps decides what a bad order leaves behind. The baht members go in first,
        // then sales and the bill count, then cost line by line, then payment; a finalAmount of
        // the wrong kind therefore leaves the bill uncounted while the baht figures stay.
        const CcySplit ccy = splitOrderByCurrency(order, costById, costForeignById);
        if (!ccy.thbSales.isZero() || ccy.thbSalesKip != 0 || !ccy.thbCogs.isZero() || ccy.thbCogsKip != 0) {
            day[5] += ccy.thbSales.toDouble();
            day[6] += ccy.thbSalesKip;
            day[7] += ccy.thbCogs.toDouble();
            day[8] += ccy.thbCogsKip;
        }
        // The order's amount as it carries it, rounded once to the unit of the base currency.
        const base::Money amount = base::Money::fromDouble(numberAt(order, "finalAmount", 0), currency);
        day[0] += amount.toDouble();
        day[1] += 1;
        const auto items = order.find("items");
        if (items != order.end() && items->is_array()) {
            for (const Json &line : *items) {
                // A line that is no object is passed over; it does not end the order as a
                // malformed number does.
                if (!line.is_object())
                    continue;
                const auto product = line.find("product");
                QString id;
                UnitCost stored;
                if (product != line.end() && product->is_object()) {
                    id = textAt(*product, "id");
                    stored = UnitCost(numberAt(*product, "cost", 0));
                }
                const UnitCost unit = currentCost(costById, id, stored);
                // A missing quantity or unitQty counts as 1. Three packs of 12 at a unit cost of
                // 500 are 36 pieces, so 18,000.
                day[2] += unit.of(numberAt(line, "quantity", 1) * numberAt(line, "unitQty", 1), currency)
                                  .toDouble();
            }
        }
        // Both parts are worked out before either is added, so a bad payment field leaves cash and
        // transfer untouched.
        const PaymentSplit pay = paymentSplit(order, amount);
        day[3] += pay.cash.toDouble();
        day[4] += pay.transfer.toDouble();
    } catch (const std::exception &) {
        // The rest of a bad document is skipped; see the header.
    }
    return true;
}

Json mergeRecord(const Json &stored, const DayFigures &page)
{
    // The fresh record lists five members; the loop below appends the four baht ones.
    Json out = stored.is_object() ? stored
                                  : Json{{"sales", 0}, {"bills", 0}, {"cogs", 0}, {"cash", 0},
                                          {"transfer", 0}};
    for (size_t i = 0; i < kMembers.size(); ++i) {
        const auto it = out.find(kMembers[i]);
        // A stored member that is not a number counts as 0 and is overwritten.
        const double before = it != out.end() && it->is_number() ? it->get<double>() : 0.0;
        const double figure = before + page[i];
        // Slot 1 is the bill count, written as an integer. Below 9e15 a double still holds whole
        // numbers exactly, so the cast loses nothing.
        if (i == 1 && figure == std::trunc(figure) && std::abs(figure) < 9e15)
            out[kMembers[i]] = qint64(figure);
        else
            out[kMembers[i]] = figure;
    }
    return out;
}

Json recordOf(const DayFigures &figures)
{
    return mergeRecord(Json::object(), figures);
}

} // namespace core::rollup
