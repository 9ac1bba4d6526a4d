#pragma once

// POST "/api/vexlo/audit" with `entries`: at most 100 audit entries of one shop, the
// sender's own, stored into the append-only `audit_log`. A batch sent again after a lost
// reply stores nothing twice (entries keep their ids).

namespace server {

class HttpServer;
struct ServerContext;

class AuditRoutes
{
public:
    explicit AuditRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
};

} // namespace server
