#pragma once

// GET "/api/vexlo/staff": the accounts of the caller's shop, {items: [{id, email, name,
// phone, role}]} in creation order; any member of the shop may list them, no other shop's
// account is ever listed, and nothing else of an account (no hash, no flags) leaves.

namespace server {

class HttpServer;
struct ServerContext;

class StaffRoutes
{
public:
    explicit StaffRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
};

} // namespace server
