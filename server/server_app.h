#pragma once

// The whole server: data folder, record store, accounts, tokens, realtime hub, optional
// fault injection, and the HTTP routes of every area. Adding an area means one more
// *_routes file and one line in the constructor.

#include "server/server_options.h"

#include <memory>
#include <string>
#include <vector>

namespace server {

class RecordStore;

class ServerApp
{
public:
    // Opens (creating) the data folder and its database. Throws std::runtime_error.
    explicit ServerApp(ServerOptions options);
    ~ServerApp();

    // Creates the demo shop's owner when missing. Returns the lines to print: the e-mail and
    // password once, when the account is made; the e-mail alone on later starts.
    std::vector<std::string> seedDemo();
    // Binds and serves; returns the port. Throws std::runtime_error when it cannot bind.
    int start();
    // Ends event streams and closes the database so the process can exit at once without
    // leaving a write half-done (every write is a transaction under the store's lock).
    void closeForExit();
    void stop();

    // The record store itself, for programs that fill a shop in process (benchmarks, tools):
    // its writes keep every rule of the store, without the HTTP routes' access checks.
    RecordStore &store();

    static constexpr const char *kDemoEmail = "demo@vexlo.local";

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace server
