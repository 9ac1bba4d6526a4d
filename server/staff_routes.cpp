/*
 * Answers the staff list by walking the users collection page by page and copying a fixed set of
 * fields from each account. The shop is taken from the authenticated user, not from the request's
 * parameters.
 */
#include "server/staff_routes.h"

#include "server/authenticator.h"
#include "server/collections.h"
#include "server/http_server.h"
#include "server/record_store.h"
#include "server/server_context.h"

namespace server {

namespace {

constexpr int kStaffPage = 500;

// Copies by a list of names, so a field added to accounts stays out until named here; a missing or
// non-text value becomes "".
base::Json staffRow(const base::Json &account)
{
    base::Json row = base::Json::object();
    for (const char *key : {"id", "email", "name", "phone", "role"}) {
        const auto it = account.find(key);
        row[key] = it != account.end() && it->is_string() ? *it : base::Json("");
    }
    return row;
}

} // namespace

StaffRoutes::StaffRoutes(ServerContext &ctx) : _ctx(ctx) {}

void StaffRoutes::install(HttpServer &http)
{
    http.route(HttpServer::Method::Get, "/api/vexlo/staff", [this](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        base::Json items = base::Json::array();
        ListQuery q;
        q.collection = &usersCollection();
        q.shop = user.shopId;
        q.perPage = kStaffPage;
        q.skipTotal = true;
        q.sort = SortOrder::parse("created,id");
        for (q.page = 1;; ++q.page) {
            const ListPage page = _ctx.store.list(q);
            for (const base::Json &account : page.items)
                items.push_back(staffRow(account));
            // A short page is the last one: pages of 500, 500 and 200 rows end on the third.
            if (page.items.size() < size_t(kStaffPage))
                break;
        }
        res.setJson(200, base::Json{{"items", items}});
    });
}

} // namespace server
