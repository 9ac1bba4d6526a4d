#pragma once

// Account endpoints of the `users` collection: auth-with-password, auth-refresh and
// request-password-reset. (Accounts are created through the record API.)

namespace server {

class HttpServer;
struct ServerContext;

class AuthRoutes
{
public:
    explicit AuthRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
};

} // namespace server
