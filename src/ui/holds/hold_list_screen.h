#pragma once

// The held bills and job tickets of the shop, as a page: the search, the three status tabs
// with their counts, the cards, and a ticket's detail in a bottom sheet that follows the
// store live (job steps, payment, outputs, cancelling, history). Picking a ticket for payment
// closes the page and hands the ticket to the counter. Opened with HoldListContext; every
// rule is HoldListModel's. Keys: holdListScreen, holdListBack, holdSearch, holdTabOpen,
// holdTabDone, holdTabCancelled, holdListEmpty, holdCard-<label> (holdCardLabel,
// holdCardTitle, holdCardJob, holdCardNote, holdCardCreated, holdCardDue, holdCardTotal,
// holdCardDeposit), and the detail sheet's (hold_detail_sheet.h).

#include "ui/holds/hold_detail_sheet.h"
#include "ui/holds/hold_list_context.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {

class HoldListModel;

class HoldListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HoldListScreen(HoldListContext context, QWidget *parent = nullptr);
    ~HoldListScreen() override;

    HoldListModel &model() const { return *_model; }
    // The detail sheet of `ticket`; null when the ticket's document is gone.
    HoldDetailSheet *openDetail(const QString &ticketId);
    HoldDetailSheet *detail() const { return _detail; }

    // The ticket picked for payment: closes the page and hands it on.
    void choose(const core::HoldTicket &ticket);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    QWidget *makeCard(const core::HoldTicket &ticket, QWidget *parent);

    HoldListModel *_model;
    QLineEdit *_search;
    QPushButton *_tabs[3];
    QWidget *_scroll = nullptr;
    QWidget *_cards = nullptr;
    QVBoxLayout *_cardsLayout = nullptr;
    QLabel *_empty;
    QPointer<HoldDetailSheet> _detail;
    bool _openedAtId = false;
};

} // namespace ui
