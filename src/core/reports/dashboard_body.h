#pragma once

// What the sales dashboard's body computes on every build from its live lists and the loaded
// figures: the bills and expenses of the period and branch, the headline figures (the live
// list first, then the rollup's, then the detail's when they are in), the ranking of
// products, expenses by category, the comparison period's expenses, the partners' shares of
// the net profit, sales by table zone, the two currency blocks and the all-product sheet's
// rows. Amounts are numbers of the base currency as the stored orders carry them. Pure
// functions; any thread.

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
    double sales = 0;
    double bills = 0;
    double cogs = 0;
    double cash = 0;
    double transfer = 0;
};

struct RankRow
{
    QString name;
    qint64 qty = 0;
    double rev = 0;
};

struct BodyFigures
{
    double sales = 0;
    double cogs = 0;
    qint64 bills = 0;
    double expenseTotal = 0;
    double profit = 0;
    double cash = 0;
    double transfer = 0;
    qint64 dCount = 0;
    double dFee = 0;
    double dSales = 0;
    std::vector<RankRow> ranking; // by quantity, highest first
};

// The headline: the live bills (voided left out) with the catalogue's costs, replaced by the
// rollup's figures when `rollup` is given, then by the detail's when `detail` is given.
BodyFigures bodyFigures(const QList<Order> &orders, const QList<Expense> &expenses, const CostMap &costById,
        const std::optional<RollupHeadline> &rollup, const std::optional<DetailFigures> &detail);

// (category key, sum) by sum, largest first.
std::vector<std::pair<QString, double>> expensesByCategory(const QList<Expense> &expenses);
// A bar's share, held in 0..1 (0 when the whole is not above 0).
double shareOf(double part, double whole);

// Every expense of the branch dated within [fromMs, toMs].
double expensesBetween(const QList<Expense> &all, qint64 fromMs, qint64 toMs, const std::optional<QString> &branchId);

struct ShareRow
{
    QString label; // name, "  ·  ", the percent and "%"
    double amount = 0; // rounded half away from zero
};

// "33.3" with one decimal, "50" when whole.
QString percentText(double percent);
std::vector<ShareRow> shareRows(const QList<ProfitShare> &shares, double netProfit);
// The warning under the rows when the percents do not add up to 100 (within 0.01).
std::optional<QString> shareWarning(const QList<ProfitShare> &shares);

// Sales by table zone, zones in their own order; keys of no zone count nowhere.
struct ZoneRow
{
    TableZone zone;
    double bills = 0;
    double sales = 0;
    double share = 0; // of all sales, held in 0..1
    qint64 percent = 0; // of all sales, rounded
};
std::vector<ZoneRow> zoneRows(const KeyedSums<std::array<double, 2>> &tbl, const QList<TableZone> &zones, double sales);

// The two currency blocks of the profit section; none when there is nothing in baht.
struct CcyBlock
{
    double sales = 0;
    double cost = 0;
    double expense = 0;
    double net() const { return sales - cost - expense; }
};
struct CcyBlocks
{
    CcyBlock kip;
    CcyBlock baht;
};
// `split`, `sales`, `cogs`: the source the caller picked (detail with sales, live bills or
// the rollup).
std::optional<CcyBlocks> ccyBlocks(const CcySplit &split, double sales, double cogs, double expensesTotal,
        const QList<Expense> &expenses);

// The all-product sheet: rows whose lower-cased name contains `query` (as typed, not
// trimmed), by quantity or by revenue, largest first.
std::vector<RankRow> sheetRows(const std::vector<RankRow> &rows, const QString &query, bool byQty);

} // namespace core::dashboard
