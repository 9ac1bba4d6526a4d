#pragma once

// Everything the dashboard's overview shows for one period, built anew by the screen on each
// rebuild and never changed. The comparison figures are absent while the comparison period
// is not loaded. Value type; event-loop thread (it carries the overview's parts).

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
    double sales = 0;
    std::optional<double> prevSales;
    qint64 bills = 0;
    std::optional<qint64> prevBills;
    double cogs = 0;
    double expenses = 0;
    std::optional<double> prevProfit; // sales - cost - expenses of the comparison period
    std::optional<double> prevExpenses;
    double cash = 0;
    double transfer = 0;
    double credit = 0;
    double outstanding = 0; // the members' open balances now, not only the period's
    std::vector<std::pair<QString, double>> chartPoints;
    QString chartTitle;
    QList<QVariantMap> topProducts; // {"name", "qty", "rev"}, best first, at most five
    std::function<void()> onSeeAll; // none when five or fewer products sold
    qint64 deliveryCount = 0;
    double deliverySales = 0;
    double deliveryFee = 0;
    bool showProfit = false;
    QWidget *zoneCard = nullptr; // the overview's, or none
    QList<QWidget *> extraSections;
};

} // namespace core
