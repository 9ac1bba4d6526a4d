/*
 * Answers gate scans and guards ticket records against late writes. Both paths share one pattern:
 * read the record, judge it by its status and deleted mark, then write on condition that its
 * `updated` stamp is still the one read. A 412 from the store means that another write came first,
 * so the loop reads and judges again, up to a fixed number of attempts. The scan handler works on
 * the ticket inside the payload, while updateKeepingFinalTickets applies a caller's changes to the
 * whole record; they share the same tests for final and deleted tickets.
 */
#include "server/ticket_routes.h"

#include "base/clock.h"
#include "base/json_parse.h"
#include "base/ticket_code.h"
#include "server/api_error.h"
#include "server/authenticator.h"
#include "server/collections.h"
#include "server/filter.h"
#include "server/http_server.h"
#include "server/record_store.h"
#include "server/request_body.h"
#include "server/server_context.h"

#include <QString>

#include <cmath>

namespace server {

namespace {

// Counted in code points. The handler's 400 message spells the number out, so the two change
// together.
constexpr int kMaxGateChars = 60;
// Lost races before a redeem gives up (each loss means another write of the ticket landed).
constexpr int kTicketWriteAttempts = 64;

// The address of this spec also serves as its identity: updateKeepingFinalTickets compares against
// it.
const CollectionSpec &docsCollection()
{
    return *findCollection("docs");
}

// A docs record's payload as an object: stored as JSON text by the devices, or as an object.
std::optional<base::Json> ticketPayload(const base::Json &record)
{
    const auto it = record.find("payload");
    if (it == record.end())
        return std::nullopt;
    if (it->is_object())
        return *it;
    if (it->is_string()) {
        auto parsed = base::tryParseBoundedJson(it->get_ref<const std::string &>());
        if (parsed && parsed->is_object())
            return std::move(*parsed);
    }
    return std::nullopt;
}

// A missing or non-text status reads as empty, which is not final and gets the verdict "ok", so
// such a ticket can still be redeemed.
std::string ticketStatus(const base::Json &ticket)
{
    const auto it = ticket.find("status");
    return it != ticket.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool isFinalStatus(const std::string &status)
{
    return status == "used" || status == "void";
}

// Stored statuses and verdicts are separate vocabularies: "void" is answered as "voided" and
// "parked" as "collect".
const char *verdictOfStatus(const std::string &status)
{
    if (status == "used")
        return "used";
    if (status == "void")
        return "voided";
    if (status == "parked")
        return "collect";
    return "ok"; // "valid", and what a device reads as valid
}

bool isTicketDoc(const base::Json &record)
{
    const auto col = record.find("col");
    return col != record.end() && col->is_string() && col->get_ref<const std::string &>() == "tickets";
}

bool isDeletedRecord(const base::Json &record)
{
    const auto it = record.find("deleted");
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

struct StoredTicket
{
    base::Json record;
    base::Json ticket;
};

// Looks the ticket up by its full document key, for example shop "s1" and code "ABC" give
// "s1/tickets/ABC", so a code can match only within the caller's shop. A record whose payload
// can't be read as an object counts as not found, and the scan then answers "unknown".
std::optional<StoredTicket> findTicket(RecordStore &store, const std::string &shop, const std::string &code)
{
    ListQuery q;
    q.collection = &docsCollection();
    q.shop = shop;
    q.perPage = 1;
    q.skipTotal = true;
    // The code passed its check (alphabet characters only); the JSON text quotes it anyway.
    q.filter = Filter::parse("doc_uid = " + base::Json(shop + "/tickets/" + code).dump());
    ListPage page = store.list(q);
    if (page.items.empty())
        return std::nullopt;
    auto ticket = ticketPayload(page.items.front());
    if (!ticket)
        return std::nullopt;
    return StoredTicket{std::move(page.items.front()), std::move(*ticket)};
}

// Absent and null both give an empty text and leave `ok` alone; a value of another type clears it.
// `ok` is never set back to true, so the caller tests it after each read.
std::string textOf(const base::Json &body, const char *key, bool &ok)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return {};
    if (!it->is_string()) {
        ok = false;
        return {};
    }
    return it->get<std::string>();
}

std::optional<qint64> feeOf(const base::Json &body)
{
    const auto it = body.find("fee");
    if (it == body.end() || it->is_null())
        return std::nullopt;
    // Tested before the signed case because is_number_integer is also true for unsigned values,
    // and one above the qint64 maximum would turn negative in the conversion.
    if (it->is_number_unsigned())
        return it->get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                ? throw ApiError::badRequest("fee must be a whole number of 0 or more.")
                : qint64(it->get<quint64>());
    if (it->is_number_integer() && it->get<qint64>() >= 0)
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // Accepts whole numbers sent as floats: 5000.0 gives 5000, 12.5 is refused. The 9e15 bound
        // lies below 2^53, where a double still holds each whole number exactly.
        if (std::isfinite(v) && v >= 0 && v < 9e15 && std::floor(v) == v)
            return qint64(v);
    }
    throw ApiError::badRequest("fee must be a whole number of 0 or more.");
}

base::Json verdictReply(const char *verdict, const std::optional<base::Json> &ticket)
{
    base::Json out{{"verdict", verdict}};
    if (ticket)
        out["ticket"] = *ticket;
    return out;
}

// Falls back to the account's email when the user record is gone or its name is missing, empty or
// not a text.
std::string accountName(RecordStore &store, const AuthUser &user)
{
    if (const auto record = store.findUser(user.uid)) {
        const auto name = record->find("name");
        if (name != record->end() && name->is_string() && !name->get_ref<const std::string &>().empty())
            return name->get<std::string>();
    }
    return user.email;
}

// The record's payload written back in the form it was stored in.
base::Json payloadChange(const base::Json &record, const base::Json &ticket)
{
    // Keeps an object an object and text a text, so that readers of the record find the form they
    // stored.
    const auto it = record.find("payload");
    if (it != record.end() && it->is_object())
        return base::Json{{"payload", ticket}};
    return base::Json{{"payload", ticket.dump()}};
}

} // namespace

base::Json updateKeepingFinalTickets(RecordStore &store, const CollectionSpec &c, const std::string &shop,
                                     const std::string &id, const base::Json &changes,
                                     const std::optional<std::string> &clientIfUpdated,
                                     const std::string &idempotencyKey)
{
    // Compared by address, not by content: a copied spec of the docs collection would bypass the
    // ticket guard.
    if (&c != &docsCollection())
        return store.update(c, shop, id, changes, clientIfUpdated, idempotencyKey);
    for (int attempt = 0; attempt < kTicketWriteAttempts; ++attempt) {
        const auto current = store.get(c, shop, id);
        if (!current)
            throw ApiError::notFound();
        // Judged by the stored `col`, not by the one in `changes`, so a write can't escape the
        // guard by renaming the collection.
        if (!isTicketDoc(*current))
            return store.update(c, shop, id, changes, clientIfUpdated, idempotencyKey);
        const auto ticket = ticketPayload(*current);
        // A finished ticket stays finished, and a deleted one (its tombstone) is never
        // written again: no write turns either back into a valid ticket.
        if ((ticket && isFinalStatus(ticketStatus(*ticket))) || isDeletedRecord(*current))
            return *current;
        // Without a client stamp, the one just read is used, which ties the write to the state
        // judged above.
        const std::string stamp = current->value("updated", std::string());
        if (clientIfUpdated && *clientIfUpdated != stamp)
            throw ApiError(412, "The record was changed since it was read.");
        try {
            return store.update(c, shop, id, changes, stamp, idempotencyKey);
        } catch (const ApiError &e) {
            // A retry helps only when the stamp was our own; a client's stamp would lose again, so
            // its 412 goes back to the client.
            if (e.status() != 412 || clientIfUpdated)
                throw;
        }
    }
    throw ApiError(412, "The record was changed since it was read.");
}

TicketRoutes::TicketRoutes(ServerContext &ctx) : _ctx(ctx) {}

void TicketRoutes::install(HttpServer &http)
{
    http.route(HttpServer::Method::Post, "/api/tickets/scan", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const base::Json body = requestObject(req.body);
        bool ok = true;
        const std::string code = textOf(body, "code", ok);
        if (!ok || !base::isTicketCode(code))
            throw ApiError::badRequest("code must be a ticket code with its check character.");
        const std::string mode = textOf(body, "mode", ok);
        if (!ok || (mode != "check" && mode != "redeem"))
            throw ApiError::badRequest("mode must be \"check\" or \"redeem\".");
        const std::string gate = textOf(body, "gate", ok);
        // Counting UCS-4 units lets 60 Lao letters through, although they take 180 bytes in UTF-8.
        if (!ok || QString::fromStdString(gate).toUcs4().size() > kMaxGateChars)
            throw ApiError::badRequest("gate must be a text of at most 60 characters.");
        const std::optional<qint64> fee = feeOf(body);

        for (int attempt = 0; attempt < kTicketWriteAttempts; ++attempt) {
            const auto found = findTicket(_ctx.store, user.shopId, code);
            if (!found) {
                res.setJson(200, verdictReply("unknown", std::nullopt));
                return;
            }
            const std::string status = ticketStatus(found->ticket);
            // A deleted ticket admits nobody: a used one still reads as used.
            const bool deleted = isDeletedRecord(found->record);
            // A deleted parked ticket reads "voided" rather than "collect"; a deleted used one
            // stays "used".
            const char *verdict = deleted && status != "used" ? "voided" : verdictOfStatus(status);
            if (mode == "check" || deleted || isFinalStatus(status)) {
                res.setJson(200, verdictReply(verdict, found->ticket));
                return;
            }
            // Starts from a full copy because the payload is replaced as a whole; fields not set
            // here would otherwise be lost.
            base::Json next = found->ticket;
            next["status"] = "used";
            next["usedMs"] = _ctx.clock.nowMs();
            next["usedBy"] = gate.empty() ? accountName(_ctx.store, user) : gate;
            // With no fee, or a fee of 0, any fee already in the ticket stays as it was.
            if (fee && *fee > 0)
                next["fee"] = *fee;
            try {
                // Two gates may both read a ticket as valid with the same stamp. The first write
                // changes the stamp, the second gets a 412, reads again, finds "used" and answers
                // that.
                _ctx.store.update(docsCollection(), user.shopId, found->record.value("id", std::string()),
                                  payloadChange(found->record, next), found->record.value("updated", std::string()));
            } catch (const ApiError &e) {
                if (e.status() == 412 || e.status() == 404)
                    continue; // another write of the ticket landed first: judge it again
                throw;
            }
            res.setJson(200, verdictReply("ok", next));
            return;
        }
        throw ApiError(503, "The ticket is being written by too many gates at once; try again.");
    }, kAccountBodyLimit);
}

} // namespace server
