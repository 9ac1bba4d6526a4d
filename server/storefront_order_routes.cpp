#include "server/storefront_order_routes.h"

#include "base/json.h"
#include "server/access_rules.h"
#include "server/api_error.h"
#include "server/authenticator.h"
#include "server/collections.h"
#include "server/http_server.h"
#include "server/record_store.h"
#include "server/request_body.h"
#include "server/server_context.h"
#include "server/write_rules.h"
#include "server/public_address.h"

#include <QCryptographicHash>
#include <QUuid>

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

double assistNumberOf(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_number() ? it->get<double>() : 0;
}

// A stored product's variant label: size and colour, trimmed, the non-blank ones joined.
std::string assistVariantLabel(const base::Json &variant)
{
    std::string out;
    for (const char *key : {"size", "color"}) {
        const std::string v = QString::fromStdString(orderTextOf(variant, key)).trimmed().toStdString();
        if (v.empty())
            continue;
        if (!out.empty())
            out += " · ";
        out += v;
    }
    return out;
}

// The storefront's view of one stored product, as the assisted order lists it.
base::Json assistItemOf(const std::string &id, const base::Json &p)
{
    const bool tracked = p.value("trackStock", base::Json(false)) == base::Json(true);
    const double stock = assistNumberOf(p, "stock");
    base::Json item{{"id", id}, {"name", orderTextOf(p, "name")}, {"price", assistNumberOf(p, "priceM")}};
    base::Json images = base::Json::array();
    if (const std::string image = orderTextOf(p, "image"); image.rfind("http", 0) == 0)
        images.push_back(image);
    item["images"] = std::move(images);
    base::Json variants = base::Json::array();
    const auto vs = p.find("variants");
    if (vs != p.end() && vs->is_array())
        for (const base::Json &v : *vs) {
            if (!v.is_object())
                continue;
            const double left = assistNumberOf(v, "stock");
            const double price = assistNumberOf(v, "price");
            variants.push_back(base::Json{{"label", assistVariantLabel(v)}, {"price", price > 0 ? price : assistNumberOf(p, "priceM")},
                                          {"inStock", left >= 1}, {"left", qint64(left)}});
        }
    if (!variants.empty()) {
        bool any = false;
        for (const base::Json &v : variants)
            any = any || v["inStock"].get<bool>();
        item["inStock"] = any;
    } else {
        item["inStock"] = !tracked || stock >= 1;
        if (tracked)
            item["left"] = qint64(stock);
    }
    item["variants"] = std::move(variants);
    return item;
}

