#include "server/write_rules.h"

#include "base/json_parse.h"
#include "server/api_error.h"
#include "server/auth_user.h"
#include "server/collections.h"
#include "server/filter.h"
#include "server/record_store.h"

#include <cstring>

namespace server {

namespace {

struct RightDefault
{
    const char *key;
    bool manager;
    bool cashier;
};

// The rows of the till's permission table that writes depend on.
const RightDefault kRights[] = {
        {"sale.void", true, true},     {"sale.edit", true, true},     {"sale.paymethod", true, true},
        {"stock.manage", true, false}, {"settings.shop", true, false}, {"staff.manage", false, false},
};


std::string textAt(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

base::Json valueAt(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() ? base::Json() : *it;
}

bool flagAt(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

// The record as it will be stored: the body's fields laid over the stored ones.
base::Json merged(const std::optional<base::Json> &stored, const base::Json &body)
{
    base::Json out = stored ? *stored : base::Json::object();
    for (auto it = body.begin(); it != body.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

} // namespace

base::Json recordPayloadOf(const base::Json &record)
{
    const auto it = record.find("payload");
    if (it == record.end())
        return base::Json::object();
    if (it->is_object())
        return *it;
    if (it->is_string()) {
        auto v = base::tryParseBoundedJson(it->get_ref<const std::string &>());
        if (v && v->is_object())
            return std::move(*v);
    }
    return base::Json::object();
}

bool WriteRules::roleDefault(const std::string &role, const std::string &key)
{
    if (role == "Admin")
        return true;
    for (const RightDefault &r : kRights)
        if (key == r.key)
            return role == "Manager" ? r.manager : r.cashier;
    return false;
}

bool WriteRules::can(const AuthUser &user, const std::string &key) const
{
    if (user.isAdmin())
        return true;
    // The owner's override for this user, when the shop configuration holds one.
    const CollectionSpec &docs = *findCollection("docs");
    ListQuery q;
    q.collection = &docs;
    q.shop = user.shopId;
    q.perPage = 1;
    q.skipTotal = true;
    q.filter = Filter::parse("doc_uid = " + base::Json(user.shopId + "/config/main").dump());
    const ListPage page = _store.list(q);
    if (!page.items.empty()) {
        const base::Json config = recordPayloadOf(page.items.front());
        const auto perms = config.find("staffPerms");
        if (perms != config.end() && perms->is_object()) {
            const auto mine = perms->find(user.uid);
            if (mine != perms->end() && mine->is_object()) {
                const auto v = mine->find(key);
                if (v != mine->end() && v->is_boolean())
                    return v->get<bool>();
            }
        }
    }
    return roleDefault(user.role, key);
}

void WriteRules::require(const AuthUser &user, const std::string &key) const
{
    if (!can(user, key))
        throw ApiError::forbidden("The account's role does not have the right \"" + key + "\" for this change.");
}

void WriteRules::check(const AuthUser &user, const CollectionSpec &c, Write write,
                       const std::optional<base::Json> &stored, const base::Json &body) const
{
    if (user.isAdmin())
        return;
    const std::string name = c.name;
    if (name == "orders") {
        if (write == Write::Create || !stored)
            return;
        const base::Json before = recordPayloadOf(*stored);
        const std::string status = textAt(before, "status");
        if (status.empty() || status == "pending" || status == "awaiting")
            return; // not a stored sale yet: paying or cancelling it is the till's work
        if (write == Write::Delete) {
            require(user, "sale.void");
            return;
        }
        const base::Json after = merged(stored, body);
        const base::Json next = recordPayloadOf(after);
        if ((flagAt(after, "deleted") && !flagAt(*stored, "deleted"))
            || (textAt(next, "status") == "voided" && status != "voided"))
            require(user, "sale.void");
        if (valueAt(next, "items") != valueAt(before, "items")
            || valueAt(next, "finalAmount") != valueAt(before, "finalAmount"))
            require(user, "sale.edit");
        if (valueAt(next, "paymentMethod") != valueAt(before, "paymentMethod"))
            require(user, "sale.paymethod");
        return;
    }
    if (name == "stock_moves") {
        const base::Json after = merged(stored, body);
        const auto delta = after.find("delta");
        const bool adds = delta != after.end() && delta->is_number() && delta->get<double>() > 0;
        // A void or an edit of a sale puts its stock back.
        const bool saleReturn = adds && write == Write::Create && (can(user, "sale.void") || can(user, "sale.edit"));
        if ((adds || write != Write::Create) && !saleReturn && !can(user, "stock.manage"))
            throw ApiError::forbidden("The account's role does not have the right \"stock.manage\" for this change.");
        // A variant's change names the variant by its label; a client that reads the
        // movement adds it to that variant, never to the product's own stock.
        const auto variant = after.find("variant");
        if (variant != after.end() && !variant->is_null()
            && (!variant->is_string() || variant->get_ref<const std::string &>().size() > 200))
            throw ApiError::badRequest("A stock movement's variant is the text label of one variant.");
        return;
    }
    if (name == "docs") {
        const base::Json after = merged(stored, body);
        const std::string col = textAt(after, "col");
        if (col == "config") {
            require(user, "settings.shop");
            const base::Json before = stored ? recordPayloadOf(*stored) : base::Json::object();
            const base::Json next = write == Write::Delete ? base::Json::object() : recordPayloadOf(after);
            if (valueAt(next, "staffPerms") != valueAt(before, "staffPerms"))
                require(user, "staff.manage");
        }
    }
}

} // namespace server
