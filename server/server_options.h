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

    // nullopt with `error` set for a bad command line (or with `error` empty for --help).
    static std::optional<ServerOptions> parse(const std::vector<std::string> &args, std::string &error);
    static const char *usage();
    static bool isLoopback(const std::string &host);
};

} // namespace server
