#include "server/record_routes.h"

#include "base/clock.h"

#include "server/access_rules.h"
#include "server/account_service.h"
#include "server/api_error.h"
#include "server/audit_stamp.h"
#include "server/authenticator.h"
#include "server/collections.h"
#include "server/http_server.h"
#include "server/print_job_sender.h"
#include "server/record_store.h"
#include "server/request_body.h"
#include "server/server_context.h"
#include "server/ticket_routes.h"
#include "server/write_rules.h"

#include <charconv>
#include <functional>
#include <string_view>

namespace server {

namespace {

constexpr int kDefaultPerPage = 30;
constexpr int kMaxPerPage = 1000;

const CollectionSpec &collectionOf(const Request &req)
{
    const CollectionSpec *c = findCollection(req.pathParams.at(0));
    if (!c)
        throw ApiError::notFound("Missing collection context.");
    return *c;
}

int intParam(const Request &req, const char *name, int def)
{
    const std::string text = req.param(name);
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < 1)
        return def;
    return v;
}

bool truthy(const std::string &v)
{
    return v == "1" || v == "true" || v == "True" || v == "TRUE";
}

// The shop a write names must be the writer's own; a write naming none is the writer's.
void claimShop(const CollectionSpec &c, base::Json &body, const AuthUser &user)
{
    auto it = body.find(c.shopField);
    if (it == body.end() || it->is_null()) {
        body[c.shopField] = user.shopId;
        return;
    }
    if (!it->is_string())
        throw ApiError::invalidField(c.shopField, "validation_invalid_value", "Must be text.");
    if (it->get<std::string>() != user.shopId)
        throw ApiError::forbidden("Records of another shop cannot be written.");
}

// If-Match names the `updated` text of the record as the client read it, as an entity tag
// ("W/" and the quotes are optional); none means an unconditional write.
std::optional<std::string> ifUpdatedOf(const Request &req)
{
    std::string v = req.header("if-match");
    if (v.empty() || v == "*")
        return std::nullopt;
    if (v.rfind("W/", 0) == 0)
        v.erase(0, 2);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return v;
}

// The client's key of one write (a job of its outbox): a repeat is answered with the first
// outcome instead of being applied again. None when the header is absent.
std::string idempotencyKeyOf(const Request &req)
{
    std::string key = req.header("idempotency-key");
    if (key.size() > 200)
        throw ApiError::badRequest("The Idempotency-Key header is too long.");
    return key;
}

void checkInventoryVersion(const CollectionSpec &c, const Request &req)
{
    if (std::string(c.name) != "stock_moves")
        return;
    const std::string v = req.header("x-vexlo-inventory-version");
    if (!v.empty() && v != "1")
        throw ApiError::badRequest("Unsupported inventory protocol version.");
}

bool isTicketRecord(const CollectionSpec &c, const base::Json &record)
{
    const auto col = record.find("col");
    return std::string(c.name) == "docs" && col != record.end() && col->is_string()
            && col->get_ref<const std::string &>() == "tickets";
}

// A config write sends the entries as its device holds them: without verifiers (a staff
// account is shown none) or with the mark of those kept in a device's credential store. Each
// keeps the verifier stored. `stored` is the stored record, none for a new one.
void keepStaffPinVerifiers(const CollectionSpec &c, base::Json &body, const base::Json *stored)
{
    const base::Json &named = stored ? *stored : body;
    const auto col = named.find("col");
    if (std::string(c.name) != "docs" || col == named.end() || *col != "config")
        return;
    const auto sent = body.find("payload");
    if (sent == body.end())
        return;
    base::Json payload = recordPayloadOf(body);
    if (keepPinVerifiers(payload, stored ? recordPayloadOf(*stored) : base::Json::object()))
        *sent = sent->is_object() ? payload : base::Json(payload.dump());
}

} // namespace

RecordRoutes::RecordRoutes(ServerContext &ctx) : _ctx(ctx) {}

std::mutex &RecordRoutes::saleLock(const std::string &shop, const std::string &sale)
{
    return _saleLocks[std::hash<std::string>{}(shop + '\n' + sale) % _saleLocks.size()];
}

void RecordRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;
    const std::string list = R"(/api/collections/([^/]+)/records)";
    const std::string one = R"(/api/collections/([^/]+)/records/([^/]+))";

    http.route(M::Get, list, [this](const Request &req, Response &res) {
        const CollectionSpec &c = collectionOf(req);
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        ListQuery q;
        q.collection = &c;
        q.shop = user.shopId;
        q.page = intParam(req, "page", 1);
        q.perPage = std::min(intParam(req, "perPage", kDefaultPerPage), kMaxPerPage);
        q.skipTotal = truthy(req.param("skipTotal"));
        try {
            q.filter = Filter::parse(req.param("filter"));
            q.sort = SortOrder::parse(req.param("sort"));
        } catch (const FilterError &e) {
            throw ApiError(400, "Something went wrong while processing your request. Invalid filter parameters.",
                           base::Json{{"filter", {{"code", "validation_invalid_filter"}, {"message", e.what()}}}});
        }
        ListPage page = _ctx.store.list(q);
        base::Json out = base::Json::object();
        out["page"] = q.page;
        out["perPage"] = q.perPage;
        out["totalItems"] = page.totalItems;
        out["totalPages"] = page.totalItems < 0 ? -1 : (page.totalItems + q.perPage - 1) / q.perPage;
        out["items"] = base::Json::array();
        for (auto &item : page.items)
            out["items"].push_back(shownRecord(c.name, item, user.isAdmin()));
        res.setJson(200, out);
    });

    auto create = [this](const Request &req, Response &res) {
        const CollectionSpec &c = collectionOf(req);
        if (c.auth) {
            const auto creator = _ctx.auth.identify(req.header("authorization"));
            res.setJson(200, _ctx.accounts.create(requestObject(req.body), creator, req.remoteAddress));
            return;
        }
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        checkInventoryVersion(c, req);
        base::Json body = requestObject(req.body);
        claimShop(c, body, user);
        stampPrintJobSender(c, body, user);
        keepStaffPinVerifiers(c, body, nullptr);
        // The rule over a sale's returns reads the sale's stored movements: the check and the
        // write of one sale's movement happen under its lock, one movement at a time.
        std::unique_lock<std::mutex> saleGuard;
        if (std::string_view(c.name) == "stock_moves")
            if (const auto sale = body.find("sale");
                sale != body.end() && sale->is_string() && !sale->get_ref<const std::string &>().empty())
                saleGuard = std::unique_lock(saleLock(user.shopId, sale->get<std::string>()));
        WriteRules(_ctx.store).check(user, c, WriteRules::Write::Create, std::nullopt, body);
        if (&c == &auditCollection())
            stampAuditEntry(body, user, _ctx.clock.nowMs());
        std::string id;
        if (auto it = body.find("id"); it != body.end() && it->is_string())
            id = it->get<std::string>();
        const std::string key = _ctx.fieldContract ? std::string() : idempotencyKeyOf(req);
        res.setJson(200, shownRecord(c.name, _ctx.store.create(c, user.shopId, std::move(body), id, key),
                                     user.isAdmin()));
    };
    // Signing up carries a few fields: its body limit is that of the other account routes.
    // Routes match in the order they are added, so this one comes first.
    http.route(M::Post, "/api/collections/(users)/records", create, kAccountBodyLimit);
    http.route(M::Post, list, create, kRecordBodyLimit);

    http.route(M::Get, one, [this](const Request &req, Response &res) {
        const CollectionSpec &c = collectionOf(req);
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const auto record = _ctx.store.served(c, user.shopId, req.pathParams.at(1));
        if (!record)
            throw ApiError::notFound();
        res.setJson(200, shownRecord(c.name, *record, user.isAdmin()));
    });

    http.route(M::Patch, one, [this](const Request &req, Response &res) {
        const CollectionSpec &c = collectionOf(req);
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        base::Json body = requestObject(req.body);
        if (c.auth) {
            res.setJson(200, _ctx.accounts.update(user, req.pathParams.at(1), body));
            return;
        }
        const auto stored = _ctx.store.get(c, user.shopId, req.pathParams.at(1));
        if (!stored)
            throw ApiError::notFound();
        if (c.appendOnly)
            throw ApiError::forbidden("Records of this collection cannot be changed.");
        keepPrintJobSender(c, body, *stored);
        keepStaffPinVerifiers(c, body, &*stored);
        if (body.contains(c.shopField))
            claimShop(c, body, user);
        WriteRules(_ctx.store).check(user, c, WriteRules::Write::Update, stored, body);
        // The field contract writes unconditionally and applies every repeat.
        const base::Json written = _ctx.fieldContract
                ? updateKeepingFinalTickets(_ctx.store, c, user.shopId, req.pathParams.at(1), body, {}, {})
                : updateKeepingFinalTickets(_ctx.store, c, user.shopId, req.pathParams.at(1), body, ifUpdatedOf(req),
                                            idempotencyKeyOf(req));
        res.setJson(200, shownRecord(c.name, written, user.isAdmin()));
    }, kRecordBodyLimit);

    http.route(M::Delete, one, [this](const Request &req, Response &res) {
        const CollectionSpec &c = collectionOf(req);
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        if (c.auth) {
            _ctx.accounts.remove(user, req.pathParams.at(1));
        } else {
            const auto stored = _ctx.store.get(c, user.shopId, req.pathParams.at(1));
            if (!stored)
                throw ApiError::notFound();
            if (c.appendOnly)
                throw ApiError::forbidden("Records of this collection cannot be deleted.");
            WriteRules(_ctx.store).check(user, c, WriteRules::Write::Delete, stored, base::Json::object());
            // A ticket's record stays as a tombstone: its code is never issued again, and a
            // gate asked about it answers that it is no longer valid.
            if (isTicketRecord(c, *stored))
                _ctx.store.update(c, user.shopId, req.pathParams.at(1), base::Json{{"deleted", true}});
            else
                _ctx.store.remove(c, user.shopId, req.pathParams.at(1));
        }
        res.setEmpty(204);
    });
}

} // namespace server
