#pragma once

// GET "/app/version.json": the update manifest of the desktop application, the file
// "app/version.json" of the data folder served as it is, to anyone (the check runs before and
// without a sign-in). No file is 404. The operator writes the file; the server never changes it.

namespace server {

class HttpServer;
struct ServerContext;

class AppRoutes
{
public:
    explicit AppRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
};

} // namespace server
