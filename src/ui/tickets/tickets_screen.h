#pragma once

// The tickets page of a venue: its title from the event name, the tabs (selling, the gate's
// scan tab, the list), and on the scan tab the gate name, the typed-code field a hand-held
// scanner types into, and the result card, which also settles a parking exit. The sell tab
// shows the active types as cards; a card's sheet sells a batch, which is then printed when
// asked and shown on the issued sheet. The rules are TicketsModel's. Event-loop thread.
// Keys: ticketsTabs, ticket-types (admins), ticket-sell-grid, ticket-type-<id>,
// ticket-type-<id>-open, ticket-sell-empty, ticket-setup (admins); the figures ticket-stat-sold,
// ticket-stat-used, ticket-stat-inside (in ticket-stat-inside-cell), ticket-stat-money; the
// list ticket-search, ticket-filter-inside, ticket-filter-today, ticket-list-empty,
// ticket-row-<code> (ticket-row-first, ticket-row-second, ticket-row-live, ticket-row-status,
// ticket-row-amount), ticket-void-dialog with ticket-void-confirm.

#include "core/tickets/ticket_list.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/printing/printing_services.h"
#include "ui/tickets/tickets_model.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace core {
class SeatTicker;
}

namespace data {
class FileShare;
}

namespace ui {

class Haptics;
class ModalDialog;
class TicketDetailSheet;

// What the page prints and shares with, and what it opens the types page with.
struct TicketsOutputs
{
    PrintingServices printing; // prefs null: printing fails into the printer dialog
    data::FileShare *share = nullptr; // null: sharing does nothing
    QString shopName;
    Haptics *haptics = nullptr;
    ShopArgs args; // for the ticket types page
    core::SeatTicker *ticker = nullptr; // the live lines' second; null: they keep the load's time
};

class TicketsScreen : public QWidget
{
    Q_OBJECT
public:
    TicketsScreen(TicketsModel::Setup setup, bool isAdmin, TicketsOutputs outputs = {}, QWidget *parent = nullptr);
    ~TicketsScreen() override;

    TicketsModel &model() { return *_model; }
    // Asks for the gate name.
    void setGate();
    // The selling flow of one card: the sell sheet, the batch stored with its sale, printing
    // when asked, and the issued sheet until it is closed.
    QCoro::Task<> sell(core::TicketType type);
    // Prints the tickets in order; the first failure stops the run and shows the printer dialog.
    QCoro::Task<> printTickets(std::vector<core::Ticket> tickets);
    // The ticket's print picture for the paper set on this device.
    QByteArray ticketPng(const core::Ticket &ticket) const;
    QCoro::Task<> shareTicket(core::Ticket ticket);
    // Opens the ticket types page.
    void openTypes();
    // The detail sheet of a loaded ticket; null for an unknown code.
    TicketDetailSheet *openTicket(const QString &code);
    // Asks, then voids the ticket on yes.
    ModalDialog *confirmVoid(const core::Ticket &ticket);
    const core::TicketStats &stats() const { return _stats; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reloaded();
    void rebuildList();
    void addListPage();
    void tickLive();
    QWidget *makeTicketRow(const core::Ticket &ticket);
    qint64 liveNow() const;
    void rebuild();
    void rebuildSell();
    void fitSellCards();
    QWidget *makeResultCard(const TicketsModel::ScanView &view);
    QWidget *makeTypeCard(const core::TicketType &type);
    int sellColumns() const;

    TicketsModel *_model;
    bool _isAdmin;
    TicketsOutputs _out;
    QLabel *_title;
    QTabWidget *_tabs;
    QWidget *_sellTab;
    QVBoxLayout *_sellLayout;
    int _sellCols = 0;
    std::vector<QPointer<QWidget>> _cards;
    QPushButton *_gate;
    QLabel *_dayCount;
    QVBoxLayout *_resultLayout;
    QWidget *_result = nullptr;
    QWidget *_input;
    QLineEdit *_code;
    QPushButton *_go;
    QString _method = QStringLiteral("Cash");

    core::TicketStats _stats;
    QLabel *_statSold;
    QLabel *_statUsed;
    QWidget *_insideCell;
    QLabel *_statInside;
    QLabel *_statMoney;
    QLineEdit *_search;
    QWidget *_chips;
    QPushButton *_insideChip;
    QPushButton *_todayChip;
    QVBoxLayout *_listRows;
    QWidget *_listBox;
    core::TicketFilter _filter = core::TicketFilter::Inside;
    // A page holds a whole search's rows (core::TicketList::kSearchLimit).
    static constexpr int kListPageRows = core::TicketList::kSearchLimit;
    // What the list shows, in order, how many of its rows are made, and the button under
    // them that makes the next page.
    std::vector<core::Ticket> _searchHits;
    std::vector<core::Ticket> _listShown;
    size_t _listMade = 0;
    QPushButton *_listMore = nullptr;
    // The rows' live lines of open timed tickets, made once per list; the tick sets their text.
    struct LiveLine
    {
        QPointer<QLabel> label;
        core::Ticket ticket;
    };
    std::vector<LiveLine> _live;
};

} // namespace ui
