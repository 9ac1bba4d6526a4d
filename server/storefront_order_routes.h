#pragma once

// The storefront's orders on the stand-in: kept as the shop's `docs` records of col
// "online_orders" (so the ordinary pull fills the shop's local copy), changed only through the
// status machine: POST /api/storefront/orders/<id> (an action, with the order's revision),
// GET /api/storefront/orders/<id> (the whole order with its slip) and POST
// /api/storefront/orders-bulk. The shop is the token's. A shop makes at most
// kAssistOrdersPerWindow new assisted orders in kAssistOrderWindowMs (429 past it).

#include "server/shop_rate_limit.h"

#include <mutex>

namespace server {

class HttpServer;
struct ServerContext;

class StorefrontOrderRoutes
{
public:
    static constexpr int kAssistOrdersPerWindow = 60;
    static constexpr qint64 kAssistOrderWindowMs = 10 * 60 * 1000;

    explicit StorefrontOrderRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
    std::mutex _lock; // one action at a time: the revision check and its write go together
    ShopRateLimit _orderRate; // new assisted orders of a shop
};

} // namespace server
