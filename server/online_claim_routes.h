#pragma once

// Which device of a shop records a storefront order as its sale:
//   POST /api/storefront/order-claims/<id> {"device": text} -> {"claimed": true, "device"}
// The order's sale takes its stock when it is recorded, and two counters repairing the same
// order would each take it. The first claim of an order wins, checked and written in one
// transaction of the record store, and stays as the shop's docs record
// "online_order_claims/<id>" ({device, by, ms}). The winning device claiming again (a reply
// lost on the way) is answered as the winner; any other device gets 409 "already recorded",
// as does a claim of an order the server already marks recorded. An order the shop does not
// hold is 404. The shop is the token's.

namespace server {

class HttpServer;
struct ServerContext;

class OnlineClaimRoutes
{
public:
    explicit OnlineClaimRoutes(ServerContext &ctx);
    void install(HttpServer &http);

    // The refusal a device that lost the claim hears.
    static const char *takenMessage();

private:
    ServerContext &_ctx;
};

} // namespace server
