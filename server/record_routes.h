#pragma once

// The record API: "/api/collections/{name}/records" (list, create) and ".../records/{id}"
// (view, change, delete) for every collection in collections.h. Every call needs a token,
// except creating a `users` record (signing up). A user reaches only their own shop: the
// shop is a bound of the store's query, so a filter that names another shop finds nothing,
// and a write that names another shop is 403.

namespace server {

class HttpServer;
struct ServerContext;

class RecordRoutes
{
public:
    explicit RecordRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
};

} // namespace server
