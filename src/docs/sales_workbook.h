#pragma once

// The sales workbook of a period: every counted bill with its lines, the profit summary with
// the expense breakdown and the partners' shares, the best sellers, the expenses by day and
// the stock movements per product and day. Orders and stock movement documents are added one
// by one as they are read; finish() writes the sheets. What a user may not see of profit
// (COGS, both profits, partner amounts) stays empty unless `showProfit`; every row keeps its
// place. Value type; event-loop thread.

#include "base/json.h"
#include "base/money.h"
#include "core/catalogue/product.h"
#include "core/reports/cost_maps.h"
#include "core/sale/expense.h"
#include "core/sheet/workbook_writer.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace docs {

struct PartnerShare
{
    QString name;
    double percent = 0;
};

struct SalesWorkbookInput
{
    QList<core::Expense> expenses;
    QString currency = QStringLiteral("LAK"); // the shop's base currency
    QList<core::Product> products;
    std::vector<PartnerShare> partners;
    QDate start;
    QDate end;
    QString shopName;
    bool showProfit = false; // the user holds "report.profit"
    // The Lao label of an expense category key (the shop's expense category table).
    std::function<QString(const QString &key)> categoryLabel;
};

class SalesWorkbook
{
public:
    // `nowMs` is the date of an order that carries none.
    SalesWorkbook(const SalesWorkbookInput &input, qint64 nowMs);

    // One order document (`pathId`: the last segment of its path). False when it is left
    // out (voided, pending, awaiting) or cannot be read; then it counts nowhere.
    bool addOrder(const base::Json &order, const QString &pathId);
    // One document of "stock_moves".
    void addStockMove(const base::Json &move);

    qint64 billCount() const { return _bills; }
    const base::Money &salesTotal() const { return _sales; }

    core::WorkbookWriter finish();

    // "Rovedu_" + start + "-" + end + "_" + the shop name's ASCII letters and digits + ".xlsx"
    static QString fileName(const QDate &start, const QDate &end, const QString &shopName);
    static QString shareText(const QString &shopName, qint64 bills);

private:
    void writeSummary(const base::Money &expenseTotal);
    void writeBestSellers();
    void writeExpenses();
    void writeStockMoves();

    SalesWorkbookInput _in;
    qint64 _nowMs;
    core::WorkbookWriter _book;
    int _billsSheet = 0;
    int _row = 1;
    // best sellers: by name, in order of first sale
    std::vector<QString> _itemOrder;
    QHash<QString, std::pair<qint64, base::Money>> _itemSales; // quantity, line totals
    std::map<QString, qint64> _sold, _received, _adjusted; // "id|yyyy-MM-dd"
    QHash<QString, QString> _itemNames;
    // Each bill's amounts and each line's cost are rounded once to the unit of the shop's
    // currency as they are read, as the dashboard and the daily rollup read them, so the
    // workbook's totals are the exact sums of the rounded amounts every report shows.
    base::Money _sales;
    qint64 _bills = 0;
    base::Money _cash;
    base::Money _transfer;
    base::Money _credit;
    base::Money _cogs;
    core::CostMap _catalogueCost; // product id -> the catalogue's unit cost
};

} // namespace docs
