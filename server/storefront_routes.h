#pragma once

// The shop's web storefront link, one per shop, the shop taken from the token alone:
//   GET  /api/storefront       -> {slug, url, qrUrl}; three empty texts before a first claim
//   POST /api/storefront/slug  {slug} -> the same after the claim
// A slug is ^[a-z0-9-]{3,30}$ (else 400) and held by one shop at a time (another's: 409). The
// public link is the server's own address + "/s/" + slug; `qrUrl` is made at the first claim
// and never changes, so printed QR materials keep working when the shop renames its link.
// Links live in storefront.db in the data folder, under one lock.

#include "base/json.h"

#include <memory>

namespace server {

class HttpServer;
struct ServerContext;

class StorefrontRoutes
{
public:
    explicit StorefrontRoutes(ServerContext &ctx);
    ~StorefrontRoutes();
    void install(HttpServer &http);
    // Every shop's link, for the vendor console: [{shop, slug}].
    base::Json links() const;

private:
    struct Impl;
    ServerContext &_ctx;
    std::unique_ptr<Impl> _impl;
};

} // namespace server
