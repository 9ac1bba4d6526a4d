#pragma once

// The sales dashboard's own cards beside the overview: the bill history's heading, expenses
// by category, the profit per currency (kip and baht blocks, side by side above 720 pixels),
// the partners' profit shares with their edit button, and sales by table zone. Pure views over
// the figures given; the screen rebuilds them on every change. Event-loop thread.
//
// Object names: "billHistoryHeader", "expenseCategoryCard", "expenseCategoryRow" (its bar
// "categoryBar" with property "fill"), "ccyProfitSection", "ccyBlockKip", "ccyBlockBaht",
// "ccyNet", "profitShareSection", "profitShareEdit", "shareRow" / "shareAmount",
// "shareWarning", "zoneSalesCard", "zoneRow".

#include "core/reports/dashboard_body.h"

#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace ui {

QWidget *dashboardSectionHeader(QWidget *parent);
// The categories' rows and their total, which is the sum of the rows.
QWidget *expenseByCategoryCard(const std::vector<std::pair<QString, base::Money>> &entries,
        const QString &ccySign, QWidget *parent);

// Lays its two blocks side by side when wider than 720, else one above the other.
class CcyProfitSection : public QWidget
{
    Q_OBJECT
public:
    CcyProfitSection(const core::dashboard::CcyBlocks &blocks, QWidget *parent = nullptr);
    bool sideBySide() const { return _sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QWidget *_kip;
    QWidget *_baht;
    QGridLayout *_grid;
    bool _sideBySide = false;
    bool _placed = false;
};

QWidget *profitShareSection(const QList<core::ProfitShare> &shares, const base::Money &netProfit, const QString &ccySign,
        std::function<void()> onEdit, QWidget *parent);
QWidget *zoneSalesCard(const std::vector<core::dashboard::ZoneRow> &rows, const QString &ccySign, QWidget *parent);

} // namespace ui
