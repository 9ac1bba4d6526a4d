#pragma once

// The sales dashboard: the app bar with the rollup rebuild and the workbook export, the
// income and expense tabs, the period bar with the branch chooser, then the income tab's
// loading notice, overview, bill history (its note when the list is shorter than the count)
// and the expense tab's category card and rows. Built again from its model on every change;
// the working values come from core::dashboard. A tapped bill goes to `openBill`.
// Event-loop thread.
//
// Object names: "dashTitle", "dashRollup", "dashExport", "dashTabs", "dashBranch",
// "dashHistory", "dashLoading", "billRow" (property "voided"; its "billBadge", "billTitle", "backdatedChip",
// "billSub", "billAmount"), "dashListNote", "dashNoExpenses", "expenseRow", "dashProgress"
// (the long actions' dialog, its text "dashProgressText").

#include "core/reports/dashboard_body.h"
#include "core/reports/report_data.h"
#include "ui/kit/pages/bill_args.h"
#include "ui/reports/dashboard_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace ui {

class ModalDialog;
class ReportOverview;

class SalesDashboardScreen : public QWidget
{
    Q_OBJECT
public:
    SalesDashboardScreen(SalesDashboardModel::Services services, QList<core::Product> products,
            std::optional<core::ShopUser> user = std::nullopt, QWidget *parent = nullptr);
    ~SalesDashboardScreen() override;

    SalesDashboardModel &model() { return *_model; }
    // What a tapped bill row does (the bill dialog, given by the page's maker).
    void setBillOpener(std::function<void(const core::Order &)> open) { _openBill = std::move(open); }
    // The report record the overview was last built on (its views belong to that overview and
    // go with the next build).
    const core::ReportData &reportData() const { return _data; }

    // The bill dialog's arguments for a row: the corrections' handlers when the dashboard has
    // them, read-only otherwise.
    BillArgs billArgs(const core::Order &order);
    void openBill(const core::Order &order);

    void runExport();
    void runRollup();
    void editProfitShares();
    void showAllProducts();

private:
    void rebuild();
    void rebuildPeriodBar();
    QWidget *incomePage();
    QWidget *expensePage(const QList<core::Expense> &expenses);
    QWidget *billRow(const core::Order &order, QWidget *parent);
    QCoro::Task<> longAction(bool rollup);

    SalesDashboardModel *_model;
    const core::Perms &_perms;
    std::optional<core::ShopUser> _user; // the change history's
    std::function<void(const core::Order &)> _openBill;
    core::ReportData _data;
    std::vector<core::dashboard::RankRow> _ranking;
    QTabBar *_tabs;
    QVBoxLayout *_periodHolder;
    QWidget *_periodBar = nullptr;
    QStackedWidget *_pages;
    QVBoxLayout *_incomeHolder;
    QVBoxLayout *_expenseHolder;
    QWidget *_income = nullptr;
    QWidget *_expense = nullptr;
    QPointer<ModalDialog> _progress;
    bool _busy = false;
};

} // namespace ui
