#pragma once

// Held bills in the shop's store: the ticket numbers, the list, and every write of a ticket
// (create, update, job step, cancellation, settlement by a sale). A write to an existing
// ticket re-reads it first and merges only the fields it changes:
//  1. A ticket that is no longer "open" is never written again (HoldRefusal::closed): a form
//     or list loaded earlier must not reopen a ticket paid or cancelled meanwhile.
//  2. Fields not changed by the write stay as stored, so a job step set on another device
//     survives an update of the customer's details.
// Event-loop thread; borrows the repository, which must outlive it.

#include "core/holds/hold_form.h"
#include "core/holds/hold_link.h"
#include "core/holds/hold_ticket.h"

#include <QList>
#include <QString>

#include <optional>

namespace base {
class Random;
}

namespace data {

class PosRepository;
struct ServerSettings;

// Adds 1 to "n" of "meta/hold_seq" and reads it back; 1 when the count is missing or below 1.
qint64 nextHoldNo(PosRepository &repo);

// The hosts of the status link from the server settings.
core::HoldLinkHosts holdLinkHosts(const ServerSettings &settings);

// Every ticket of the shop, newest createdMs first.
QList<core::HoldTicket> loadHolds(PosRepository &repo, const QString &currency);

class HoldBook
{
public:
    // `random` draws the ticket ids; the product passes the secure source.
    explicit HoldBook(PosRepository &repo, base::Random &random);

    std::optional<core::HoldTicket> load(const QString &id, const QString &currency);

    // Saves the form: HoldRefusal with the first failing check's message (no number is
    // consumed), or for an update a ticket gone or closed meanwhile. Returns the ticket as
    // stored. One transaction, which also ends the rounds and clocks of the tables' bills
    // pulled into the cart the form holds (data::TablePulls::settle).
    core::HoldTicket save(const core::HoldForm &form, const QString &currency);

    void setJob(const QString &ticketId, const QString &jobId, const QString &by,
            const QString &currency);
    // HoldRefusal for a cash refund without an open shift, or a ticket no longer open.
    void cancel(const QString &ticketId, const QString &reason, bool refund,
            const std::optional<QString> &shiftId, const QString &by, const QString &currency);

private:
    core::HoldTicket openTicket(const QString &id, const QString &currency);
    qint64 nowMs() const;

    PosRepository &_repo;
    base::Random &_random;
};

} // namespace data
