#pragma once

// The tab views of the purchasing screen that list records: the documents tab (search, "ສັ່ງຊື້",
// the group chips and the rows, newest first) and the suppliers tab (search, "ເພີ່ມຜູ້ສະໜອງ",
// the supplier cards and one supplier's ledger; from 900 wide the list and the ledger side by
// side, narrower one of them). A view keeps its search field while the records are redrawn
// under it; the search writes the screen's query, which the field shows when made again. The
// document row opens the record's card. What is listed and shown is core::purchasing's
// (purchasing_lists.h).

#include "base/json.h"
#include "ui/purchasing/settlement_flows.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {

class PurchasingTabView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Draws the records of the model again.
    virtual void redraw() = 0;
};

// One document: kind icon, title (struck through when reversed), sub-line, amount and pill;
// a tap opens its card.
QWidget *documentRow(PurchasingFlows flows, const base::Json &doc, bool showSupplier);

class DocsView : public PurchasingTabView
{
    Q_OBJECT
public:
    explicit DocsView(PurchasingFlows flows, QWidget *parent = nullptr);
    void redraw() override;

private:
    PurchasingFlows _flows;
    QLineEdit *_search;
    QPushButton *_newOrder;
    QWidget *_chips;
    QVBoxLayout *_list;
};

class SuppliersView : public PurchasingTabView
{
    Q_OBJECT
public:
    explicit SuppliersView(PurchasingFlows flows, QWidget *parent = nullptr);
    void redraw() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *supplierList();
    QWidget *ledgerOf(const base::Json &supplier, bool narrow);

    PurchasingFlows _flows;
    QLineEdit *_search;
    QPushButton *_add;
    QVBoxLayout *_body;
    bool _drawnWide = false;
};

// A search field showing the screen's query; each change writes it back and redraws `view`.
QLineEdit *purchasingSearchField(PurchasingFlows flows, const QString &hint, PurchasingTabView *view);

} // namespace ui
