#pragma once

// Sales by variant: each variant's quantity and revenue in a period beside its stock, best
// sellers first, unsold variants last. The period is picked in a panel under the title bar's
// date-range button. The report comes from core::VariantSalesModel; a failed read shows the
// error in place of the list and the date-range button loads again. UI thread.

#include <QWidget>

class QDateEdit;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace core {
class VariantSalesModel;
class VariantSalesSource;
}

namespace ui {

class VariantSalesScreen : public QWidget
{
    Q_OBJECT
public:
    // `source` (borrowed) reads the report and outlives the screen; `currency` is the shop's
    // base currency.
    VariantSalesScreen(const QString &shopId, const QString &currency,
            core::VariantSalesSource &source, const base::Clock &clock, QWidget *parent = nullptr);
    ~VariantSalesScreen() override;

    core::VariantSalesModel &model() { return *_model; }

private:
    void openPicker();
    void applyPicker();
    void sync();
    void rebuildList();

    core::VariantSalesModel *_model;
    QToolButton *_rangeButton;
    QWidget *_picker;
    QDateEdit *_from;
    QDateEdit *_to;
    QLabel *_band;
    QWidget *_loading;
    QWidget *_error;
    QLabel *_errorText;
    QWidget *_empty;
    QWidget *_content;
    QVBoxLayout *_listLayout;
};

} // namespace ui
