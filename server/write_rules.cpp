#include "server/write_rules.h"

#include "base/json_parse.h"
#include "base/ticket_code.h"
#include "server/access_rules.h"
#include "server/api_error.h"
#include "server/auth_user.h"
#include "server/collections.h"
#include "server/filter.h"
#include "server/record_store.h"

#include <cmath>
#include <cstring>

namespace server {

namespace {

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

bool WriteRules::roleDefault(const std::string &role, const std::string &key)
{
    return roleDefaultRight(role, key);
}

bool WriteRules::can(const AuthUser &user, const std::string &key) const
{
    return holdsRight(_store, user, key);
}

void WriteRules::require(const AuthUser &user, const std::string &key) const
{
    requireRight(_store, user, key);
}

namespace {

// Fields a record keeps from its creation: its identity, its shop, its kind and the keys it
// is found by. A change of any of them would let a write be judged by one kind's rules and
// stored as another's.
// (The server's own `id`, `created` and `updated` are never written by a client at all.)
const char *const kFixedFields[] = {"col", "doc_uid", "doc_id", "order_uid", "movementKey", "product", "variant", "sale"};

void checkFixedFields(const CollectionSpec &c, const base::Json &stored, const base::Json &body)
{
    auto fixed = [&](const std::string &key) {
        const auto sent = body.find(key);
        if (sent == body.end())
            return;
        const auto was = stored.find(key);
        if (was == stored.end() || was->is_null())
            return; // a field the record never had is not one it keeps
        if (*sent != *was)
            throw ApiError::forbidden("The field \"" + key + "\" of a stored record cannot be changed.");
    };
    for (const char *key : kFixedFields)
        fixed(key);
    fixed(c.shopField);
}

bool isSaleStatus(const std::string &status)
{
    return !status.empty() && status != "pending" && status != "awaiting";
}

double numberAt(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The movements already stored for one sale's product (and variant): their sum is what the
// sale took out and has not put back yet, as a negative number.
double saleMovementSum(RecordStore &store, const std::string &shop, const std::string &sale,
                       const std::string &product, const std::string &variant)
{
    ListQuery q;
    q.collection = findCollection("stock_moves");
    q.shop = shop;
    q.perPage = 1000;
    q.skipTotal = true;
    q.filter = Filter::parse("sale = " + base::Json(sale).dump() + " && product = " + base::Json(product).dump()
                             + " && variant = " + base::Json(variant).dump());
    double sum = 0;
    for (int page = 1;; ++page) {
        q.page = page;
        const ListPage got = store.list(q);
        for (const base::Json &m : got.items)
            sum += numberAt(m, "delta");
        if (got.items.size() < size_t(q.perPage))
            return sum;
    }
}

std::optional<base::Json> storedSale(RecordStore &store, const std::string &shop, const std::string &orderId)
{
    ListQuery q;
    q.collection = findCollection("orders");
    q.shop = shop;
    q.perPage = 1;
    q.skipTotal = true;
    q.filter = Filter::parse("order_uid = " + base::Json(orderId).dump());
    ListPage page = store.list(q);
    if (page.items.empty())
        return std::nullopt;
    return std::move(page.items.front());
}

} // namespace

void WriteRules::check(const AuthUser &user, const CollectionSpec &c, Write write,
                       const std::optional<base::Json> &stored, const base::Json &body) const
{
    if (write == Write::Update && stored)
        checkFixedFields(c, *stored, body);
    const std::string name = c.name;
    if (name == "docs") {
        checkDoc(user, write, stored, body);
        return;
    }
    if (user.isAdmin())
        return;
    if (name == "orders") {
        if (write == Write::Create || !stored)
            return;
        const base::Json before = recordPayloadOf(*stored);
        const std::string status = textAt(before, "status");
        if (!isSaleStatus(status))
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
        // A stored sale made pending again would be judged as one not yet stored.
        if (!isSaleStatus(textAt(next, "status")))
            require(user, "sale.edit");
        for (const char *key : {"items", "finalAmount", "total", "subtotal", "discount", "cart"})
            if (valueAt(next, key) != valueAt(before, key))
                require(user, "sale.edit");
        if (valueAt(next, "paymentMethod") != valueAt(before, "paymentMethod"))
            require(user, "sale.paymethod");
        return;
    }
    if (name == "stock_moves") {
        if (write != Write::Create) {
            require(user, "stock.manage");
            return;
        }
        const auto delta = body.find("delta");
        const bool adds = delta != body.end() && delta->is_number() && delta->get<double>() > 0;
        if (adds && !can(user, "stock.manage"))
            checkSaleReturn(user, body);
        // A variant's change names the variant by its label; a client that reads the
        // movement adds it to that variant, never to the product's own stock.
        const auto variant = body.find("variant");
        if (variant != body.end() && !variant->is_null()
            && (!variant->is_string() || variant->get_ref<const std::string &>().size() > 200))
            throw ApiError::badRequest("A stock movement's variant is the text label of one variant.");
        return;
    }
}

void WriteRules::checkSaleReturn(const AuthUser &user, const base::Json &body) const
{
    // Without "stock.manage" stock comes back only as the inverse of a sale's own void or
    // edit: the movement names the sale, and the sale's movements of that product never add
    // up to more than it took out.
    const std::string sale = textAt(body, "sale");
    if (sale.empty() || !(can(user, "sale.void") || can(user, "sale.edit")))
        throw ApiError::forbidden("The account's role does not have the right \"stock.manage\" for this change.");
    if (!storedSale(_store, user.shopId, sale))
        throw ApiError::forbidden("A stock return names a sale of the shop.");
    const double sum = saleMovementSum(_store, user.shopId, sale, textAt(body, "product"), textAt(body, "variant"));
    if (sum + numberAt(body, "delta") > 1e-9)
        throw ApiError::forbidden("A stock return cannot put back more than its sale took out.");
}

void WriteRules::checkDoc(const AuthUser &user, Write write, const std::optional<base::Json> &stored,
                          const base::Json &body) const
{
    const base::Json after = write == Write::Delete ? base::Json(stored ? *stored : base::Json::object())
                                                    : merged(stored, body);
    // The col of a stored record is fixed (checkFixedFields): the stored and the new record
    // are of one kind.
    const std::string col = textAt(stored ? *stored : after, "col");
    // The shop's document-number counters and the online orders' recording claims are the
    // server's own: written by their routes alone, never through the record API, or a device
    // could set a counter back or take a claim another device won.
    if (col == "doc_numbers" || col == "online_order_claims")
        throw ApiError::forbidden("Records of this kind are written by the server alone.");
    if (col == "config") {
        const base::Json before = stored ? recordPayloadOf(*stored) : base::Json::object();
        const base::Json next = write == Write::Delete ? base::Json::object() : recordPayloadOf(after);
        checkPinForms(before, next);
        if (user.isAdmin())
            return;
        require(user, "settings.shop");
        if (valueAt(next, "staffPerms") != valueAt(before, "staffPerms")
            || valueAt(next, "staffPositions") != valueAt(before, "staffPositions")
            || valueAt(next, "staffPositionOf") != valueAt(before, "staffPositionOf")
            || valueAt(next, "staffPins") != valueAt(before, "staffPins"))
            require(user, "staff.manage");
        return;
    }
    if (col == "tickets" && write == Write::Create)
        checkTicketIssue(user, after);
    if (col == "online_orders" && stored && !user.isAdmin()) {
        // The record API is no way round the order routes: dropping an online order is
        // "sale.void" here too.
        const std::string next = textAt(recordPayloadOf(after), "status");
        const bool drops = write == Write::Delete || (flagAt(after, "deleted") && !flagAt(*stored, "deleted"))
                || ((next == "rejected" || next == "cancelled" || next == "returned")
                    && next != textAt(recordPayloadOf(*stored), "status"));
        if (drops)
            require(user, "sale.void");
    }
}

void WriteRules::checkPinForms(const base::Json &before, const base::Json &next)
{
    // PIN verifiers are stored in the current form only: an old one-salt hash still held is
    // kept until its PIN is next used, but none is written anew.
    const auto pins = next.find("staffPins");
    if (pins == next.end() || !pins->is_object())
        return;
    const auto old = before.find("staffPins");
    for (auto it = pins->begin(); it != pins->end(); ++it) {
        if (!it->is_object())
            continue;
        const std::string pin = textAt(*it, "pin");
        if (pin.empty() || isCurrentPinVerifier(pin))
            continue;
        if (old != before.end() && old->is_object()) {
            const auto was = old->find(it.key());
            if (was != old->end() && was->is_object() && textAt(*was, "pin") == pin)
                continue;
        }
        throw ApiError::invalidField("payload", "validation_invalid_value",
                                     "A staff PIN is stored as a pbkdf2-sha256 verifier.");
    }
}

void WriteRules::checkTicketIssue(const AuthUser &user, const base::Json &record) const
{
    const base::Json ticket = recordPayloadOf(record);
    const std::string status = textAt(ticket, "status");
    if (status == "used" || status == "void" || can(user, "settings.shop"))
        return; // a finished ticket admits nobody; the right to set up tickets issues any
    auto refuse = [] {
        throw ApiError::forbidden("A ticket is issued by the sale of one of the shop's ticket types.");
    };
    if (!base::isTicketCode(textAt(ticket, "code")) || textAt(ticket, "code") != textAt(record, "doc_id"))
        refuse();
    // Its type, as the shop sells it.
    const CollectionSpec &docs = *findCollection("docs");
    ListQuery q;
    q.collection = &docs;
    q.shop = user.shopId;
    q.perPage = 1;
    q.skipTotal = true;
    q.filter = Filter::parse("doc_uid = " + base::Json(user.shopId + "/config/main").dump());
    const ListPage page = _store.list(q);
    const base::Json config = page.items.empty() ? base::Json::object() : recordPayloadOf(page.items.front());
    const base::Json types = valueAt(config, "ticketTypes");
    const base::Json *type = nullptr;
    if (types.is_array())
        for (const base::Json &t : types)
            if (t.is_object() && !textAt(ticket, "typeId").empty() && textAt(t, "id") == textAt(ticket, "typeId"))
                type = &t;
    if (!type)
        refuse();
    const bool rated = textAt(*type, "kind") == "parking" && valueAt(*type, "rate").is_object();
    const double typePrice = rated ? 0.0 : std::max(0.0, numberAt(*type, "price"));
    const double price = numberAt(ticket, "price");
    if (price != typePrice && std::llround(price) != std::llround(typePrice))
        refuse();
    if (typePrice <= 0)
        return; // a free ticket, or one paid at the gate
    // A paid ticket has its sale stored first: "TKT-" and its batch, listing its code.
    const auto sale = storedSale(_store, user.shopId, "TKT-" + textAt(ticket, "batch"));
    if (!sale || textAt(ticket, "batch").empty())
        refuse();
    const base::Json sold = recordPayloadOf(*sale);
    const base::Json codes = valueAt(sold, "tickets");
    bool listed = false;
    if (codes.is_array())
        for (const base::Json &code : codes)
            listed = listed || (code.is_string() && code.get<std::string>() == textAt(ticket, "code"));
    if (!listed || textAt(sold, "status") == "voided" || flagAt(*sale, "deleted"))
        refuse();
}

} // namespace server
