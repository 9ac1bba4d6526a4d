/*
 * Filters the period's bills and expenses, settles the headline figures and derives the rows shown
 * under them. periodOrders and periodExpenses do the choosing by day and branch; bodyFigures
 * checks neither and drops only voided bills, so it needs lists already filtered. Its sales, cost
 * and expense totals are of the kind that shareRows, zoneRows and ccyBlocks take as arguments. No
 * state is kept between calls, and the sorts are stable, so equal rows hold their incoming order
 * from one build to the next.
 */
#include "core/reports/dashboard_body.h"

#include "base/money.h"
#include "core/money/shop_currency.h"

#include <algorithm>
#include <cmath>

namespace core::dashboard {

bool isInDate(qint64 ms, const std::optional<DayRange> &range)
{
    if (!range)
        return true;
    // The instant is reduced to its local date before comparing, so both end days count in full,
    // up to their last millisecond.
    const QDate day = QDateTime::fromMSecsSinceEpoch(ms).date();
    return day >= range->first && day <= range->last;
}

QList<Order> periodOrders(const QList<Order> &orders, const std::optional<DayRange> &range,
        const std::optional<QString> &branchId)
{
    QList<Order> out;
    for (const Order &o : orders) {
        if (!isInDate(o.date.toMs(), range) || o.status == u"pending" || o.status == u"awaiting")
            continue;
        if (branchId && o.branchId != branchId)
            continue;
        out.append(o);
    }
    std::stable_sort(out.begin(), out.end(), [](const Order &a, const Order &b) { return a.date.toMs() > b.date.toMs(); });
    return out;
}

QList<Expense> periodExpenses(const QList<Expense> &expenses, const std::optional<DayRange> &range,
        const std::optional<QString> &branchId)
{
    QList<Expense> out;
    for (const Expense &e : expenses) {
        if (isInDate(e.date.toMs(), range) && (!branchId || e.branchId == branchId))
            out.append(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const Expense &a, const Expense &b) { return a.date.toMs() > b.date.toMs(); });
    return out;
}

BodyFigures bodyFigures(const QList<Order> &orders, const QList<Expense> &expenses,
        const CostMap &costById, const std::optional<RollupHeadline> &rollup,
        const std::optional<DetailFigures> &detail, const QString &currency)
{
    // The live sums are made even when `rollup` or `detail` will replace the headline, because the
    // ranking and delivery figures have no rollup counterpart.
    DetailFigures live;
    for (const Order &o : orders) {
        if (o.status != u"voided")
            addToDetail(live, o.toJson(), o, costById, {});
    }
    // With a rollup but no detail, the headline is the rollup's while ranking and delivery figures
    // still come from the live bills.
    const DetailFigures &source = detail ? *detail : live;
    BodyFigures f;
    f.sales = live.sales;
    f.cogs = live.cogs;
    f.bills = live.bills;
    f.cash = live.cash;
    f.transfer = live.transfer;
    if (rollup) {
        f.sales = rollup->sales;
        f.cogs = rollup->cogs;
        // The rollup carries its bill count as a double; the cast drops any fraction.
        f.bills = qint64(rollup->bills);
        f.cash = rollup->cash;
        f.transfer = rollup->transfer;
    }
    // Applied after the rollup so that the detail wins when both are given.
    if (detail) {
        f.sales = detail->sales;
        f.cogs = detail->cogs;
        f.bills = detail->bills;
        f.cash = detail->cash;
        f.transfer = detail->transfer;
    }
    f.dCount = source.dCount;
    f.dFee = source.dFee;
    f.dSales = source.dSales;
    for (const Expense &e : expenses)
        f.expenseTotal += e.amount;
    // Has to follow both replacements, so that profit matches the sales and cost shown: 500,000
    // less 300,000 cost and 50,000 expenses is 150,000.
    f.profit = f.sales - f.cogs - f.expenseTotal;
    for (const auto &[name, qty] : source.qty.entries()) {
        // `find` gives null for a name that has a quantity but no revenue entry; the row then
        // shows an empty amount.
        const base::Money *rev = source.rev.find(name);
        f.ranking.push_back({name, qty, rev ? *rev : base::Money()});
    }
    std::stable_sort(f.ranking.begin(), f.ranking.end(), [](const RankRow &a, const RankRow &b) { return a.qty > b.qty; });
    return f;
}

std::vector<std::pair<QString, base::Money>> expensesByCategory(
        const QList<Expense> &expenses, const QString &currency)
{
    KeyedSums<base::Money> sums;
    for (const Expense &e : expenses)
        sums[e.category] += e.amount;
    std::vector<std::pair<QString, base::Money>> out = sums.entries();
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return out;
}

double shareOf(double part, double whole)
{
    // Written as a negation so that a NaN whole also gives 0, which `whole <= 0` would let
    // through.
    if (!(whole > 0))
        return 0;
    // A part of 120 in a whole of 100 gives 1, and a negative part gives 0, so a bar cannot leave
    // its track.
    return std::clamp(part / whole, 0.0, 1.0);
}

double shareOf(const base::Money &part, const base::Money &whole)
{
    // The ratio of raw units means something only when both amounts are in the same currency.
    return shareOf(double(part.units()), double(whole.units()));
}

base::Money expensesBetween(const QList<Expense> &all, qint64 fromMs, qint64 toMs,
        const std::optional<QString> &branchId, const QString &currency)
{
    base::Money sum;
    for (const Expense &e : all) {
        const qint64 ms = e.date.toMs();
        // Both ends are included and compared in milliseconds, not by local day as in
        // periodExpenses, so two adjoining spans must not share an end or an expense on it counts
        // in both.
        if (ms >= fromMs && ms <= toMs && (!branchId || e.branchId == branchId))
            sum += e.amount;
    }
    return sum;
}

QString percentText(double percent)
{
    // The unrounded value decides the form: 50 gives "50", 33.333 gives "33.3", and 99.97 gives
    // "100.0", not "100".
    if (percent == std::floor(percent))
        return QString::number(percent, 'f', 0);
    return QString::number(base::roundHalfAway(percent, 1), 'f', 1);
}

std::vector<ShareRow> shareRows(const QList<ProfitShare> &shares, const base::Money &netProfit)
{
    // Each amount is rounded on its own, so the rows can differ from the net profit by a few units
    // even when the percents add up to 100.
    std::vector<ShareRow> out;
    for (const ProfitShare &s : shares)
        out.push_back({s.name + QStringLiteral("  ·  ") + percentText(s.percent) + QLatin1Char('%'),
                netProfit.percent(s.percent)});
    return out;
}

std::optional<QString> shareWarning(const QList<ProfitShare> &shares)
{
    double percentSum = 0;
    for (const ProfitShare &s : shares)
        percentSum += s.percent;
    // The margin absorbs fractions typed with few decimals: three shares of 33.333 make 99.999 and
    // pass, three of 33.3 make 99.9 and warn. An empty list sums to 0 and warns too.
    if (std::abs(percentSum - 100) <= 0.01)
        return std::nullopt;
    return QStringLiteral("⚠️ ລວມ ") + percentText(percentSum) + QStringLiteral("% (ຄວນເປັນ 100%)");
}

std::vector<ZoneRow> zoneRows(
        const KeyedSums<TableSums> &tbl, const QList<TableZone> &zones, const base::Money &sales)
{
    std::vector<ZoneRow> rows;
    for (const TableZone &z : zones)
        rows.push_back({z, 0, base::Money(), 0, 0});
    // Tells a zone that had a table entry from one that had none; the latter is left out, while a
    // zone whose entries sum to 0 is kept.
    std::vector<bool> got(rows.size(), false);
    for (const auto &[key, figures] : tbl.entries()) {
        const std::optional<TableZone> zone = zoneOfKey(key, zones);
        if (!zone)
            continue;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The first row matching both id and name takes the figures, and the break keeps a
            // table from being counted in a second row.
            if (rows[i].zone.id == zone->id && rows[i].zone.name == zone->name) {
                rows[i].bills += figures.bills;
                rows[i].sales += figures.sales;
                got[i] = true;
                break;
            }
        }
    }
    std::vector<ZoneRow> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!got[i])
            continue;
        ZoneRow r = rows[i];
        // Worked out only now, when every table has been added to its zone. Sales of 1,250 in
        // 10,000 are 12.5, shown as 13; unlike `share`, the percent is not clamped.
        r.share = shareOf(r.sales, sales);
        r.percent = sales.isPositive()
                ? qint64(base::roundHalfAway(double(r.sales.units()) * 100 / double(sales.units()), 0))
                : 0;
        out.push_back(r);
    }
    return out;
}

