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

// A parking ticket leaving through the gate with its fee collected.
struct TicketExit
{
    core::Ticket ticket;  // as it was when its fee was worked out
    core::Ticket settled; // as it leaves: used, with the fee
    bool offline = false; // settled while the shop's server could not be asked
    qint64 fee = 0;       // in whole units of `currency`; 0 records no sale
    qint64 nowMs = 0;
    QString method = QStringLiteral("Cash"); // "Cash" or "Transfer"
    QString by;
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
    // Stores the settled ticket and, when the fee is above 0, its sale "PRK-" + code of one
    // line ("ຄ່າຈອດ " + type, plate and time parked) listing the code under `tickets`, in one
    // transaction: a store failure leaves neither.
    void settleExit(const TicketExit &exit, const QString &currency);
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
