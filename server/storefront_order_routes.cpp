#include "server/storefront_order_routes.h"

#include "base/json.h"
#include "server/api_error.h"
#include "server/authenticator.h"
#include "server/collections.h"
#include "server/http_server.h"
#include "server/record_store.h"
#include "server/request_body.h"
#include "server/server_context.h"
#include "server/write_rules.h"

#include <QDateTime>

#include <algorithm>

namespace server {

namespace {

constexpr size_t kOrderBodyLimit = 64 * 1024;
constexpr size_t kBulkMaxIds = 500;

struct OrderAction
{
    const char *action;
    const char *from; // space-separated statuses it is offered in
    const char *to;   // the new status; empty: the status stays
};

constexpr OrderAction kOrderActions[] = {
    {"confirm", "new", "confirmed"},
    {"reject", "new", "rejected"},
    {"trust", "new", ""},
    {"pack", "confirmed", "packed"},
    {"ship", "confirmed packed", "shipped"},
    {"cancel", "confirmed packed", "cancelled"},
    {"complete", "shipped", "completed"},
    {"return", "shipped completed", "returned"},
};

const OrderAction *orderActionOf(const std::string &action)
{
    for (const OrderAction &a : kOrderActions)
        if (action == a.action)
            return &a;
    return nullptr;
}

bool offeredIn(const OrderAction &a, const std::string &status)
{
    std::string from = std::string(" ") + a.from + " ";
    return !status.empty() && from.find(" " + status + " ") != std::string::npos;
}

std::string orderTextOf(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A courier's display name by code; an unknown code keeps the order's name when unchanged.
std::string orderCourierName(const std::string &code)
{
    static const std::pair<const char *, const char *> names[] = {
        {"anousith", "ອານຸສິດ"}, {"hal", "ຮຸ່ງອາລຸນ"}, {"mixay", "ມີໄຊ"}};
    for (const auto &[c, name] : names)
        if (code == c)
            return name;
    return {};
}

// A shipping edit: the customer's six texts and the courier's code and branch replaced, one
// line per changed field kept in `edits`.
void applyShippingEdit(base::Json &order, const base::Json &body, const std::string &by, qint64 now)
{
    static const std::pair<const char *, const char *> customerFields[] = {{"name", "ຊື່ຜູ້ຮັບ"}, {"phone", "ເບີໂທ"},
            {"province", "ແຂວງ"}, {"district", "ເມືອງ"}, {"address", "ບ້ານ / ທີ່ຢູ່"}, {"note", "ໝາຍເຫດ"}};
    const auto customerIt = body.find("customer");
    const auto courierIt = body.find("courier");
    if (customerIt == body.end() || !customerIt->is_object() || courierIt == body.end() || !courierIt->is_object())
        throw ApiError(400, "ຂໍ້ມູນຈັດສົ່ງບໍ່ຄົບ");
    base::Json customer = order.contains("customer") && order["customer"].is_object() ? order["customer"] : base::Json::object();
    base::Json courier = order.contains("courier") && order["courier"].is_object() ? order["courier"] : base::Json::object();
    base::Json changes = base::Json::array();
    auto change = [&](base::Json &into, const char *key, const char *label, const std::string &value) {
        const std::string before = orderTextOf(into, key);
        if (before != value)
            changes.push_back(std::string(label) + ": " + before + " → " + value);
        into[key] = value;
    };
    for (const auto &[key, label] : customerFields)
        change(customer, key, label, orderTextOf(*customerIt, key));
    const std::string code = orderTextOf(*courierIt, "code");
    const std::string oldCode = orderTextOf(courier, "code");
    change(courier, "code", "ຂົນສົ່ງ", code);
    if (const std::string name = orderCourierName(code); !name.empty())
        courier["name"] = name;
    else if (code != oldCode)
        courier["name"] = code;
    change(courier, "branch", "ສາຂາ", orderTextOf(*courierIt, "branch"));
    order["customer"] = std::move(customer);
    order["courier"] = std::move(courier);
    if (!order.contains("edits") || !order["edits"].is_array())
        order["edits"] = base::Json::array();
    order["edits"].push_back(base::Json{{"by", by}, {"ms", now}, {"changes", std::move(changes)}});
}

} // namespace

StorefrontOrderRoutes::StorefrontOrderRoutes(ServerContext &ctx) : _ctx(ctx) {}

void StorefrontOrderRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;
    const CollectionSpec &docs = *findCollection("docs");

    // The shop's docs record of the order; 404 when there is none.
    auto find = [this, &docs](const std::string &shop, const std::string &id) {
        ListQuery q;
        q.collection = &docs;
        q.shop = shop;
        q.perPage = 1;
        q.skipTotal = true;
        q.filter = Filter::parse("doc_uid = " + base::Json(shop + "/online_orders/" + id).dump());
        ListPage page = _ctx.store.list(q);
        if (page.items.empty())
            throw ApiError(404, "ບໍ່ພົບອໍເດີ");
        return std::move(page.items.front());
    };
    auto orderOf = [](const base::Json &record, const std::string &id) {
        base::Json order = recordPayloadOf(record);
        order["id"] = id;
        return order;
    };
    auto store = [this, &docs](const base::Json &record, const std::string &shop, base::Json order) {
        order.erase("id"); // the document id names it
        _ctx.store.update(docs, shop, record.at("id").get<std::string>(),
                base::Json{{"payload", base::dumpJson(order).toStdString()}});
    };

