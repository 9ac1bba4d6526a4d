#pragma once

// POST "/api/tickets/scan" {code, mode, gate?, fee?}: a gate's question about one ticket of
// the caller's shop. The ticket is the shop's `docs` record "<shop>/tickets/<code>" as the
// devices push it (its `payload` the ticket's JSON). A "check" writes nothing and answers
// its verdict: "ok" (valid), "collect" (parked, a fee to take), "used", "voided" or
// "unknown", with the stored `ticket`. A "redeem" of an open ticket marks it "used" with
// `usedMs` (the server's clock), `usedBy` (the gate, else the account's name) and `fee`
// when above 0, and answers "ok" with the new ticket; any other ticket gets its verdict and
// nothing is written. The write is conditional on the read (`updated`), read again after a
// lost race, so of any number of gates redeeming one ticket at once exactly one is told "ok".
// 400 {message}: a body that is not an object, a code failing its check character, a mode
// other than "check" or "redeem", a `fee` that is not a whole number of 0 or more, a gate
// name over 60 characters; 401 without a valid token; another shop's ticket is "unknown".
// A deleted ticket's record stays as a tombstone (the record routes mark it `deleted`): it is
// "voided" to a gate ("used" when it was used) and never redeemed.

#include "base/json.h"

#include <optional>
#include <string>

namespace server {

class HttpServer;
class RecordStore;
struct CollectionSpec;
struct ServerContext;

class TicketRoutes
{
public:
    explicit TicketRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
};

// A record write that never reopens a finished ticket: a change of a `docs` record of col
// "tickets" whose stored ticket is "used" or "void" (a late push of a copy the device sold
// or scanned before the server redeemed it), or whose record is a tombstone, is not
// applied; the stored record is the
// answer, as if the write had been taken, so the device's outbox moves on and its next pull
// brings it the server's ticket. Decided on a fresh read and written only if that read is
// still the record's state (read again when it is not). Any other write is
// `store.update(...)` as given. `clientIfUpdated`: the writer's own If-Match, still honoured.
base::Json updateKeepingFinalTickets(RecordStore &store, const CollectionSpec &c, const std::string &shop,
                                     const std::string &id, const base::Json &changes,
                                     const std::optional<std::string> &clientIfUpdated,
                                     const std::string &idempotencyKey);

} // namespace server
