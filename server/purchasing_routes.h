#pragma once

// The purchasing endpoints:
//   GET  /api/purchasing?page=N       the token's shop's purchasing records, oldest first,
//                                     N from 1: {"items": [...], "more": bool, "enabled": bool}
//   POST /api/purchasing/commands     {"requestId": UUID, "action": "...", "body": {...}}
//                                     → 200 with a JSON object
// Both act on the shop of the token only: an `X-Vexlo-Shop` header naming another shop is
// refused (403), never followed. A command is one transaction (PurchasingBook) kept under its
// `requestId`: sending it again answers the first reply and changes nothing; the same id
// with another command is 409. With the module switched off (--purchasing off) the list says
// `enabled` false and commands are refused with 403.

#include <string>

namespace server {

class HttpServer;
struct ServerContext;

class PurchasingRoutes
{
public:
    PurchasingRoutes(ServerContext &ctx, bool enabled, int pageSize);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
    bool _enabled;
    int _pageSize;
};

} // namespace server
