/*
 * Adds sales one at a time into DetailFigures, joins the sets of several branches and turns the
 * result into chart points. Both forms of addToDetail run the same steps in addToDetailWith and
 * differ only in how the stored time becomes a local date and hour. detailFor sums the sets of the
 * branches wanted, and chartData reads the `hour` and `day` sums of such a set. The day key, year
 * * 10000 + month * 100 + day, is written in one function and looked up in another, so the two
 * must change together.
 */
#include "core/reports/dashboard_detail.h"

#include "core/common/report_range.h"
#include "core/money/shop_currency.h"
#include "core/reports/daily_rollup.h"
#include "core/sale/order.h"

namespace core::dashboard {

namespace {

constexpr qint64 kChartDayMs = 86400000;

template<typename V>
void addSums(KeyedSums<V> &into, const KeyedSums<V> &from)
{
    // Indexing a key that `into` lacks starts it from zero, so branches need not share the same
    // keys.
    for (const auto &[key, value] : from.entries())
        into[key] += value;
}

void addMap(std::map<int, base::Money> &into, const std::map<int, base::Money> &from)
{
    for (const auto &[key, value] : from)
        into[key] += value;
}

} // namespace

base::Money lineCost(const CostMap &costById, const CartItem &line)
{
    // Both counts become doubles before they are multiplied, so the product is not formed in
    // integers. Three cartons of 24 at a unit cost of 1,000 cost 72,000, rounded once for the
    // line.
    return currentCost(costById, line.product.id, line.product.cost)
            .of(double(line.quantity) * double(line.unitQty), line.totalPrice.currency());
}

namespace {

void addToDetailWith(DetailFigures &set, const base::Json &map, const Order &order,
        const CostMap &costById, const CostMap &costForeignById, rollup::LocalTimes *times)
{
    try {
        // `map` serves the currency split and the stored time, `order` everything else, so both
        // must describe the same sale.
        const CcySplit ccy = splitOrderByCurrency(map, costById, costForeignById);
        set.ccy.thbSales += ccy.thbSales;
        set.ccy.thbSalesKip += ccy.thbSalesKip;
        set.ccy.thbCogs += ccy.thbCogs;
        set.ccy.thbCogsKip += ccy.thbCogsKip;

        const base::Money amount = order.finalAmount;
        set.sales += amount;
        set.bills += 1;
        // The stored time (dateMs, the store's column) is the sale's; a map read without a
        // "date" would otherwise take the time of reading.
        const auto stored = map.find("dateMs");
        int hour = 0;
        QDate d;
        // Without `times`, or without a numeric dateMs, the full conversion below runs; order.date
        // is used only in the second case.
        if (stored != map.end() && stored->is_number() && times) {
            const rollup::LocalTimes::DayHour local = times->at(stored->get<qint64>());
            hour = local.hour;
            d = local.date;
        } else {
            const QDateTime when = stored != map.end() && stored->is_number()
                    ? QDateTime::fromMSecsSinceEpoch(stored->get<qint64>())
                    : order.date.toQDateTime().toLocalTime();
            hour = when.time().hour();
            d = when.date();
        }
        // Hours are summed over all days in the set, so the hourly chart is meaningful for a
        // single day only.
        set.hour[hour] += amount;
        // 7 March 2025 becomes 20250307, so the map's integer order is calendar order.
        set.day[d.year() * 10000 + d.month() * 100 + d.day()] += amount;
        const base::Money creditBalance = order.creditBalance;
        // The open balance is kept apart from the cash: a credit bill of 100,000 with 60,000 still
        // owed adds 60,000 here and 40,000 to cash.
        if (order.paymentMethod == u"Credit")
            set.credit += creditBalance;
        // The split's parts are the stored numbers; the cash part of a credit bill is what its
        // rounded amount leaves above its rounded balance.
        const rollup::PaymentSplit pay = rollup::paymentSplit(order.paymentMethod,
                order.splitPayments ? &*order.splitPayments : nullptr, amount, creditBalance);
        set.cash += pay.cash;
        set.transfer += pay.transfer;

        for (const CartItem &line : order.items)
            set.cogs += lineCost(costById, line);
        for (const CartItem &line : order.items) {
            // Products are told apart by name, so two ids with one name share a row. The quantity
            // is not multiplied by unitQty as it is for cost: three cartons of 24 count as 3.
            set.qty[line.product.name] += line.quantity;
            set.rev[line.product.name] += line.totalPrice;
        }
        if (order.orderType == u"Delivery") {
            set.dCount += 1;
            set.dFee += order.deliveryFee;
            set.dSales += amount;
        }
        const QString table = order.tableName.value_or(QString());
        if (table.startsWith(QLatin1String("Table "))) {
            // mid(6) cuts off "Table ", so "Table A1" is summed under "A1". This is the kind of
            // key zoneRows matches to a zone.
            TableSums &t = set.tbl[table.mid(6)];
            t.bills += 1;
            t.sales += amount;
        }
    } catch (const std::exception &) {
        // The rest of a bad document is skipped; what it added stays.
    }
}

} // namespace

void addToDetail(DetailFigures &set, const base::Json &map, const Order &order,
        const CostMap &costById, const CostMap &costForeignById)
{
    addToDetailWith(set, map, order, costById, costForeignById, nullptr);
}

void addToDetail(DetailFigures &set, const base::Json &map, const Order &order,
        const CostMap &costById, const CostMap &costForeignById, rollup::LocalTimes &times)
{
    addToDetailWith(set, map, order, costById, costForeignById, &times);
}

std::optional<DetailFigures> detailFor(const std::optional<DetailByBranch> &byBranch,
        const QString &detailKey, const QString &loadKey, const std::optional<QString> &branchId)
{
    // Figures loaded under another key are refused, and bodyFigures then falls back to the rollup
    // or the live bills.
    if (!byBranch || detailKey != loadKey)
        return std::nullopt;
    DetailFigures out;
    for (const auto &[branch, set] : *byBranch) {
        // When no branch matches, the result is a set of zeros, not nullopt, so in bodyFigures it
        // still replaces the headline.
        if (branchId && branch != *branchId)
            continue;
        addSums(out.qty, set.qty);
        addSums(out.rev, set.rev);
        out.ccy.thbSales += set.ccy.thbSales;
        out.ccy.thbSalesKip += set.ccy.thbSalesKip;
        out.ccy.thbCogs += set.ccy.thbCogs;
        out.ccy.thbCogsKip += set.ccy.thbCogsKip;
        out.sales += set.sales;
        out.cogs += set.cogs;
        out.cash += set.cash;
        out.transfer += set.transfer;
        out.dFee += set.dFee;
        out.dSales += set.dSales;
        out.credit += set.credit;
        out.bills += set.bills;
        out.dCount += set.dCount;
        addMap(out.hour, set.hour);
        addMap(out.day, set.day);
        for (const auto &[key, t] : set.tbl.entries()) {
            TableSums &into = out.tbl[key];
            into.bills += t.bills;
            into.sales += t.sales;
        }
    }
    return out;
}

ChartSeries chartData(const std::optional<DetailFigures> &detail,
        const std::optional<DayRange> &range, const QDate &today)
{
    ChartSeries out;
    // Without figures or a range the chart has a title and no points.
    if (!detail || !range) {
        out.title = QStringLiteral("ຍອດຂາຍ");
        return out;
    }
    const QDateTime s = ReportRange::dayStart(range->first);
    const QDateTime e = ReportRange::dayStart(range->last);
    // Counts both end days: 1 to 7 March are six days apart, so n is 7.
    const qint64 n = s.msecsTo(e) / kChartDayMs + 1;
    if (n <= 1) {
        out.title = QStringLiteral("ຂາຍຕາມຊົ່ວໂມງ");
        // Needed before begin() and rbegin() are read below, which an empty map does not allow.
        if (detail->hour.empty())
            return out;
        int lo = detail->hour.begin()->first;
        int hi = detail->hour.rbegin()->first;
        // Widens a short span to eight hours, one step down and one up in turn, within 0 to 23.
        // Sales from 9 to 11 grow to 8-12, then 7-13, then 6-13, where the inner test stops the
        // upper end from growing again.
        while (hi - lo < 7 && !(lo == 0 && hi == 23)) {
            if (lo > 0)
                --lo;
            if (hi - lo < 7 && hi < 23)
                ++hi;
        }
        for (int h = lo; h <= hi; ++h) {
            const auto it = detail->hour.find(h);
            out.points.emplace_back(
                    QString::number(h), it == detail->hour.end() ? 0.0 : it->second.toDouble());
        }
        return out;
    }
    // Days after today are not drawn: a range ending on 31 March seen on 12 March stops at the
    // 12th. A range wholly in the future gives no points.
    const QDate last = e.date() > today ? today : e.date();
    // Up to 62 days get a point each; from 63 on the points are months.
    if (n <= 62) {
        out.title = QStringLiteral("ຂາຍລາຍວັນ");
        for (QDateTime d = s; d.date() <= last; d = d.addMSecs(kChartDayMs)) {
            const QDate day = d.date();
            // A day without sales gets a 0 point, so the axis has no gaps.
            const auto it = detail->day.find(day.year() * 10000 + day.month() * 100 + day.day());
            out.points.emplace_back(QStringLiteral("%1/%2").arg(day.day()).arg(day.month()),
                    it == detail->day.end() ? 0.0 : it->second.toDouble());
        }
        return out;
    }
    out.title = QStringLiteral("ຂາຍລາຍເດືອນ");
    std::map<int, base::Money> months;
    // Dividing by 100 drops the day: 20250307 becomes 202503, the key looked up below as 2025 *
    // 100 + 3.
    for (const auto &[key, value] : detail->day)
        months[key / 100] += value;
    // Stepping from the first of the month keeps the last month in: with `last` on 5 March, 1
    // March still passes the test, while steps from 31 January would reach 31 March or so and miss
    // it.
    for (QDate m(s.date().year(), s.date().month(), 1); m <= last; m = m.addMonths(1)) {
        const auto it = months.find(m.year() * 100 + m.month());
        out.points.emplace_back(QStringLiteral("%1/%2").arg(m.month()).arg(m.year() % 100),
                it == months.end() ? 0.0 : it->second.toDouble());
    }
    return out;
}

} // namespace core::dashboard
