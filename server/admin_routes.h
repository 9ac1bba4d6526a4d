#pragma once

// The vendor console, "/api/admin/…": for the vendor's own staff only (accounts marked
// `superAdmin`, see AccountService::setVendorAccounts). 401 without a valid token, 403 {message}
// for any other account, on every route.
//   GET  "shops"               {items: [{id, shopName, name, email, phone, createdMs,
//                              lastLoginMs, orders, staff, superAdmin}]}: every shop, by its
//                              owner's sign-up; `staff` counts the accounts beside the owner
//   GET  "storefronts"         {items: [{shop, slug}]}
//   GET  "test-accounts"       {shops, accounts, records, sample}: shops whose owner's e-mail
//                              is in a test domain (ServerOptions::testDomains), never one
//                              holding a vendor's account; `sample` at most 10 owners' e-mails
//   POST "test-accounts/purge" {confirm}: 409 {message} unless `confirm` is the number of
//                              test shops now; else their accounts, credentials and records
//                              go in one transaction
//   POST "shops/create"        {email, password, name, phone}: a new shop and its owner, as a
//                              sign-up makes them; the password at least 8 characters
// Request bodies (passwords) are never logged.

#include "base/json.h"

#include <functional>
#include <string>
#include <vector>

namespace server {

class HttpServer;
struct ServerContext;

class AdminRoutes
{
public:
    // The storefront links: a list of {shop, slug}. The storefront routes own them.
    using StorefrontLinks = std::function<base::Json()>;

    AdminRoutes(ServerContext &ctx, std::vector<std::string> testDomains, StorefrontLinks links = {});
    void install(HttpServer &http);

    // True when the address's domain is one of `domains` or below one ("a@x.test" is in "test").
    static bool inTestDomain(const std::string &email, const std::vector<std::string> &domains);

private:
    struct TestShops
    {
        std::vector<std::string> shops;
        qint64 accounts = 0;
        qint64 records = 0;
        std::vector<std::string> sample;
    };
    TestShops testShops() const;

    ServerContext &_ctx;
    std::vector<std::string> _testDomains;
    StorefrontLinks _links;
};

} // namespace server