    // Applies one action to the order, or throws the refusal with its message.
    auto apply = [](base::Json &order, const std::string &action, const base::Json &body, const std::string &by) {
        const std::string status = orderTextOf(order, "status");
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (action == "recorded" || action == "reversed") {
            order[action == "recorded" ? "posRecorded" : "posReversed"] = true;
            return;
        }
        const OrderAction *a = orderActionOf(action);
        const bool edit = action == "edit";
        if (edit ? (status != "new" && status != "confirmed" && status != "packed") : (!a || !offeredIn(*a, status)))
            throw ApiError(409, "ອໍເດີນີ້ເຮັດແບບນີ້ບໍ່ໄດ້ແລ້ວ");
        const auto rev = body.find("revision");
        const qint64 current = order.value("revision", base::Json(0)).is_number_integer()
                ? order.value("revision", base::Json(0)).get<qint64>() : 0;
        // An edit always names the revision it was made on (0 for an order without one).
        if ((edit && rev == body.end())
                || (rev != body.end() && (!rev->is_number_integer() || rev->get<qint64>() != current)))
            throw ApiError(409, "ອໍເດີຖືກປ່ຽນແລ້ວ — ໂຫຼດໃໝ່ກ່ອນ");
        if (edit) {
            applyShippingEdit(order, body, by, now);
        } else if (action == "trust") {
            order["suspect"] = base::Json::array();
        } else {
            order["status"] = a->to;
            if (!order.contains("history") || !order["history"].is_array())
                order["history"] = base::Json::array();
            order["history"].push_back(base::Json{{"ms", now}, {"status", a->to}, {"by", by}});
        }
        if (action == "ship")
            order["tracking"] = orderTextOf(body, "tracking");
        if (action == "reject" || action == "cancel" || action == "return")
            order["reason"] = orderTextOf(body, "reason");
        order["revision"] = current + 1;
    };

    http.route(M::Get, R"(/api/storefront/orders/([^/]+))", [this, find, orderOf](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const std::string &id = req.pathParams.at(0);
        std::lock_guard guard(_lock);
        base::Json order = orderOf(find(user.shopId, id), id);
        if (!order.contains("slip"))
            order["slip"] = "";
        res.setJson(200, order);
    });
    http.route(M::Post, R"(/api/storefront/orders/([^/]+))",
            [this, find, orderOf, store, apply](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const std::string &id = req.pathParams.at(0);
        const base::Json body = requestObject(req.body);
        std::lock_guard guard(_lock);
        const base::Json record = find(user.shopId, id);
        base::Json order = orderOf(record, id);
        apply(order, orderTextOf(body, "action"), body, user.uid);
        store(record, user.shopId, order);
        res.setJson(200, order);
    }, kOrderBodyLimit);
    http.route(M::Post, "/api/storefront/orders-bulk", [this, find, orderOf, store, apply](const Request &req,
                                                                                     Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const base::Json body = requestObject(req.body);
        const auto ids = body.find("ids");
        if (ids == body.end() || !ids->is_array() || ids->size() > kBulkMaxIds)
            throw ApiError(400, "ເລືອກໄດ້ບໍ່ເກີນ 500 ອໍເດີ");
        const std::string action = orderTextOf(body, "action");
        if (action != "reject" && action != "trust" && action != "delete")
            throw ApiError(400, "ບໍ່ສຳເລັດ");
        base::Json one = base::Json{{"reason", orderTextOf(body, "reason")}};
        std::lock_guard guard(_lock);
        int done = 0;
        base::Json failed = base::Json::array();
        for (const base::Json &idValue : *ids) {
            const std::string id = idValue.is_string() ? idValue.get<std::string>() : idValue.dump();
            try {
                const base::Json record = find(user.shopId, id);
                base::Json order = orderOf(record, id);
                if (action == "delete") {
                    if (orderTextOf(order, "status") != "new")
                        throw ApiError(409, "ອໍເດີນີ້ເຮັດແບບນີ້ບໍ່ໄດ້ແລ້ວ");
                    // Marked deleted, so the shop's pull removes its copy too.
                    _ctx.store.update(*findCollection("docs"), user.shopId, record.at("id").get<std::string>(),
                            base::Json{{"deleted", true}});
                } else {
                    apply(order, action, one, user.uid);
                    store(record, user.shopId, order);
                }
                ++done;
            } catch (const ApiError &e) {
                failed.push_back(base::Json{{"id", id}, {"message", e.what()}});
            }
        }
        res.setJson(200, base::Json{{"done", done}, {"failed", failed}});
    }, kOrderBodyLimit);
}

} // namespace server
