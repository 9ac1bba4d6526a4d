#pragma once

// The sales dashboard's detail figures: one set per branch built from every sale of the
// period, the merge of the branches the filter lets through, and the chart series drawn from
// the merged set. Amounts are numbers of the base currency as the stored orders carry them
// (the currency split in baht and kip); they are sums and are rounded where shown. Pure
// functions; any thread.

#include "base/json.h"
#include "core/money/ccy_split.h"
#include "core/reports/cost_maps.h"
#include "core/reports/dashboard_period.h"

#include <QHash>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace core {

struct CartItem;
struct Order;

namespace rollup {
class LocalTimes;
}

// Sums by text key, kept in the order the keys first came.
template<typename V>
class KeyedSums
{
public:
    V &operator[](const QString &key)
    {
        const auto it = _index.constFind(key);
        if (it != _index.constEnd())
            return _entries[size_t(*it)].second;
        _index.insert(key, int(_entries.size()));
        _entries.emplace_back(key, V{});
        return _entries.back().second;
    }
    const V *find(const QString &key) const
    {
        const auto it = _index.constFind(key);
        return it == _index.constEnd() ? nullptr : &_entries[size_t(*it)].second;
    }
    const std::vector<std::pair<QString, V>> &entries() const { return _entries; }
    bool isEmpty() const { return _entries.empty(); }

private:
    std::vector<std::pair<QString, V>> _entries;
    QHash<QString, int> _index;
};

// The bills and sales of one table key.
struct TableSums
{
    qint64 bills = 0;
    base::Money sales;
};

// A fresh set is all zero and empty (the dashboard's empty template).
struct DetailFigures
{
    KeyedSums<qint64> qty; // product name -> quantity sold
    KeyedSums<base::Money> rev; // product name -> line totals
    CcySplit ccy; // the baht-priced part
    base::Money sales;
    base::Money cogs;
    qint64 bills = 0;
    base::Money cash;
    base::Money transfer;
    qint64 dCount = 0; // delivery bills
    base::Money dFee;
    base::Money dSales;
    KeyedSums<TableSums> tbl; // table key -> bills and sales
    std::map<int, base::Money> hour; // 0..23 -> sales
    std::map<int, base::Money> day; // yyyymmdd -> sales
    base::Money credit; // left on credit
};

using DetailByBranch = std::vector<std::pair<QString, DetailFigures>>;

namespace dashboard {

// A stored order map of the period into the set of its branch; `order` is the same map
// read as an order (images blanked). What a failure inside the order leaves added stays.
void addToDetail(DetailFigures &set, const base::Json &map, const Order &order,
        const CostMap &costById, const CostMap &costForeignById);
// The same, the stored time's local hour and date read through `times` (many orders in a
// row).
void addToDetail(DetailFigures &set, const base::Json &map, const Order &order,
        const CostMap &costById, const CostMap &costForeignById, rollup::LocalTimes &times);

// What a line cost: its unit cost (core::currentCost) times its quantity and unit quantity,
// rounded once.
base::Money lineCost(const CostMap &costById, const CartItem &line);

// The sets of the current load and branch filter merged; none when nothing is loaded or what
// is loaded belongs to another load key. A branch without sales gives the zero set.
std::optional<DetailFigures> detailFor(const std::optional<DetailByBranch> &byBranch,
        const QString &detailKey, const QString &loadKey, const std::optional<QString> &branchId);

struct ChartSeries
{
    QString title;
    std::vector<std::pair<QString, double>> points;
};

// Hours for one day (at least eight, within 0..23), days "d/M" for 2 to 62 days (none after
// today), months "M/yy" from 63 days.
ChartSeries chartData(const std::optional<DetailFigures> &detail,
        const std::optional<DayRange> &range, const QDate &today);

} // namespace dashboard

} // namespace core