std::optional<CcyBlocks> ccyBlocks(const CcySplit &split, const base::Money &sales, const base::Money &cogs,
        const base::Money &expenseTotal, const QList<Expense> &expenses)
{
    const QString &currency = sales.currency();
    base::Money bahtExpKip = base::Money::ofUnits(0, currency);
    BahtAmount bahtExpense;
    for (const Expense &e : expenses) {
        // A baht expense is summed twice: `amount` for taking it out of the kip block,
        // `amountNative` for showing it in the baht block.
        if (e.ccy == u"THB") {
            bahtExpKip += e.amount;
            bahtExpense += e.amountNative;
        }
    }
    if (split.thbSales.isZero() && split.thbSalesKip == 0 && split.thbCogs.isZero() && split.thbCogsKip == 0
            && bahtExpense.isZero())
        return std::nullopt;
    CcyBlocks b;
    // What was taken in baht is removed from each total. Sales of 1,000,000 with 600,000 of it
    // from baht leave 400,000, and expenses of 100,000 holding a 50 baht one booked at 30,000
    // leave 70,000.
    b.kip = {sales - shopMoney(split.thbSalesKip, currency), cogs - shopMoney(split.thbCogsKip, currency),
            expenseTotal - bahtExpKip};
    b.baht = {split.thbSales, split.thbCogs, bahtExpense};
    return b;
}

std::vector<RankRow> sheetRows(const std::vector<RankRow> &rows, const QString &query, bool byQty)
{
    std::vector<RankRow> out;
    for (const RankRow &r : rows) {
        // Only the name is lower-cased here; `query` is compared exactly as given, and an empty
        // one keeps every row.
        if (query.isEmpty() || r.name.toLower().contains(query))
            out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [byQty](const RankRow &a, const RankRow &b) {
        return byQty ? a.qty > b.qty : a.rev > b.rev;
    });
    return out;
}

} // namespace core::dashboard
