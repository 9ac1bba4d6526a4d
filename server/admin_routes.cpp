/*
 * Registers the vendor console's HTTP handlers, which check for a vendor account before doing
 * anything else. Shop figures are not stored: they are worked out on each request by grouping the
 * store's accounts by shop id. The same search for test shops serves both the listing and the
 * purge, and the purge goes ahead only if the client confirms the count found at that moment.
 * Opening a shop goes through the ordinary sign-up code with the console's stricter password
 * minimum in front.
 */
#include "server/admin_routes.h"

#include "base/json_parse.h"
#include "server/access_rules.h"
#include "server/account_service.h"
#include "server/api_error.h"
#include "server/authenticator.h"
#include "server/collections.h"
#include "server/filter.h"
#include "server/http_server.h"
#include "server/record_store.h"
#include "server/request_body.h"
#include "server/server_context.h"
#include "server/time_text.h"

#include <QString>

#include <algorithm>
#include <map>

namespace server {

namespace {

// Counted in code points, unlike the byte limits of AccountService::create(). Eight code points
// are at least eight bytes, so a password that passes here also meets the lower limit there.
constexpr size_t kMinShopPassword = 8;
constexpr size_t kTestSample = 10;

// Refuses by throwing, which ends the handler; it has to be the first call in each route.
AuthUser requireVendor(const ServerContext &ctx, const Request &req)
{
    const AuthUser user = ctx.auth.require(req.header("authorization"));
    if (!user.superAdmin)
        throw ApiError::forbidden("Only the vendor's staff may use the console.");
    return user;
}

std::string textAt(const base::Json &j, const char *key)
{
    // Missing keys and values of another type both read as empty text, so callers that must tell
    // them apart check the type themselves.
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One shop as its accounts tell it: the owner (the account whose id is the shop's) and the
// number of the others.
struct ShopAccounts
{
    std::string shop;
    base::Json owner;
    // Includes the owner, which is why `staff` is this size less one.
    std::vector<base::Json> members;
};

// Groups in one pass, keeping shops in order of first appearance. `index` holds positions, not
// pointers, because push_back() may move the elements. Accounts of shops A, B, A give A position 0
// with two members and B position 1 with one.
std::vector<ShopAccounts> shopsOf(const std::vector<base::Json> &accounts)
{
    std::vector<ShopAccounts> shops;
    std::map<std::string, size_t> index;
    for (const base::Json &a : accounts) {
        const std::string shop = textAt(a, "shopId");
        if (shop.empty())
            continue;
        // emplace() leaves an existing entry alone, so the current size is used as the position
        // only when the shop is new.
        auto [it, fresh] = index.emplace(shop, shops.size());
        if (fresh)
            shops.push_back(ShopAccounts{shop, base::Json(), {}});
        shops[it->second].members.push_back(a);
    }
    for (ShopAccounts &s : shops) {
        const auto owner = std::find_if(s.members.begin(), s.members.end(),
                                        [&](const base::Json &a) { return textAt(a, "id") == s.shop; });
        // Runs after the grouping because an owner may be listed after their staff. If no account
        // has the shop's id, the first member stands in; front() is valid because a shop is added
        // only together with a member.
        s.owner = owner != s.members.end() ? *owner : s.members.front();
    }
    return shops;
}

std::string shopNameOf(RecordStore &store, const std::string &shop)
{
    QString name = QString::fromStdString(textAt(shopConfigOf(store, shop), "shopName")).trimmed();
    return name.toStdString();
}

bool holdsVendor(const ShopAccounts &s)
{
    // Looks at the staff as well as the owner, so one marked account is enough to keep a shop out
    // of the purge.
    return std::any_of(s.members.begin(), s.members.end(), [](const base::Json &a) {
        return a.value("superAdmin", false);
    });
}

std::string messageOf(const ApiError &e)
{
    const base::Json &data = e.data();
    // The e-mail comes first, so when both fields are refused only that message is shown.
    if (data.contains("email"))
        return "The e-mail is invalid or already in use.";
    if (data.contains("password"))
        return "The password is not accepted.";
    return e.what();
}

} // namespace

// The handlers that install() registers capture `this`, so this object must live as long as the
// server may call them.
AdminRoutes::AdminRoutes(ServerContext &ctx, std::vector<std::string> testDomains, StorefrontLinks links)
    : _ctx(ctx), _testDomains(std::move(testDomains)), _links(std::move(links))
{}

bool AdminRoutes::inTestDomain(const std::string &email, const std::vector<std::string> &domains)
{
    const size_t at = email.rfind('@');
    if (at == std::string::npos)
        return false;
    std::string domain = email.substr(at + 1);
    // Only the address is lowercased, so entries of `domains` must be lowercase already to match.
    std::transform(domain.begin(), domain.end(), domain.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    while (!domain.empty() && domain.back() == '.')
        domain.pop_back();
    for (const std::string &d : domains) {
        if (domain == d)
            return true;
        // The dot test stops a match inside a label. For "test", "shop.test" ends in it with a dot
        // before, so it matches; "mytest" ends in it after a "y", so it does not. The strict size
        // comparison keeps the index below from wrapping under zero.
        if (domain.size() > d.size() && domain.compare(domain.size() - d.size(), d.size(), d) == 0
            && domain[domain.size() - d.size() - 1] == '.')
            return true;
    }
    return false;
}

AdminRoutes::TestShops AdminRoutes::testShops() const
{
    TestShops out;
    for (const ShopAccounts &s : shopsOf(_ctx.store.allAccounts())) {
        const std::string email = textAt(s.owner, "email");
        if (!inTestDomain(email, _testDomains) || holdsVendor(s))
            continue;
        out.shops.push_back(s.shop);
        out.accounts += qint64(s.members.size());
        out.records += _ctx.store.countShopRecords(s.shop);
        // Only the sample stops at the limit; the counts go on over the remaining shops.
        if (out.sample.size() < kTestSample)
            out.sample.push_back(email);
    }
    return out;
}

void AdminRoutes::install(HttpServer &http)
{
    using M = HttpServer::Method;

    http.route(M::Get, "/api/admin/shops", [this](const Request &req, Response &res) {
        requireVendor(_ctx, req);
        base::Json items = base::Json::array();
        const CollectionSpec &orders = *findCollection("orders");
        // Fetched once for the whole list and looked up by the owner's id. An owner with no entry
        // gets no `lastLoginMs` at all, not a zero.
        const std::map<std::string, qint64> lastSeen = _ctx.store.lastSignIns();
        for (const ShopAccounts &s : shopsOf(_ctx.store.allAccounts())) {
            base::Json shop = base::Json::object();
            shop["id"] = s.shop;
            shop["shopName"] = shopNameOf(_ctx.store, s.shop);
            shop["name"] = textAt(s.owner, "name");
            shop["email"] = textAt(s.owner, "email");
            shop["phone"] = textAt(s.owner, "phone");
            if (const auto created = parseRecordTime(textAt(s.owner, "created")))
                shop["createdMs"] = *created;
            if (const auto last = lastSeen.find(textAt(s.owner, "id")); last != lastSeen.end())
                shop["lastLoginMs"] = last->second;
            shop["orders"] = _ctx.store.countRecords(orders, s.shop);
            shop["staff"] = qint64(s.members.size()) - 1;
            shop["superAdmin"] = s.owner.value("superAdmin", false);
            items.push_back(std::move(shop));
        }
        res.setJson(200, base::Json{{"items", items}});
    });

    http.route(M::Get, "/api/admin/storefronts", [this](const Request &req, Response &res) {
        requireVendor(_ctx, req);
        // Calling an empty std::function throws, so an unset source gives an empty list instead.
        base::Json items = _links ? _links() : base::Json::array();
        res.setJson(200, base::Json{{"items", items.is_array() ? items : base::Json::array()}});
    });

    http.route(M::Get, "/api/admin/test-accounts", [this](const Request &req, Response &res) {
        requireVendor(_ctx, req);
        const TestShops t = testShops();
        res.setJson(200, base::Json{{"shops", qint64(t.shops.size())},
                                    {"accounts", t.accounts},
                                    {"records", t.records},
                                    {"sample", t.sample}});
    });

    http.route(M::Post, "/api/admin/test-accounts/purge", [this](const Request &req, Response &res) {
        requireVendor(_ctx, req);
        const base::Json body = requestObject(req.body);
        // Searched again here instead of relying on what the client saw. If the list showed 4 and
        // a test shop was added since, the count is 5, and a `confirm` of 4 gets the 409.
        const TestShops t = testShops();
        const auto confirm = body.find("confirm");
        // The text "4" and the number 4.0 are refused too, since neither is a JSON integer.
        if (confirm == body.end() || !confirm->is_number_integer()
            || confirm->get<qint64>() != qint64(t.shops.size()))
            throw ApiError(409, "The number of test shops has changed: load the list again and confirm its number.");
        // Passes on the very list that was counted, not a new search.
        _ctx.store.purgeShops(t.shops);
        res.setJson(200, base::Json{{"purged", qint64(t.shops.size())}, {"accounts", t.accounts}});
    }, kAccountBodyLimit);

    http.route(M::Post, "/api/admin/shops/create", [this](const Request &req, Response &res) {
        requireVendor(_ctx, req);
        const base::Json body = requestObject(req.body);
        // Needed because textAt() would turn a number into empty text and lose it without a word;
        // null is treated as absent.
        for (const char *key : {"email", "password", "name", "phone"}) {
            const auto it = body.find(key);
            if (it != body.end() && !it->is_null() && !it->is_string())
                throw ApiError::badRequest(std::string(key) + " must be text.");
        }
        const std::string password = textAt(body, "password");
        if (size_t(QString::fromStdString(password).toUcs4().size()) < kMinShopPassword)
            throw ApiError::badRequest("The password must have at least 8 characters.");
        const std::string email = textAt(body, "email");
        if (!AccountService::validEmail(email))
            throw ApiError::badRequest("The e-mail is invalid or already in use.");
        // The form has no confirmation field, so the password is repeated to satisfy create().
        // Role and shop are left out, as a sign-up may not choose them.
        const base::Json signUp{{"email", email},
                                {"password", password},
                                {"passwordConfirm", password},
                                {"name", textAt(body, "name")},
                                {"phone", textAt(body, "phone")}};
        base::Json record;
        try {
            // No creator is passed, so the account opens its own shop; passing the vendor's user
            // would add it to the vendor's shop as a "Cashier".
            record = _ctx.accounts.create(signUp, std::nullopt, req.remoteAddress);
        } catch (const ApiError &e) {
            // Other statuses, such as the 429 of a busy hasher, go through unchanged; just the
            // 400s are reworded as one plain message.
            if (e.status() != 400)
                throw;
            throw ApiError::badRequest(messageOf(e));
        }
        res.setJson(200, base::Json{{"id", textAt(record, "shopId")},
                                    {"uid", textAt(record, "id")},
                                    {"email", textAt(record, "email")},
                                    {"name", textAt(record, "name")},
                                    {"phone", textAt(record, "phone")}});
    }, kAccountBodyLimit);
}

} // namespace server
