#pragma once

// The shop's tickets as stored business operations: a batch sold (its tickets and their sale
// written together), a ticket voided, and the ticket types and event name kept in the shop
// configuration. Event-loop thread.

#include "core/tickets/ticket.h"

#include <QString>

#include <optional>
#include <vector>

namespace base {
class Random;
}

namespace data {

class PosRepository;

struct TicketSaleRequest
{
    core::TicketType type;
    int count = 1; // held to 1..50; a parking sale is always one ticket
    QString plate; // stored trimmed and upper-case
    QString method = QStringLiteral("Cash"); // "Cash" or "Transfer"
    QString by; // the seller, on the tickets and the sale
    std::optional<QString> shiftId;
};

class TicketBook
{
public:
    static constexpr int kMaxBatch = 50;

    // `random` draws the codes and the batch ids (the secure source in the program).
    TicketBook(PosRepository &repo, base::Random &random);

    // Issues one batch at `nowMs`: every ticket stored whole under its code, and when the
    // batch costs anything, its sale "TKT-" + batch of one line of the batch's quantity with
    // the codes under `tickets`, all in one transaction: a store failure leaves neither.
    // The tickets in issue order.
    std::vector<core::Ticket> sell(
            const TicketSaleRequest &request, qint64 nowMs, const QString &currency);

    // Stores the ticket whole under its code (replacing it), marked `offline` when it was
    // changed while the shop's server could not be asked.
    void write(const core::Ticket &ticket, bool offline = false);
    struct Exit
    {
        core::Ticket settled; // the ticket as it leaves: used, with its fee
        bool offline = false; // the server could not be asked
        qint64 fee = 0; // the fee taken
        QString lineName; // the fee's line on the sale
        QString method = QStringLiteral("Cash");
        QString by;
        std::optional<QString> shiftId;
    };
    // A parked car leaves: the ticket written as `settled` (marked offline when so) and, when
    // `fee` is above 0, the fee's sale "PRK-" + code of one line "parking:" + type id, in one
    // transaction that re-reads the ticket. Decided offline, a ticket the store holds used or
    // void already (another gate's exit, synced meanwhile) is refused: none, nothing written.
    // Gives the ticket written. The sale's id follows from the code, so two gates settling one
    // ticket offline book its fee once.
    std::optional<core::Ticket> settleExit(const Exit &exit, const QString &currency);
    // The stored ticket of `code`, none when the shop has none or it cannot be read.
    std::optional<core::Ticket> stored(const QString &code) const;

    // What a gate's day shows and counts (core::TicketStats, core::ticketList): every ticket
    // issued or used within `day`, and every open parking ticket, each read once through the
    // store's indexes, never the whole season. Unreadable documents are left out, as a
    // whole read leaves them out.
    std::vector<core::Ticket> ofDay(const core::TicketDay &day) const;
    // The newest `limit` tickets whose code or plate, read as a typed code is
    // (core::normalizeTicketCode), holds `query` (read alike; empty finds none), newest
    // first, ties in stored order. Only the documents that may match are decoded.
    std::vector<core::Ticket> search(const QString &query, int limit) const;

    // Marks the ticket "void" by `by` at `nowMs` (merged into its document). No money moves.
    void voidTicket(const QString &code, const QString &by, qint64 nowMs);

    // The whole list of types, in order, as the configuration's `ticketTypes`.
    void saveTypes(const std::vector<core::TicketType> &types);
    // The event or venue name printed on the tickets, trimmed.
    void saveEvent(const QString &event);

private:
    PosRepository &_repo;
    base::Random &_random;
};

} // namespace data
