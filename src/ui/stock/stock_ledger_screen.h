#pragma once

// The stock ledger of one shop, the stock room's fourth tab: a period's opening, receipts,
// sales, adjustments, waste and closing per product with the totals and the closing value,
// the differences against the recorded stock, and a stock card per product. The state and its
// loads live in core::StockLedgerModel. No title bar, no permission check of its own. UI thread.

#include "core/catalogue/category_def.h"
#include "core/stock/stock_ledger_model.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace ui {

class StockLedgerScreen : public QWidget
{
    Q_OBJECT
public:
    // Writes the listed rows into the ledger workbook and hands it to the save step.
    using ExportFn = std::function<QCoro::Task<>(core::StockLedgerRange range, QList<core::StockLedgerRow> rows,
            QString shopName)>;

    // Values are in `currency`, the shop's base currency.
    StockLedgerScreen(const QString &shopId, const QString &shopName, QString currency,
            core::StockLedgerSource &source, const base::Clock &clock, ExportFn exportLedger,
            QWidget *parent = nullptr);

    core::StockLedgerModel &model() { return *_model; }
    // The shop's categories, whose labels the cards show and the search finds.
    void setCategories(QList<core::CategoryDef> categories);
    // The stock card of one row, over the screen.
    void showStockCard(const core::StockLedgerRow &row);

private:
    void rebuild();
    // The rows the search lists, with their stored category.
    QList<core::StockLedgerRow> listedRows() const;
    // "label · unit", or the label alone.
    QString categoryLine(const core::StockLedgerRow &row) const;
    QWidget *header(const core::StockLedgerResult &result);
    QWidget *rowCard(const core::StockLedgerRow &row, int index);
    void pickRange();
    QCoro::Task<> runExport();

    QString _shopName;
    QString _currency;
    ExportFn _export;
    core::StockLedgerModel *_model;
    QStackedWidget *_stack;
    QWidget *_loading;
    QLabel *_error;
    QWidget *_content;
    QVBoxLayout *_contentLayout;
    QLineEdit *_search = nullptr;
    QList<core::CategoryDef> _categories;
};

} // namespace ui