// An integer field of a request; 0 when it is missing or of another kind.
qint64 assistWholeField(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

const char *assistCourierName(const std::string &code)
{
    if (code == "anousith")
        return "ອານຸສິດ";
    if (code == "hal")
        return "ຮຸ່ງອາລຸນ";
    if (code == "mixay")
        return "ມີໄຊ";
    return nullptr;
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
        requireOrderActionRight(_ctx.store, user, orderTextOf(body, "action"));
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
        requireOrderActionRight(_ctx.store, user, orderTextOf(body, "action"));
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

    // The shop's docs of one collection, by document id.
    auto docsOf = [this, &docs](const std::string &shop, const std::string &col) {
        ListQuery q;
        q.collection = &docs;
        q.shop = shop;
        q.perPage = 1000;
        q.skipTotal = true;
        q.filter = Filter::parse("col = " + base::Json(col).dump());
        std::vector<std::pair<std::string, base::Json>> out;
        for (const base::Json &record : _ctx.store.list(q).items)
            if (record.value("deleted", base::Json(false)) != base::Json(true))
                out.emplace_back(orderTextOf(record, "doc_id"), recordPayloadOf(record));
        return out;
    };
    auto storefrontOf = [docsOf](const std::string &shop) {
        for (auto &[id, payload] : docsOf(shop, "config"))
            if (id == "storefront" && payload.is_object())
                return payload;
        return base::Json(base::Json::object());
    };
    auto assistCatalog = [docsOf, storefrontOf](const std::string &shop) {
        base::Json items = base::Json::array();
        for (const auto &[id, p] : docsOf(shop, "products"))
            if (p.is_object() && p.value("isAvailable", base::Json(true)) != base::Json(false)
                    && p.value("isIngredient", base::Json(false)) != base::Json(true))
                items.push_back(assistItemOf(id, p));
        const base::Json sf = storefrontOf(shop);
        base::Json couriers = base::Json::array();
        const auto codes = sf.find("couriers");
        std::vector<std::string> list;
        if (codes != sf.end() && codes->is_array())
            for (const base::Json &c : *codes)
                if (c.is_string())
                    list.push_back(c.get<std::string>());
        if (list.empty())
            list = {"anousith", "hal"};
        for (const std::string &code : list) {
            const char *name = assistCourierName(code);
            const std::string other = code == "other" ? orderTextOf(sf, "otherCourier") : std::string();
            if (name || !other.empty())
                couriers.push_back(base::Json{{"code", code}, {"name", name ? std::string(name) : other}});
        }
        base::Json coupons = base::Json::array();
        if (const auto cs = sf.find("coupons"); cs != sf.end() && cs->is_array())
            for (const base::Json &c : *cs)
                if (c.is_object() && c.value("active", base::Json(true)) != base::Json(false))
                    coupons.push_back(base::Json{{"code", orderTextOf(c, "code")}, {"type", orderTextOf(c, "type")},
                                                 {"value", assistNumberOf(c, "value")}, {"maxDiscount", assistNumberOf(c, "maxDiscount")},
                                                 {"minSpend", assistNumberOf(c, "minSpend")}});
        return base::Json{{"items", items}, {"couriers", couriers}, {"coupons", coupons},
                          {"shipping", base::Json{{"mode", orderTextOf(sf, "shippingMode")}, {"fee", assistNumberOf(sf, "flatFee")},
                                                  {"freeOver", assistNumberOf(sf, "freeShipOver")}}}};
    };
    http.route(M::Get, "/api/storefront/orders-assist", [this, assistCatalog](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        std::lock_guard guard(_lock);
        res.setJson(200, assistCatalog(user.shopId));
    });
    http.route(M::Post, "/api/storefront/orders-assist",
            [this, assistCatalog, find, orderOf, &docs](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const base::Json body = requestObject(req.body);
        std::lock_guard guard(_lock);
        // The order id follows the request id, so a request sent again after a lost reply
        // answers with the order it made instead of making a second one.
        const std::string requestId = orderTextOf(body, "requestId");
        const std::string id = "sf-"
                + (requestId.empty()
                                  ? QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString()
                                  : QCryptographicHash::hash(QByteArray::fromStdString(user.shopId + "|" + requestId),
                                            QCryptographicHash::Sha1)
                                            .toHex()
                                            .left(12)
                                            .toStdString());
        const std::string url = publicAddress(req) + "/o/" + id;
        try {
            const base::Json existing = orderOf(find(user.shopId, id), id);
            res.setJson(200, base::Json{{"order", existing}, {"url", url}});
            return;
        } catch (const ApiError &) {
            // a new request
        }
        const base::Json catalog = assistCatalog(user.shopId);
        auto itemOf = [&](const base::Json &productId) -> const base::Json * {
            for (const base::Json &i : catalog["items"])
                if (i["id"] == productId || (productId.is_number() && i["id"] == productId.dump()))
                    return &i;
            return nullptr;
        };
        const auto linesIt = body.find("items");
        if (linesIt == body.end() || !linesIt->is_array() || linesIt->empty())
            throw ApiError(400, "ບໍ່ມີສິນຄ້າ");
        base::Json items = base::Json::array();
        double subtotal = 0;
        for (const base::Json &line : *linesIt) {
            const base::Json *item = line.is_object() ? itemOf(line.value("productId", base::Json())) : nullptr;
            if (!item)
                throw ApiError(400, "ບໍ່ພົບສິນຄ້າ");
            const qint64 qty = assistWholeField(line, "qty");
            if (qty < 1 || qty > 999)
                throw ApiError(400, "ຈຳນວນບໍ່ຖືກຕ້ອງ");
            base::Json out{{"productId", (*item)["id"]}, {"name", (*item)["name"]}, {"qty", qty}};
            double price = (*item)["price"].get<double>();
            if (const auto v = line.find("variant"); v != line.end()) {
                const base::Json &variants = (*item)["variants"];
                if (!v->is_number_integer() || v->get<qint64>() < 0 || v->get<qint64>() >= qint64(variants.size()))
                    throw ApiError(400, "ບໍ່ພົບແບບສິນຄ້າ");
                const base::Json &variant = variants[v->get<std::size_t>()];
                price = variant["price"].get<double>();
                out["variant"] = base::Json{{"label", variant["label"]}};
            }
            out["price"] = price;
            out["lineTotal"] = price * double(qty);
            subtotal += price * double(qty);
            items.push_back(std::move(out));
        }
        // Priced by the same rules the assisting screen shows.
        qint64 couponOff = 0;
        base::Json order = base::Json::object();
        if (const std::string code = orderTextOf(body, "coupon"); !code.empty())
            for (const base::Json &c : catalog["coupons"])
                if (c["code"] == code && subtotal >= c["minSpend"].get<double>()) {
                    const qint64 value = qint64(c["value"].get<double>());
                    if (c["type"] == "amount") {
                        couponOff = value;
                    } else {
                        couponOff = qint64(subtotal * double(value) / 100.0);
                        const qint64 cap = qint64(c["maxDiscount"].get<double>());
                        if (cap > 0 && couponOff > cap)
                            couponOff = cap;
                    }
                    couponOff = std::clamp<qint64>(couponOff, 0, qint64(subtotal));
                    order["coupon"] = base::Json{{"code", code}, {"discount", couponOff}};
                }
        const qint64 manual = assistWholeField(body, "manualDiscount");
        if (manual < 0 || manual > qint64(subtotal) - couponOff)
            throw ApiError(400, "ສ່ວນຫຼຸດເກີນລາຄາສິນຄ້າ");
        const qint64 shipFee = assistWholeField(body, "shipFee");
        const base::Json payIn = body.value("payment", base::Json::object());
        const std::string method = orderTextOf(payIn, "method") == "qr" ? "qr" : "cod";
        const bool slip = method == "qr" && !orderTextOf(payIn, "slip").empty();
        base::Json courier = body.value("courier", base::Json::object()).is_object() ? body["courier"] : base::Json::object();
        if (const char *name = assistCourierName(orderTextOf(courier, "code")))
            courier["name"] = name;
        order["status"] = "new";
        order["revision"] = 1;
        order["createdMs"] = QDateTime::currentMSecsSinceEpoch();
        order["customer"] = body.value("customer", base::Json::object());
        order["courier"] = courier;
        order["items"] = items;
        order["payment"] = base::Json{{"method", method}};
        if (method == "qr" && !slip)
            order["payment"]["unpaid"] = true;
        order["hasSlip"] = slip;
        if (slip)
            order["slip"] = orderTextOf(payIn, "slip");
        order["shipping"] = base::Json{{"mode", shipFee > 0 ? "flat" : "destination"}, {"fee", shipFee}};
        if (manual > 0)
            order["manualDiscount"] = base::Json{{"amount", manual}, {"note", orderTextOf(body, "discountNote")}, {"by", user.email}};
        order["discount"] = couponOff + manual;
        order["total"] = subtotal - double(couponOff + manual) + double(shipFee);
        order["assisted"] = true;
        order["assistedBy"] = user.email;
        order["requestId"] = requestId;
        _ctx.store.create(docs, user.shopId,
                base::Json{{"doc_uid", user.shopId + "/online_orders/" + id}, {"shop", user.shopId}, {"col", "online_orders"},
                           {"doc_id", id}, {"payload", base::dumpJson(order).toStdString()}});
        order["id"] = id;
        res.setJson(200, base::Json{{"order", order}, {"url", url}});
    }, 1024 * 1024);
}

} // namespace server
