#pragma once

// The record API: "/api/collections/{name}/records" (list, create) and ".../records/{id}"
// (view, change, delete) for every collection in collections.h. Every call needs a token,
// except creating a `users` record (signing up). A user reaches only their own shop: the
// shop is a bound of the store's query, so a filter that names another shop finds nothing,
// and a write that names another shop is 403.
//
// A stock movement naming a sale is checked and stored under that sale's lock: two returns
// of one sale sent at once are judged one after the other, so together they never put back
// more than the sale took out.

#include <array>
#include <mutex>
#include <string>

namespace server {

class HttpServer;
struct ServerContext;

class RecordRoutes
{
public:
    explicit RecordRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    std::mutex &saleLock(const std::string &shop, const std::string &sale);

    ServerContext &_ctx;
    std::array<std::mutex, 64> _saleLocks; // by a hash of the shop and the sale
};

} // namespace server
