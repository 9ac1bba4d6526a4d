#pragma once

// What the sales dashboard's body computes on every build from its live lists and the loaded
// figures: the bills and expenses of the period and branch, the headline figures (the live
// list first, then the rollup's, then the detail's when they are in), the ranking of
// products, expenses by category, the comparison period's expenses, the partners' shares of
// the net profit, sales by table zone, the two currency blocks and the all-product sheet's
// rows. Amounts are base::Money in the shop's base currency, each record's rounded once as
// it is read (core::shopMoney), so totals are exact sums of their rows; shares
// and percents stay ratios. Pure functions; the thread that sets core::ShopCurrency.

#include "base/money.h"
#include "core/reports/cost_maps.h"
#include "core/reports/dashboard_detail.h"
#include "core/reports/dashboard_period.h"
#include "core/reports/profit_shares.h"
#include "core/sale/expense.h"
#include "core/sale/order.h"
#include "core/tables/table_zone.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace core::dashboard {

// The day filter: the local calendar day of `ms` within the range (always without one).
bool isInDate(qint64 ms, const std::optional<DayRange> &range);

// The listed bills: in the period, neither "pending" nor "awaiting", of the branch (any
// without a filter); voided ones stay. Newest first.
QList<Order> periodOrders(const QList<Order> &orders, const std::optional<DayRange> &range,
        const std::optional<QString> &branchId);
QList<Expense> periodExpenses(const QList<Expense> &expenses, const std::optional<DayRange> &range,
        const std::optional<QString> &branchId);

// The rollup's share of the headline: present when its figures cover days of the period.
struct RollupHeadline
{
    base::Money sales;
    double bills = 0;
    base::Money cogs;
    base::Money cash;
    base::Money transfer;
};

struct RankRow
{
    QString name;
    qint64 qty = 0;
    base::Money rev;
};

struct BodyFigures
{
    base::Money sales;
    base::Money cogs;
    qint64 bills = 0;
    base::Money expenseTotal;
    base::Money profit;
    base::Money cash;
    base::Money transfer;
    qint64 dCount = 0;
    base::Money dFee;
    base::Money dSales;
    std::vector<RankRow> ranking; // by quantity, highest first
};

// The headline: the live bills (voided left out) with the catalogue's costs, replaced by the
// rollup's figures when `rollup` is given, then by the detail's when `detail` is given.
BodyFigures bodyFigures(const QList<Order> &orders, const QList<Expense> &expenses,
        const CostMap &costById, const std::optional<RollupHeadline> &rollup,
        const std::optional<DetailFigures> &detail, const QString &currency);

// (category key, sum) by sum, largest first.
std::vector<std::pair<QString, base::Money>> expensesByCategory(
        const QList<Expense> &expenses, const QString &currency);
// A bar's share, held in 0..1 (0 when the whole is not above 0).
double shareOf(double part, double whole);
double shareOf(const base::Money &part, const base::Money &whole);

// Every expense of the branch dated within [fromMs, toMs].
base::Money expensesBetween(const QList<Expense> &all, qint64 fromMs, qint64 toMs,
        const std::optional<QString> &branchId, const QString &currency);

struct ShareRow
{
    QString label; // name, "  ·  ", the percent and "%"
    base::Money amount; // the percent of the net profit, rounded once
};

// "33.3" with one decimal, "50" when whole.
QString percentText(double percent);
std::vector<ShareRow> shareRows(const QList<ProfitShare> &shares, const base::Money &netProfit);
// The warning under the rows when the percents do not add up to 100 (within 0.01).
std::optional<QString> shareWarning(const QList<ProfitShare> &shares);

// Sales by table zone, zones in their own order; keys of no zone count nowhere.
struct ZoneRow
{
    TableZone zone;
    qint64 bills = 0;
    base::Money sales;
    double share = 0; // of all sales, held in 0..1
    qint64 percent = 0; // of all sales, rounded
};
std::vector<ZoneRow> zoneRows(
        const KeyedSums<TableSums> &tbl, const QList<TableZone> &zones, const base::Money &sales);

// The two currency blocks of the profit section; none when there is nothing in baht. The kip
// block is money, the baht part of each kip figure rounded once as it is taken out; the baht
// block keeps the satang of the baht split (two decimals), which money, counting baht in whole
// units, does not hold, so it is in BahtAmount.
struct CcyBlock
{
    base::Money sales;
    base::Money cost;
    base::Money expense;
    base::Money net() const { return sales - cost - expense; }
};
struct BahtBlock
{
    BahtAmount sales;
    BahtAmount cost;
    BahtAmount expense;
    BahtAmount net() const { return sales - cost - expense; }
};
struct CcyBlocks
{
    CcyBlock kip;
    BahtBlock baht;
};
// `split`, `sales`, `cogs`: the source the caller picked (detail with sales, live bills or
// the rollup); `expenses` the period's, summed as `expenseTotal`.
std::optional<CcyBlocks> ccyBlocks(const CcySplit &split, const base::Money &sales, const base::Money &cogs,
        const base::Money &expenseTotal, const QList<Expense> &expenses);

// The all-product sheet: rows whose lower-cased name contains `query` (as typed, not
// trimmed), by quantity or by revenue, largest first.
std::vector<RankRow> sheetRows(const std::vector<RankRow> &rows, const QString &query, bool byQty);

} // namespace core::dashboard
