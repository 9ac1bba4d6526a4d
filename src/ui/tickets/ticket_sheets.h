#pragma once

// The sheets of selling: the sell sheet of one type (how many, the plate, the method, print or
// not), the face of one ticket with its QR code, and the issued sheet that pages through a
// sold batch and prints or shares it.
// Keys: ticket-sell-sheet, ticket-plate, ticket-qty-minus, ticket-qty, ticket-qty-plus,
// ticket-qty-<n>, ticket-method (ticket-method-Cash, ticket-method-Transfer), ticket-total,
// ticket-issue, ticket-issue-print; ticket-face (ticket-face-event, ticket-face-type,
// ticket-face-plate, ticket-face-qr, ticket-face-code, ticket-face-line); ticket-issued,
// ticket-issued-title, ticket-issued-close, ticket-prev, ticket-pos, ticket-next, ticket-share,
// ticket-print-all; ticket-detail (ticket-detail-used, ticket-detail-fee, ticket-detail-by,
// ticket-reprint, ticket-detail-share, ticket-detail-scan, ticket-detail-void). Event-loop
// thread.

#include "core/tickets/ticket.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {

struct TicketSellResult
{
    int count = 1;
    QString plate; // trimmed
    QString method = QStringLiteral("Cash");
    bool print = false;
};

class TicketSellSheet : public ModalDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxCount = 50;

    // Prices are in `currency`, the shop's base currency.
    TicketSellSheet(core::TicketType type, QString currency);

    int count() const { return _count; }
    const QString &method() const { return _method; }
    const std::optional<TicketSellResult> &result() const { return _result; }

private:
    void setCount(int count);
    void refresh();
    void finish(bool print);

    core::TicketType _type;
    QString _currency;
    int _count = 1;
    QString _method = QStringLiteral("Cash");
    std::optional<TicketSellResult> _result;
    QLineEdit *_plate = nullptr;
    QLabel *_qty = nullptr;
    QPushButton *_minus = nullptr;
    QPushButton *_plus = nullptr;
    std::vector<std::pair<int, QPushButton *>> _quick;
    QWidget *_methods = nullptr;
    std::vector<std::pair<QString, QPushButton *>> _methodChips;
    QLabel *_total = nullptr;
};

// One ticket as shown on screen: the event line when there is one, the type, the plate, the
// QR code of 190 pixels without margin, the code to copy, and the issue line.
class TicketFace : public QFrame
{
    Q_OBJECT
public:
    TicketFace(const core::Ticket &ticket, const QString &shopId, const QString &event, QWidget *parent = nullptr);
};

class TicketIssuedSheet : public ModalDialog
{
    Q_OBJECT
public:
    TicketIssuedSheet(std::vector<core::Ticket> tickets, QString shopId, QString event, std::function<void()> printAll,
            std::function<void(const core::Ticket &)> share);

    int index() const { return _index; }

private:
    void showTicket(int index);

    std::vector<core::Ticket> _tickets;
    QString _shopId;
    QString _event;
    int _index = 0;
    QVBoxLayout *_faceBox;
    QPushButton *_prev = nullptr;
    QPushButton *_next = nullptr;
    QLabel *_pos = nullptr;
};

// One ticket of the list: its face (no event line), when it was used and by whom, the fee, who
// sold it, and what can be done with it: print again and share always; let it through the
// gate or void it while it is open. Scanning and voiding close the sheet first.
class TicketDetailSheet : public ModalDialog
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(const core::Ticket &)> print;
        std::function<void(const core::Ticket &)> share;
        std::function<void(const core::Ticket &)> scan;
        std::function<void(const core::Ticket &)> voidIt;
    };
    // The fee is in `currency`, the shop's base currency.
    TicketDetailSheet(const core::Ticket &ticket, const QString &shopId, const QString &currency,
            Actions actions);
};

} // namespace ui
