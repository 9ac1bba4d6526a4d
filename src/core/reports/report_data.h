#pragma once

// Everything the dashboard's overview shows for one period, built anew by the screen on each
// rebuild and never changed. The comparison figures are absent while the comparison period
// is not loaded. Amounts are base::Money in the shop's base currency; the chart's points are
// drawing heights. Value type; event-loop thread (it carries the overview's parts).

#include "base/money.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace core {

struct ReportData
{
    QString periodLabel;
    QString compareLabel;
    QString currencySign;
    base::Money sales;
    std::optional<base::Money> prevSales;
    qint64 bills = 0;
    std::optional<qint64> prevBills;
    base::Money cogs;
    base::Money expenses;
    std::optional<base::Money> prevProfit; // sales - cost - expenses of the comparison period
    std::optional<base::Money> prevExpenses;
    base::Money cash;
    base::Money transfer;
    base::Money credit;
    base::Money outstanding; // the members' open balances now, not only the period's
    std::vector<std::pair<QString, double>> chartPoints;
    QString chartTitle;
    QList<QVariantMap> topProducts; // {"name", "qty", "rev"}, best first, at most five
    std::function<void()> onSeeAll; // none when five or fewer products sold
    qint64 deliveryCount = 0;
    base::Money deliverySales;
    base::Money deliveryFee;
    bool showProfit = false;
    QWidget *zoneCard = nullptr; // the overview's, or none
    QList<QWidget *> extraSections;
};

} // namespace core
