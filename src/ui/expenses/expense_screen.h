#pragma once

// The shop's expense book: the stored expenses followed live, narrowed by period, category,
// branch and search text, summed in a card, and added, edited (the document replaced) and
// deleted. The filters start again at this month, every category and no search each time the
// page opens. The list's rules live in core::listExpenses. Event-loop thread.

#include "core/money/shop_finance.h"
#include "core/sale/expense_list.h"
#include "ui/expenses/expense_form_sheet.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace base {
class Clock;
class Prefs;
}

namespace data {
class ExpenseBook;
class PosRepository;
}

namespace ui {

class ExpenseScreen : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        data::PosRepository &repo;
        const base::Clock &clock;
        const base::Prefs &prefs; // the device's baht rate
        const core::ShopFinance &finance; // the shop's base currency
        ExpenseFormSheet::ReceiptPicker pickReceipt;
    };

    // `staffName` records new expenses; `branchId` is the open shift's branch, if any.
    ExpenseScreen(Services services, QString staffName, std::optional<QString> branchId,
            QWidget *parent = nullptr);
    ~ExpenseScreen() override;

    const core::ExpenseListing &listing() const { return _listing; }
    // The form for a new expense (none) or for the listed row.
    void openForm(std::optional<core::ExpenseRow> edit = std::nullopt);

private:
    void rebuild();
    void setPeriod(core::ExpensePeriod period);
    void setCategory(std::optional<QString> key);
    QWidget *makeTile(const core::ExpenseRow &row, QWidget *parent);
    QCoro::Task<> runForm(std::optional<core::ExpenseRow> edit);
    QCoro::Task<> runDelete(core::ExpenseRow row);

    Services _s;
    std::unique_ptr<data::ExpenseBook> _book;
    QString _staffName;
    std::optional<QString> _branchId;
    core::ExpenseFilter _filter;
    core::ExpenseListing _listing;

    QLabel *_summaryTitle;
    QLabel *_count;
    QLabel *_total;
    QWidget *_pills;
    QList<QPushButton *> _periodChips;
    QLineEdit *_search;
    QToolButton *_categoryMenu;
    QWidget *_scroll;
    QWidget *_list;
    QVBoxLayout *_listLayout;
    QLabel *_empty;
};

} // namespace ui
