#pragma once

// What route files share. Owned by ServerApp; every member outlives the HTTP server.

#include <QString>

namespace base {
class Clock;
}

namespace server {

class AccountService;
class Authenticator;
class FaultInjector;
class RealtimeHub;
class RecordStore;

struct ServerContext
{
    RecordStore &store;
    AccountService &accounts;
    const Authenticator &auth;
    RealtimeHub &hub;
    FaultInjector *faults; // null unless the server was started with --enable-faults
    QString dataDir;
    // --contract field: the write headers Idempotency-Key and If-Match are ignored.
    bool fieldContract = false;
    // The server's real clock, of the stamps, the lots' settlements and the rate limits.
    base::Clock &clock;
};

} // namespace server
