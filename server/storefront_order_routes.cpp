/*
 * Serves a shop's online orders: reading one, applying an action to one or to many, and taking an
 * order that a signed-in user enters for a customer. An order is the payload of a `docs` record:
 * find fetches the record, orderOf unpacks it, apply changes that copy and store writes it back,
 * under _lock, so a refusal thrown on the way leaves the record as it was. For an assisted order
 * assistShopOf gathers catalogue and usable coupons from the shop's docs; the GET shows them, and
 * the POST prices by them and counts a limited coupon once more in the transaction that creates
 * the record.
 */
#include "server/storefront_order_routes.h"

#include "base/clock.h"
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
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace server {

namespace {

constexpr size_t kOrderBodyLimit = 64 * 1024;
// Has to stay above kAssistMaxSlip: 1048576 bytes less a full slip of 921600 leave 126976 for the
// lines, the customer and the rest of the body.
constexpr size_t kAssistBodyLimit = 1024 * 1024;
// The refusal text of the bulk route writes this number out, so the two change together.
constexpr size_t kBulkMaxIds = 500;

// Bounds of an assisted order: a price past kAssistMaxPrice, an order past kAssistMaxTotal
// or a shipping fee outside [0, kAssistMaxShipFee] is refused, never wrapped or clamped.
constexpr size_t kAssistMaxLines = 200;
// Per line. With 200 lines, one product can reach 199800 in all, so the running quantities stay
// far from overflow.
constexpr qint64 kAssistMaxQty = 999;
constexpr double kAssistMaxPrice = 1e12;
// A single line at both limits, 1e12 × 999 = 9.99e14, still fits. The bound is below 2^53, so
// whole amounts up to it are exact in a double and convert to qint64.
constexpr double kAssistMaxTotal = 1e15;
constexpr qint64 kAssistMaxShipFee = 100000000;
// Field caps, in bytes of UTF-8: the slip is a picture as a data URL.
constexpr size_t kAssistMaxSlip = 900 * 1024;
constexpr size_t kTrackingLimit = 60 * 4; // 60 characters
// A flash sale runs at most 31 days.
constexpr qint64 kFlashMaxMs = 2678400000LL;

// One permitted step of an order's status. apply() looks the row up by action, checks the order's
// status against `from` and writes `to` into the order and its history.
struct OrderAction
{
    const char *action;
    const char *from; // space-separated statuses it is offered in
    const char *to;   // the new status; empty: the status stays
};

// An order moves new, confirmed, packed, shipped, completed, and packing may be skipped. No row
// starts from rejected, cancelled or returned, so those are final. "edit", "recorded" and
// "reversed" are not in the table; apply() handles them itself.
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

// Null for an action without a row; apply() tests for that before it uses the row.
const OrderAction *orderActionOf(const std::string &action)
{
    for (const OrderAction &a : kOrderActions)
        if (action == a.action)
            return &a;
    return nullptr;
}

// Both sides are padded with spaces so that only whole words match: "packed" is found in "
// confirmed packed ", "pack" is not. An order without a status is offered nothing.
bool offeredIn(const OrderAction &a, const std::string &status)
{
    std::string from = std::string(" ") + a.from + " ";
    return !status.empty() && from.find(" " + status + " ") != std::string::npos;
}

// A missing key and a value that is not text both read as "", so stored documents of any shape can
// be read without a throw.
std::string orderTextOf(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A courier's display name by code; an unknown code keeps the order's name when unchanged.
std::string orderCourierName(const std::string &code)
{
    // assistCourierName holds the same pairs for the assisted order; a courier added to one has to
    // be added to the other, or edits and new orders name it differently.
    static const std::pair<const char *, const char *> names[] = {
        {"anousith", "ອານຸສິດ"}, {"hal", "ຮຸ່ງອາລຸນ"}, {"mixay", "ມີໄຊ"}};
    for (const auto &[c, name] : names)
        if (code == c)
            return name;
    return {};
}

// The cap of one of the customer's texts.
size_t assistTextLimit(const char *key)
{
    // Made a std::string because == between a const char * and a literal would compare addresses.
    const std::string k = key;
    return k == "address" || k == "note" ? kLongTextLimit : kShortTextLimit;
}

// The customer of an order as it is stored: the six texts, each checked and capped.
base::Json assistCustomerOf(const base::Json &in)
{
    base::Json out = base::Json::object();
    for (const char *key : {"name", "phone", "province", "district", "address", "note"})
        out[key] = bodyText(in, key, assistTextLimit(key));
    return out;
}

// A shipping edit: the customer's six texts and the courier's code and branch replaced, one
// line per changed field kept in `edits`.
void applyShippingEdit(base::Json &order, const base::Json &body, const std::string &by, qint64 now)
{
    static const std::pair<const char *, const char *> customerFields[] = {{"name", "ຊື່ຜູ້ຮັບ"}, {"phone", "ເບີໂທ"},
            {"province", "ແຂວງ"}, {"district", "ເມືອງ"}, {"address", "ບ້ານ / ທີ່ຢູ່"}, {"note", "ໝາຍເຫດ"}};
    const base::Json *customerIn = bodyField(body, "customer");
    const base::Json *courierIn = bodyField(body, "courier");
    // Both parts are required because every field below is overwritten with what the body holds;
    // an edit with one part left out cannot mean "keep it".
    if (!customerIn || !customerIn->is_object() || !courierIn || !courierIn->is_object())
        throw ApiError(400, "ຂໍ້ມູນຈັດສົ່ງບໍ່ຄົບ");
    // The edit works on copies that are put back only after every text has passed its check, so a
    // refused field leaves the order's customer and courier untouched.
    base::Json customer = order.contains("customer") && order["customer"].is_object() ? order["customer"] : base::Json::object();
    base::Json courier = order.contains("courier") && order["courier"].is_object() ? order["courier"] : base::Json::object();
    base::Json changes = base::Json::array();
    // Notes a line such as "label: old → new" only when the text differs, but writes the value
    // either way, so a missing field or one of another kind ends up as text.
    auto change = [&](base::Json &into, const char *key, const char *label, const std::string &value) {
        const std::string before = orderTextOf(into, key);
        if (before != value)
            changes.push_back(std::string(label) + ": " + before + " → " + value);
        into[key] = value;
    };
    for (const auto &[key, label] : customerFields)
        change(customer, key, label, bodyText(*customerIn, key, assistTextLimit(key)));
    const std::string code = bodyText(*courierIn, "code");
    // Has to be read before the next line overwrites the code; otherwise old and new would always
    // look equal and the name would never follow a changed code.
    const std::string oldCode = orderTextOf(courier, "code");
    change(courier, "code", "ຂົນສົ່ງ", code);
    // A known code takes the table's name. A changed code outside the table serves as its own
    // name, so the previous courier's name does not stay beside it.
    if (const std::string name = orderCourierName(code); !name.empty())
        courier["name"] = name;
    else if (code != oldCode)
        courier["name"] = code;
    change(courier, "branch", "ສາຂາ", bodyText(*courierIn, "branch"));
    order["customer"] = std::move(customer);
    order["courier"] = std::move(courier);
    // A value of another kind is replaced, as push_back needs an array. The entry is added even
    // when nothing differed, with an empty list of changes.
    if (!order.contains("edits") || !order["edits"].is_array())
        order["edits"] = base::Json::array();
    order["edits"].push_back(base::Json{{"by", by}, {"ms", now}, {"changes", std::move(changes)}});
}

// A missing key or a value that is not a number reads as 0, which the callers take as "not set"
// for prices, limits and times.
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
        // Trimmed through QString so that Unicode white space goes too: " M " with a blank colour
        // gives "M", and "M" with "Red" gives "M · Red".
        const std::string v = QString::fromStdString(orderTextOf(variant, key)).trimmed().toStdString();
        if (v.empty())
            continue;
        if (!out.empty())
            out += " · ";
        out += v;
    }
    return out;
}

// A stored number as a whole count within ±kAssistMaxTotal: stored documents are the
// devices', and a value past any count must not reach a conversion to an integer.
qint64 assistStoredCount(double v)
{
    // clamp() would pass a NaN through, and converting that to an integer is undefined, so it ends
    // here as 0. Fractions are cut towards zero: 2.7 counts as 2.
    if (!std::isfinite(v))
        return 0;
    return qint64(std::clamp(v, -kAssistMaxTotal, kAssistMaxTotal));
}

// The price of a flash sale of the listing that runs at `nowMs` for a product of `normal`
// price: above 0 and below the normal price, in a window of at most 31 days; none otherwise.
std::optional<double> runningFlashPrice(const base::Json &listing, double normal, qint64 nowMs)
{
    const auto flash = listing.find("flash");
    if (flash == listing.end() || !flash->is_object())
        return std::nullopt;
    const double price = assistNumberOf(*flash, "price");
    const double start = assistNumberOf(*flash, "startMs");
    const double end = assistNumberOf(*flash, "endMs");
    // A missing time reads as 0. Without startMs a present-day endMs makes a window far longer
    // than 31 days, so a half-filled sale does not run.
    if (!(price > 0 && price < normal) || !(start < end) || end - start > double(kFlashMaxMs))
        return std::nullopt;
    // The start belongs to the window and the end does not: with start 1000 and end 2000 the sale
    // runs at 1000 and at 1999, but not at 2000.
    if (double(nowMs) < start || double(nowMs) >= end)
        return std::nullopt;
    return price;
}

// The storefront's view of one stored product, as the assisted order lists it. A running
// flash sale's price replaces the product's own, and that of the variants without a price
// of their own.
base::Json assistItemOf(const std::string &id, const base::Json &p, const base::Json &listing, qint64 nowMs)
{
    // Compared as JSON values, so only a literal true counts and a flag of another type does not
    // throw. value() does throw when `p` is not a map; assistShopOf filters those out first.
    const bool tracked = p.value("trackStock", base::Json(false)) == base::Json(true);
    const double stock = assistNumberOf(p, "stock");
    const double normal = assistNumberOf(p, "priceM");
    const double own = runningFlashPrice(listing, normal, nowMs).value_or(normal);
    base::Json item{{"id", id}, {"name", orderTextOf(p, "name")}, {"price", own}};
    base::Json images = base::Json::array();
    // Only a picture given by a web address goes into the catalogue; any other text, such as a
    // data URL, is left out.
    if (const std::string image = orderTextOf(p, "image"); image.rfind("http", 0) == 0)
        images.push_back(image);
    item["images"] = std::move(images);
    base::Json variants = base::Json::array();
    const auto vs = p.find("variants");
    if (vs != p.end() && vs->is_array())
        for (const base::Json &v : *vs) {
            // An order names its variant by position in the list built here, not in the stored
            // array, so leaving an entry out moves those after it up by one.
            if (!v.is_object())
                continue;
            const double left = assistNumberOf(v, "stock");
            const double price = assistNumberOf(v, "price");
            // With a normal price of 100 and a flash price of 80, a variant priced 0 sells at 80
            // and one priced 120 stays at 120.
            variants.push_back(base::Json{{"label", assistVariantLabel(v)}, {"price", price > 0 ? price : own},
                                          {"inStock", left >= 1}, {"left", assistStoredCount(left)}});
        }
    // Once there are variants, they alone decide whether the product is in stock: one with at
    // least 1 left is enough, and the product's own count is not consulted.
    if (!variants.empty()) {
        bool any = false;
        for (const base::Json &v : variants)
            any = any || v["inStock"].get<bool>();
        item["inStock"] = any;
    } else {
        // `left` is written only for a tracked product. Its absence is a signal: the order route
        // reads it as -1, no stock limit.
        item["inStock"] = !tracked || stock >= 1;
        if (tracked)
            item["left"] = assistStoredCount(stock);
    }
    item["variants"] = std::move(variants);
    return item;
}

// A coupon of the storefront settings, with what decides whether it may still be used.
struct AssistCoupon
{
    std::string code; // upper-cased
    bool amount = false;
    // `value` is a sum of money when `amount` is set and a percentage otherwise. maxDiscount caps
    // only a percentage, and 0 means no cap.
    double value = 0, maxDiscount = 0, minSpend = 0;
    qint64 maxUses = 0;   // 0: no limit
    qint64 expiresMs = 0; // 0: never
};

// Changes a to z only. The bytes of other UTF-8 characters all lie above that range and pass
// unchanged, so the text stays valid.
std::string upperAscii(std::string s)
{
    for (char &ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return s;
}

// A coupon is active unless its flag is literally false, so one without the flag counts. Expiry
// and uses are not looked at here; assistShopOf decides those, as it needs the expired codes too.
std::vector<AssistCoupon> activeCoupons(const base::Json &storefront)
{
    std::vector<AssistCoupon> out;
    const auto cs = storefront.find("coupons");
    if (cs == storefront.end() || !cs->is_array())
        return out;
    for (const base::Json &c : *cs) {
        if (!c.is_object() || c.value("active", base::Json(true)) == base::Json(false))
            continue;
        AssistCoupon coupon;
        coupon.code = upperAscii(orderTextOf(c, "code"));
        coupon.amount = orderTextOf(c, "type") == "amount";
        coupon.value = assistNumberOf(c, "value");
        coupon.maxDiscount = assistNumberOf(c, "maxDiscount");
        coupon.minSpend = assistNumberOf(c, "minSpend");
        coupon.maxUses = assistStoredCount(assistNumberOf(c, "maxUses"));
        coupon.expiresMs = assistStoredCount(assistNumberOf(c, "expiresMs"));
        out.push_back(std::move(coupon));
    }
    return out;
}

// The last millisecond still counts: with expiresMs 1000 the coupon works at 1000 and is expired
// at 1001.
bool couponExpired(const AssistCoupon &c, qint64 nowMs)
{
    return c.expiresMs > 0 && nowMs > c.expiresMs;
}

// The uses of a code: the shop's online orders that carry it and were neither rejected nor
// cancelled.
qint64 couponUses(const std::vector<base::Json> &orders, const std::string &code)
{
    // Only the order's side is upper-cased below, so `code` has to arrive in upper case already,
    // as activeCoupons makes it.
    qint64 n = 0;
    for (const base::Json &order : orders) {
        const auto coupon = order.find("coupon");
        if (coupon == order.end() || !coupon->is_object() || upperAscii(orderTextOf(*coupon, "code")) != code)
            continue;
        const std::string status = orderTextOf(order, "status");
        if (status != "rejected" && status != "cancelled")
            ++n;
    }
    return n;
}

// Null for an unknown code, so that callers can fall back to a name from the settings or the
// request.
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

StorefrontOrderRoutes::StorefrontOrderRoutes(ServerContext &ctx)
    : _ctx(ctx), _orderRate(ctx.clock, kAssistOrdersPerWindow, kAssistOrderWindowMs)
{}

void StorefrontOrderRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;
    // The handlers keep a reference to this spec after install() has returned, so it has to be one
    // that lives as long as they do. The same holds for `this`, which they capture as a pointer.
    const CollectionSpec &docs = *findCollection("docs");

    // The shop's docs record of the order; 404 when there is none.
    auto find = [this, &docs](const std::string &shop, const std::string &id) {
        ListQuery q;
        q.collection = &docs;
        q.shop = shop;
        q.perPage = 1;
        q.skipTotal = true;
        // The caller's shop is part of doc_uid, so an order id of another shop finds nothing.
        // dump() writes the value as quoted JSON text, so a quote inside the id reaches the filter
        // escaped.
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
    // Takes the order by value: the id is erased from this copy, and the caller still has it in
    // the order it sends back.
    auto store = [this, &docs](const base::Json &record, const std::string &shop, base::Json order) {
        order.erase("id"); // the document id names it
        _ctx.store.update(docs, shop, record.at("id").get<std::string>(),
                base::Json{{"payload", base::dumpJson(order).toStdString()}});
    };

    // Applies one action to the order, or throws the refusal with its message. Every action
    // but the sale marks names the revision it was decided on (an edit always, 0 for an order
    // without one; the others whenever the order has one), so a decision made on a stale copy
    // is refused (409) instead of applied. A bulk action has no revision per order: it applies
    // only to new orders, which the status check decides.
    enum class Revision { Required, Bulk };
    auto apply = [](base::Json &order, const std::string &action, const base::Json &body, const std::string &by,
                    Revision revision = Revision::Required) {
        const std::string status = orderTextOf(order, "status");
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The sale marks return before the status and revision checks and leave the revision
        // alone, so they succeed in any status and setting one twice changes nothing.
        if (action == "recorded" || action == "reversed") {
            order[action == "recorded" ? "posRecorded" : "posReversed"] = true;
            return;
        }
        const OrderAction *a = orderActionOf(action);
        const bool edit = action == "edit";
        // An edit is allowed until the order is shipped. Past this check `a` is not null for every
        // action but the edit, which the later uses of a->to rely on.
        if (edit ? (status != "new" && status != "confirmed" && status != "packed") : (!a || !offeredIn(*a, status)))
            throw ApiError(409, "ອໍເດີນີ້ເຮັດແບບນີ້ບໍ່ໄດ້ແລ້ວ");
        const base::Json *rev = bodyField(body, "revision");
        const auto stored = order.find("revision");
        // A revision that is missing or not a whole number counts as 0, the state of an order that
        // has never been given one.
        const qint64 current = stored != order.end() && stored->is_number_integer() ? stored->get<qint64>() : 0;
        const bool named = edit || (revision == Revision::Required && current != 0);
        // For an order at revision 3 a body with 3 passes, while 2, "3" or no revision is refused.
        // For an order without one, "confirm" may leave it out but an edit has to send 0.
        if ((named && !rev) || (rev && (!rev->is_number_integer() || rev->get<qint64>() != current)))
            throw ApiError(409, "ອໍເດີຖືກປ່ຽນແລ້ວ — ໂຫຼດໃໝ່ກ່ອນ");
        if (edit) {
            applyShippingEdit(order, body, by, now);
        } else if (action == "trust") {
            // Clears the marks only; status and history stay, but the revision still goes up
            // below, so copies read earlier become stale.
            order["suspect"] = base::Json::array();
        } else {
            order["status"] = a->to;
            if (!order.contains("history") || !order["history"].is_array())
                order["history"] = base::Json::array();
            order["history"].push_back(base::Json{{"ms", now}, {"status", a->to}, {"by", by}});
        }
        // Read after the status has changed in the copy; a text that is refused here throws before
        // store() runs, so neither change is kept.
        if (action == "ship")
            order["tracking"] = bodyText(body, "tracking", kTrackingLimit);
        if (action == "reject" || action == "cancel" || action == "return")
            order["reason"] = bodyText(body, "reason", kLongTextLimit);
        // Each applied action makes earlier copies stale: two decisions based on revision 3 leave
        // the order at 4 after the first, and the second no longer matches.
        order["revision"] = current + 1;
    };

    http.route(M::Get, R"(/api/storefront/orders/([^/]+))", [this, find, orderOf](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const std::string &id = req.pathParams.at(0);
        std::lock_guard guard(_lock);
        base::Json order = orderOf(find(user.shopId, id), id);
        // The reply carries the key in any case, so a reader need not tell a missing slip from an
        // empty one.
        if (!order.contains("slip"))
            order["slip"] = "";
        res.setJson(200, order);
    });
    http.route(M::Post, R"(/api/storefront/orders/([^/]+))",
            [this, find, orderOf, store, apply](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const std::string &id = req.pathParams.at(0);
        const base::Json body = requestObject(req.body);
        // Comes before the look-up, so a user without the right is turned away without learning
        // whether the order exists.
        requireOrderActionRight(_ctx.store, user, orderTextOf(body, "action"));
        // Held from reading the record to writing it. Of two actions sent at once the second then
        // sees the first one's status and revision, instead of overwriting them.
        std::lock_guard guard(_lock);
        const base::Json record = find(user.shopId, id);
        base::Json order = orderOf(record, id);
        apply(order, bodyText(body, "action"), body, user.uid);
        store(record, user.shopId, order);
        res.setJson(200, order);
    }, kOrderBodyLimit);
    http.route(M::Post, "/api/storefront/orders-bulk", [this, find, orderOf, store, apply](const Request &req,
                                                                                     Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const base::Json body = requestObject(req.body);
        requireOrderActionRight(_ctx.store, user, bodyText(body, "action"));
        const base::Json *ids = bodyField(body, "ids");
        if (!ids || !ids->is_array() || ids->size() > kBulkMaxIds)
            throw ApiError(400, "ເລືອກໄດ້ບໍ່ເກີນ 500 ອໍເດີ");
        const std::string action = bodyText(body, "action");
        // These three work on new orders only: the table says so for "reject" and "trust", and the
        // delete branch tests it itself.
        if (action != "reject" && action != "trust" && action != "delete")
            throw ApiError(400, "ບໍ່ສຳເລັດ");
        // The whole list is checked before the first order is touched, so one malformed entry
        // refuses the request with nothing done.
        for (const base::Json &idValue : *ids)
            if (!idValue.is_string() || idValue.get_ref<const std::string &>().size() > kShortTextLimit)
                throw fieldRefused("ids");
        // Stands in for the request body in apply(). It holds no revision, which is why
        // Revision::Bulk is passed along, and gives each order the same reason.
        base::Json one = base::Json{{"reason", bodyText(body, "reason", kLongTextLimit)}};
        std::lock_guard guard(_lock);
        int done = 0;
        base::Json failed = base::Json::array();
        for (const base::Json &idValue : *ids) {
            const std::string id = idValue.get<std::string>();
            // Each order stands alone: an ApiError is noted for its id and the loop goes on, and
            // orders already stored stay so. An id listed twice for "reject" succeeds once and
            // then fails, as its status is no longer new.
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
                    apply(order, action, one, user.uid, Revision::Bulk);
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
        // Deleted records stay in the store with their flag set, so they have to be left out here.
        for (const base::Json &record : _ctx.store.list(q).items)
            if (record.value("deleted", base::Json(false)) != base::Json(true))
                out.emplace_back(orderTextOf(record, "doc_id"), recordPayloadOf(record));
        return out;
    };
    // Gives an empty map when the document is missing or not a map, so callers can use find() and
    // value() on the result and get their defaults.
    auto configOf = [docsOf](const std::string &shop, const std::string &which) {
        for (auto &[id, payload] : docsOf(shop, "config"))
            if (id == which && payload.is_object())
                return payload;
        return base::Json(base::Json::object());
    };
    // What an assisted order is priced and checked by: the catalogue the assisting screen
    // shows, the coupons that may still be used, and whether the shop sells past its stock.
    struct AssistShop
    {
        base::Json catalog;
        std::vector<AssistCoupon> coupons;
        std::set<std::string> knownCodes; // every active code, used up or expired ones too
        bool allowNegativeStock = false;
    };
    auto assistShopOf = [docsOf, configOf](const std::string &shop, qint64 nowMs) {
        // Listings are keyed by the product's document id and collected first, so each product
        // below finds its flash sale with one look-up.
        std::map<std::string, base::Json> listings;
        for (auto &[id, payload] : docsOf(shop, "listings"))
            if (payload.is_object())
                listings[id] = std::move(payload);
        base::Json items = base::Json::array();
        // Only a literal false hides a product and only a literal true marks an ingredient; a
        // product with neither flag is listed.
        for (const auto &[id, p] : docsOf(shop, "products"))
            if (p.is_object() && p.value("isAvailable", base::Json(true)) != base::Json(false)
                    && p.value("isIngredient", base::Json(false)) != base::Json(true)) {
                const auto listing = listings.find(id);
                items.push_back(assistItemOf(id, p, listing == listings.end() ? base::Json::object() : listing->second,
                                             nowMs));
            }
        const base::Json sf = configOf(shop, "storefront");
        base::Json couriers = base::Json::array();
        const auto codes = sf.find("couriers");
        std::vector<std::string> list;
        if (codes != sf.end() && codes->is_array())
            for (const base::Json &c : *codes)
                if (c.is_string())
                    list.push_back(c.get<std::string>());
        // A shop that has chosen no couriers gets these two.
        if (list.empty())
            list = {"anousith", "hal"};
        for (const std::string &code : list) {
            const char *name = assistCourierName(code);
            // "other" is offered only when the settings give it a name; any further code without a
            // known name is dropped.
            const std::string other = code == "other" ? orderTextOf(sf, "otherCourier") : std::string();
            if (name || !other.empty())
                couriers.push_back(base::Json{{"code", code}, {"name", name ? std::string(name) : other}});
        }
        AssistShop out;
        std::vector<base::Json> orders;
        for (const AssistCoupon &c : activeCoupons(sf)) {
            // Recorded before the checks below, so the order route can tell a code that has run
            // out, which it refuses, from one the shop does not have.
            out.knownCodes.insert(c.code);
            if (couponExpired(c, nowMs))
                continue;
            // The orders are fetched only when a coupon has a limit, and are kept for the limited
            // coupons after it.
            if (c.maxUses > 0 && orders.empty())
                for (auto &[id, payload] : docsOf(shop, "online_orders"))
                    orders.push_back(std::move(payload));
            // With maxUses 3 the coupon is still offered after two uses and left out after three.
            // This count only shapes the offer; the one inside the transaction decides.
            if (c.maxUses > 0 && couponUses(orders, c.code) >= c.maxUses)
                continue;
            out.coupons.push_back(c);
        }
        base::Json coupons = base::Json::array();
        for (const AssistCoupon &c : out.coupons)
            coupons.push_back(base::Json{{"code", c.code}, {"type", c.amount ? "amount" : "percent"}, {"value", c.value},
                                         {"maxDiscount", c.maxDiscount}, {"minSpend", c.minSpend}});
        out.catalog = base::Json{{"items", items}, {"couriers", couriers}, {"coupons", coupons},
                                 {"shipping", base::Json{{"mode", orderTextOf(sf, "shippingMode")}, {"fee", assistNumberOf(sf, "flatFee")},
                                                         {"freeOver", assistNumberOf(sf, "freeShipOver")}}}};
        out.allowNegativeStock = configOf(shop, "main").value("allowNegativeStock", base::Json(false)) == base::Json(true);
        return out;
    };
    http.route(M::Get, "/api/storefront/orders-assist", [this, assistShopOf](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        std::lock_guard guard(_lock);
        res.setJson(200, assistShopOf(user.shopId, QDateTime::currentMSecsSinceEpoch()).catalog);
    });
    http.route(M::Post, "/api/storefront/orders-assist",
            [this, assistShopOf, find, orderOf, &docs](const Request &req, Response &res) {
        const AuthUser user = _ctx.auth.require(req.header("authorization"));
        const base::Json body = requestObject(req.body);
        // Every field is read checked: a missing one is its default, one of another kind or
        // past its cap is refused (400) before anything is priced or stored.
        const std::string requestId = bodyText(body, "requestId");
        const base::Json linesIn = bodyArray(body, "items", kAssistMaxLines);
        const std::string couponCode = upperAscii(bodyText(body, "coupon"));
        const qint64 manual = bodyWhole(body, "manualDiscount", 0, qint64(kAssistMaxTotal)).value_or(0);
        const std::string discountNote = bodyText(body, "discountNote", kLongTextLimit);
        const qint64 shipFee = bodyWhole(body, "shipFee", 0, kAssistMaxShipFee).value_or(0);
        const base::Json payIn = bodyObject(body, "payment");
        // Anything but "qr" becomes "cod", so the stored method is one of two values.
        const std::string method = bodyText(payIn, "method") == "qr" ? "qr" : "cod";
        const std::string slipIn = bodyText(payIn, "slip", kAssistMaxSlip);
        const base::Json courierIn = bodyObject(body, "courier");
        const base::Json customer = assistCustomerOf(bodyObject(body, "customer"));
        // Held from the look-up of the id to the stored order, so the same request arriving twice
        // at once runs one after the other and the second finds the order of the first.
        std::lock_guard guard(_lock);
        // The order id follows the request id, so a request sent again after a lost reply
        // answers with the order it made instead of making a second one.
        const std::string id = "sf-"
                + (requestId.empty()
                                  ? QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString()
                                  : QCryptographicHash::hash(QByteArray::fromStdString(user.shopId + "|" + requestId),
                                            QCryptographicHash::Sha1)
                                            .toHex()
                                            .left(12)
                                            .toStdString());
        const std::string url = publicAddress(req) + "/o/" + id;
        // For a new id the 404 thrown by find is the normal way through. A repeat returns here,
        // before pricing, stock and the rate limit, with the order as it is stored now; the lines
        // it sent are not compared.
        try {
            const base::Json existing = orderOf(find(user.shopId, id), id);
            res.setJson(200, base::Json{{"order", existing}, {"url", url}});
            return;
        } catch (const ApiError &) {
            // a new request
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Has to stay alive to the end of the handler: `catalog`, the item pointers and `coupon`
        // all point into it.
        const AssistShop shop = assistShopOf(user.shopId, now);
        const base::Json &catalog = shop.catalog;
        // Document ids are text, so a product id sent as the number 12 is also tried as "12".
        auto itemOf = [&](const base::Json &productId) -> const base::Json * {
            for (const base::Json &i : catalog["items"])
                if (i["id"] == productId || (productId.is_number() && i["id"] == productId.dump()))
                    return &i;
            return nullptr;
        };
        if (linesIn.empty())
            throw ApiError(400, "ບໍ່ມີສິນຄ້າ");
        base::Json items = base::Json::array();
        double subtotal = 0;
        std::map<std::pair<std::string, qint64>, qint64> wanted; // (product, variant) -> quantity
        for (const base::Json &line : linesIn) {
            const base::Json *productId = bodyField(line, "productId");
            const base::Json *item = line.is_object() && productId ? itemOf(*productId) : nullptr;
            if (!item)
                throw ApiError(400, "ບໍ່ພົບສິນຄ້າ");
            const std::optional<qint64> qty = bodyWhole(line, "qty");
            if (!qty || *qty < 1 || *qty > kAssistMaxQty)
                throw ApiError(400, "ຈຳນວນບໍ່ຖືກຕ້ອງ");
            base::Json out{{"productId", (*item)["id"]}, {"name", (*item)["name"]}, {"qty", *qty}};
            // Name and price come from the catalogue. A line supplies only the product, the
            // quantity and the variant, so a price sent along has no effect.
            double price = (*item)["price"].get<double>();
            qint64 variantIndex = -1;
            // -1 stands for "not counted" and switches the stock check off; a chosen variant
            // replaces it with its own count.
            qint64 left = (*item).contains("left") ? (*item)["left"].get<qint64>() : -1;
            if (bodyField(line, "variant")) {
                const base::Json &variants = (*item)["variants"];
                const std::optional<qint64> v = bodyWhole(line, "variant");
                // Checked before indexing, as an index outside the array is undefined for JSON
                // arrays. With three variants 0, 1 and 2 are accepted.
                if (!v || *v < 0 || *v >= qint64(variants.size()))
                    throw ApiError(400, "ບໍ່ພົບແບບສິນຄ້າ");
                const base::Json &variant = variants[std::size_t(*v)];
                price = variant["price"].get<double>();
                variantIndex = *v;
                left = variant["left"].get<qint64>();
                out["variant"] = base::Json{{"label", variant["label"]}};
            }
            // The price comes from a stored document, which can hold any number, so it is checked
            // before it enters the sums; 0 is accepted.
            if (!std::isfinite(price) || price < 0 || price > kAssistMaxPrice)
                throw ApiError(400, "ລາຄາສິນຄ້າບໍ່ຖືກຕ້ອງ: " + (*item)["name"].get<std::string>());
            // Stock is checked on what the order takes of each product or variant in all.
            qint64 &taken = wanted[{(*item)["id"].get<std::string>(), variantIndex}];
            // `taken` refers to the map's entry, so lines for the same product add up: with 5
            // left, two lines of 3 give 3 and then 6, and the second is refused. Lines without a
            // variant share index -1.
            taken += *qty;
            // A shop may sell past its stock, so a stored count can be negative; the message then
            // shows 0.
            if (left >= 0 && taken > left && !shop.allowNegativeStock)
                throw ApiError(400, "ສິນຄ້າບໍ່ພໍ: " + (*item)["name"].get<std::string>() + " ເຫຼືອ "
                                            + std::to_string(std::max<qint64>(0, left)));
            out["price"] = price;
            out["lineTotal"] = price * double(*qty);
            subtotal += price * double(*qty);
            // Tested after every line, so the subtotal is within the bound when it is converted to
            // qint64 below.
            if (subtotal > kAssistMaxTotal)
                throw ApiError(400, "ຍອດອໍເດີເກີນກຳນົດ");
            items.push_back(std::move(out));
        }
        // Priced by the same rules the assisting screen shows; a code that has run out or
        // expired since the screen read it is refused rather than dropped, so the total the
        // customer was told is never silently another.
        qint64 couponOff = 0;
        base::Json order = base::Json::object();
        const AssistCoupon *coupon = nullptr;
        if (!couponCode.empty()) {
            // Three outcomes: a usable code sets `coupon`, a known but unusable one is refused,
            // and one the shop does not have leaves `coupon` null, so the order goes on without a
            // discount.
            const auto usable = std::find_if(shop.coupons.begin(), shop.coupons.end(),
                                             [&](const AssistCoupon &k) { return k.code == couponCode; });
            if (usable != shop.coupons.end())
                coupon = &*usable;
            else if (shop.knownCodes.count(couponCode))
                throw ApiError(409, "ໂຄ້ດນີ້ໝົດອາຍຸ ຫຼື ໃຊ້ຄົບແລ້ວ");
        }
        // Below minSpend the order is taken without a discount and without a "coupon" entry, so it
        // does not count as a use of the code.
        if (coupon && subtotal >= coupon->minSpend) {
            if (coupon->amount) {
                couponOff = qint64(std::clamp(coupon->value, 0.0, kAssistMaxTotal));
            } else {
                // A 10 percent coupon on 250000 gives 25000; with maxDiscount 20000 it is cut to
                // 20000. Fractions are dropped, so the discount is a whole amount.
                couponOff = qint64(subtotal * std::clamp(coupon->value, 0.0, 100.0) / 100.0);
                const qint64 cap = qint64(std::clamp(coupon->maxDiscount, 0.0, kAssistMaxTotal));
                if (cap > 0 && couponOff > cap)
                    couponOff = cap;
            }
            // An amount coupon may exceed the goods: 50000 off an order of 30000 takes off 30000,
            // which keeps the total from going below the shipping fee.
            couponOff = std::clamp<qint64>(couponOff, 0, qint64(subtotal));
            order["coupon"] = base::Json{{"code", coupon->code}, {"discount", couponOff}};
        }
        // The two discounts share the subtotal: with 100000 of goods and 10000 off by coupon, up
        // to 90000 may be given by hand.
        if (manual > qint64(subtotal) - couponOff)
            throw ApiError(400, "ສ່ວນຫຼຸດເກີນລາຄາສິນຄ້າ");
        // A slip sent with "cod" is not stored. A "qr" order without one is marked unpaid below.
        const bool slip = method == "qr" && !slipIn.empty();
        base::Json courier = base::Json::object();
        courier["code"] = bodyText(courierIn, "code");
        courier["branch"] = bodyText(courierIn, "branch");
        // The name from the request stays only for a code outside the table; a known code
        // overwrites it on the next lines.
        if (const std::string name = bodyText(courierIn, "name"); !name.empty())
            courier["name"] = name;
        if (const char *name = assistCourierName(courier["code"].get<std::string>()))
            courier["name"] = name;
        order["status"] = "new";
        // Starts at 1, not 0, so apply() asks for a revision on the order's single actions from
        // the start.
        order["revision"] = 1;
        order["createdMs"] = now;
        order["customer"] = customer;
        order["courier"] = courier;
        order["items"] = items;
        order["payment"] = base::Json{{"method", method}};
        if (method == "qr" && !slip)
            order["payment"]["unpaid"] = true;
        order["hasSlip"] = slip;
        if (slip)
            order["slip"] = slipIn;
        // The fee is the one in the request, within its bounds; the fee in the shop's settings is
        // only shown in the catalogue. Without a fee the mode is "destination".
        order["shipping"] = base::Json{{"mode", shipFee > 0 ? "flat" : "destination"}, {"fee", shipFee}};
        if (manual > 0)
            order["manualDiscount"] = base::Json{{"amount", manual}, {"note", discountNote}, {"by", user.email}};
        order["discount"] = couponOff + manual;
        // For example 250000 of goods, 20000 off by coupon, 5000 by hand and a fee of 15000 give
        // 240000. Only the goods are discounted, not the fee.
        order["total"] = subtotal - double(couponOff + manual) + double(shipFee);
        order["assisted"] = true;
        order["assistedBy"] = user.email;
        order["requestId"] = requestId;
        // Comes after the checks above, so refused orders and repeated requests do not use up the
        // shop's allowance. An order refused inside the transaction below has already taken its
        // place.
        _orderRate.take(user.shopId);
        // A limited code's uses are counted in the transaction that stores the order, so of
        // orders sent at once with the last use of a code exactly one gets it.
        const std::string code = coupon ? coupon->code : std::string();
        const qint64 maxUses = coupon ? coupon->maxUses : 0;
        _ctx.store.transact(user.shopId, {}, [&](RecordStore::Batch &batch) {
            // `order` has a "coupon" entry only if the discount was given, so a code that missed
            // its minimum is not counted. The refusal is thrown before create, so no record is
            // made.
            if (maxUses > 0 && order.contains("coupon")) {
                std::vector<base::Json> orders;
                // Leaves out deleted orders as docsOf does, so this count and the one behind the
                // offered coupons follow the same rule.
                for (const base::Json &record :
                     batch.matching(docs, Filter::parse("col = \"online_orders\" && deleted != true")))
                    orders.push_back(recordPayloadOf(record));
                if (couponUses(orders, code) >= maxUses)
                    throw ApiError(409, "ໂຄ້ດນີ້ໝົດອາຍຸ ຫຼື ໃຊ້ຄົບແລ້ວ");
            }
            // doc_uid has to be built exactly as find builds it; otherwise the order could not be
            // opened again and a repeated request would not recognise it.
            batch.create(docs, base::Json{{"doc_uid", user.shopId + "/online_orders/" + id}, {"shop", user.shopId},
                                          {"col", "online_orders"}, {"doc_id", id},
                                          {"payload", base::dumpJson(order).toStdString()}});
            return base::Json::object();
        });
        // Set only after the payload was written, so the stored order goes without its id, as
        // store leaves it too.
        order["id"] = id;
        res.setJson(200, base::Json{{"order", order}, {"url", url}});
    }, kAssistBodyLimit);
}

} // namespace server
