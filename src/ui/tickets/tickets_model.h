#pragma once

// The gate of a venue: the shop's tickets, types and event name loaded from the store (again on
// every change of the tickets or the configuration), the device's gate name, and one scan of a
// scanned or typed text: decided without the server for what is no ticket of this shop, else
// asked of the server (check, then redeem), else decided from this device's own tickets. An
// open parking ticket's exit is settled by collecting its fee: the ticket and its sale are
// written together. Event-loop thread.

#include "core/money/shop_finance.h"
#include "core/tickets/ticket.h"
#include "data/net/json_request.h"
#include "local_core/store_change.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace base {
class Clock;
class Random;
class Prefs;
}

namespace data {
class PosRepository;
class TicketBook;
struct TicketSaleRequest;
class TicketsApi;
}

namespace ui {

class TicketsModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kGateMaxChars = 30;

    struct Setup
    {
        data::PosRepository &repo;
        base::Prefs &prefs; // "ticket_gate"
        const base::Clock &clock;
        const core::ShopFinance &finance; // the shop's base currency, of the fees and sales
        QString serverUrl; // "" when none is set: every scan is decided on the device
        data::TokenProvider token;
        QString by; // the staff member at work
        std::optional<QString> shiftId;
        int timeoutMs = 8000;
        base::Random *random = nullptr; // the codes and batch ids; required
    };
    // What the scan tab shows about the last scan.
    struct ScanView
    {
        core::ScanVerdict verdict = core::ScanVerdict::Invalid;
        std::optional<core::Ticket> ticket;
        bool offline = false;
        bool paid = false;
    };

    explicit TicketsModel(Setup setup, QObject *parent = nullptr);
    ~TicketsModel() override;

    // Reads the day's tickets (data::TicketBook::ofDay): what the figures and the lists
    // count at this day, never the whole season.
    void load();
    // load() once the event loop comes round, however many changes arrive before.
    void queueLoad();
    // The tickets a store change names, read again once the event loop comes round (a change
    // naming none: load()).
    void queueChange(const local_core::StoreChange &change);
    // The tickets issued or used on the loaded day and the open parking tickets, by code; a
    // change naming a ticket reads it again, and the first change of a new day reads the
    // new day's.
    const QHash<QString, core::Ticket> &tickets() const { return _tickets; }
    // A ticket by its code, from the day's tickets or else from the store.
    std::optional<core::Ticket> ticket(const QString &code) const;
    // The newest tickets of any day whose code or plate holds the typed text
    // (core::TicketList::kSearchLimit of them), newest first.
    std::vector<core::Ticket> search(const QString &text) const;
    const std::vector<core::TicketType> &types() const { return _types; }
    const QString &event() const { return _event; }
    QString title() const; // the event name, or "ປີ້ & ສະແກນ"
    const QString &shopId() const;
    const QString &by() const { return _s.by; }
    // The shop's base currency, of the prices and fees.
    const QString &currency() const { return _s.finance.code(); }
    data::PosRepository &repo() { return _s.repo; }

    // Sells one batch at one reading of the clock, by this page's seller in its shift; the
    // tickets in issue order. A store failure is passed on and leaves nothing written.
    std::vector<core::Ticket> sell(data::TicketSaleRequest request);
    // Voids an open ticket now, by this page's seller; nothing for any other. Both read the
    // tickets they wrote again on the next turn of the event loop.
    void voidTicket(const QString &code);

    const QString &gate() const { return _gate; }
    // Trimmed and cut to 30 characters; empty clears it.
    void setGate(const QString &name);
    // "<gate> · <by>", or the staff alone without a gate name.
    QString who() const;

    bool busy() const { return _busy; }
    qint64 nowMs() const;
    const std::optional<ScanView> &current() const { return _current; }
    void dismiss();

    // One scan; ignored while busy or for blank text. A store failure is passed on.
    QCoro::Task<> onCode(QString text);
    // Settles the exit of the current `collect` result with "Cash" or "Transfer".
    QCoro::Task<> collect(QString method);

Q_SIGNALS:
    void changed();
    // After each load: the tickets, types or event may have changed.
    void loaded();
    // After every scan, also a failed one: the typed-code field takes the focus again.
    void scanEnded();
    // A scan's result is shown (a strong pulse where the device has one).
    void scanShown();
    // A car's exit is settled, online or offline (a medium pulse).
    void exitSettled();

private:
    QCoro::Task<ScanView> resolve(QString text);
    ScanView offline(const QString &code, const std::optional<core::Ticket> &local);
    void writeTicket(const core::Ticket &ticket, bool offline);
    void setBusy(bool busy);
    void applyChanged();

    Setup _s;
    std::unique_ptr<QNetworkAccessManager> _nam;
    std::unique_ptr<data::TicketsApi> _api;
    std::unique_ptr<data::TicketBook> _book;
    QHash<QString, core::Ticket> _tickets;
    core::TicketDay _day{0}; // the day _tickets were read for
    std::vector<core::TicketType> _types;
    QString _event;
    QString _gate;
    bool _busy = false;
    bool _loadQueued = false;
    std::optional<local_core::StoreChange> _changed;
    bool _changeQueued = false;
    std::optional<ScanView> _current;
};

} // namespace ui
