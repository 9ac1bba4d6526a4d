#pragma once

// Test-only routes, present when the server runs with --enable-faults (loopback only):
//   POST   /api/vexlo/faults               {method, path, status, delayMs, drop, times, body,
//                                          contentType} -> {id}
//   DELETE /api/vexlo/faults               removes every rule
//   POST   /api/vexlo/faults/close-streams ends every realtime stream -> {closed}
//   POST   /api/vexlo/faults/release       the delays of every rule added so far end: held
//                                          requests go on at once, later ones are not held
//   GET    /api/vexlo/faults/{id}          requests the rule was applied to and of those the
//                                          ones handled to their end -> {taken, finished}

#include <string>

namespace server {

class HttpServer;
struct ServerContext;

class FaultRoutes
{
public:
    static constexpr const char *kPrefix = "/api/vexlo/faults";

    explicit FaultRoutes(ServerContext &ctx);
    void install(HttpServer &http);

private:
    ServerContext &_ctx;
};

} // namespace server
