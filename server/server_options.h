#pragma once

// The command line of vexlo-server.

#include "server/password_hasher.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace server {

struct ServerOptions
{
    std::string host = "127.0.0.1";
    int port = 8090;
    QString dataDir;
    QString tokenKeyFile;
    bool seedDemo = false;
    bool enableFaults = false;
    PasswordHasher::Strength passwordStrength = PasswordHasher::Strength::Interactive;
    int keepAliveMs = 15000;
    int maxThreads = 512;
    int signInLockoutMs = 60000;
    // What the server promises its clients. Full: everything the stand-in offers. Field: only
    // what the shops' own servers offer, so a client can be tried against that: the write
    // headers Idempotency-Key (a repeat answered with the first outcome) and If-Match (a
    // stale write refused with 412) are ignored; unique keys, client-chosen ids, the list
    // order and realtime stay.
    enum class Contract { Full, Field };
    Contract contract = Contract::Full;
    // The accounts of these ids are the vendor's own staff (`superAdmin`), and no other is.
    std::vector<std::string> vendorAccounts;
    // E-mail domains of test accounts (a domain matches itself and its subdomains): the
    // reserved example names and the .test, .invalid and .localhost names by default.
    std::vector<std::string> testDomains = {"example.com", "example.net", "example.org", "example",
                                            "test",        "invalid",     "localhost"};
    // The purchasing module: whether it is open to the shops, and the records per page.
    bool purchasingEnabled = true;
    int purchasingPageSize = 200;

    // nullopt with `error` set for a bad command line (or with `error` empty for --help).
    static std::optional<ServerOptions> parse(const std::vector<std::string> &args, std::string &error);
    static const char *usage();
    static bool isLoopback(const std::string &host);
};

} // namespace server
