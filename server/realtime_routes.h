#pragma once

// "/api/realtime": GET opens a server-sent-event stream (first event PB_CONNECT with the
// stream's `clientId`; idle streams get a keep-alive comment); POST with `clientId` and
// `subscriptions` and a token sets the stream's topics and binds it to the token's shop.

namespace server {

class HttpServer;
struct ServerContext;

class RealtimeRoutes
{
public:
    explicit RealtimeRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
};

} // namespace server
