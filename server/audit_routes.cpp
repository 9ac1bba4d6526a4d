/*
 * Takes a batch of audit entries over POST and hands it to the store in one call. The handler
 * identifies the sender, checks the entries one by one while stamping a copy of each, and then
 * compares the batch's shop with the sender's. The store is called last, so one bad entry refuses
 * the whole batch with nothing written.
 */
#include "server/audit_routes.h"

#include "base/clock.h"

#include "server/api_error.h"
#include "server/audit_stamp.h"
#include "server/authenticator.h"
#include "server/collections.h"
#include "server/http_server.h"
#include "server/record_store.h"
#include "server/request_body.h"
#include "server/server_context.h"

namespace server {

namespace {

// The refusal text in the handler spells this number out, so the two must change together.
constexpr size_t kMaxEntries = 100;

} // namespace

AuditRoutes::AuditRoutes(ServerContext &ctx) : _ctx(ctx) {}

void AuditRoutes::install(HttpServer &http)
{
    http.route(HttpServer::Method::Post, "/api/vexlo/audit", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const base::Json body = requestObject(req.body);
        // A missing key becomes null here, which is not an array, so it gets the same refusal as a
        // value of the wrong type or an empty list.
        const base::Json entries = body.value("entries", base::Json());
        if (!entries.is_array() || entries.empty())
            throw ApiError::invalidField("entries", "validation_required", "A list of audit entries is required.");
        if (entries.size() > kMaxEntries)
            throw ApiError::invalidField("entries", "validation_length_too_long", "At most 100 entries per batch.");
        std::vector<std::pair<std::string, base::Json>> records;
        std::string shop;
        for (const base::Json &e : entries) {
            if (!e.is_object() || !e.value("shop", base::Json()).is_string())
                throw ApiError::invalidField("entries", "validation_invalid_value",
                                             "Every entry must be a map naming its shop.");
            const std::string entryShop = e["shop"].get<std::string>();
            if (shop.empty())
                shop = entryShop;
            else if (entryShop != shop)
                throw ApiError::invalidField("entries", "validation_invalid_value", "All entries must be of one shop.");
            const base::Json id = e.value("id", base::Json());
            // The stamp rewrites fields and the parsed entries are const, so it works on a copy.
            base::Json entry = e;
            stampAuditEntry(entry, user, _ctx.clock.nowMs());
            // An entry whose id is absent or not text is passed on with an empty id instead of
            // being refused.
            records.emplace_back(id.is_string() ? id.get<std::string>() : std::string(), std::move(entry));
        }
        if (shop != user.shopId)
            throw ApiError::forbidden("Audit entries of another shop cannot be written.");
        const int stored = _ctx.store.createBatch(auditCollection(), user.shopId, std::move(records));
        res.setJson(200, base::Json{{"stored", stored}});
    }, kAuditBodyLimit);
}

} // namespace server
