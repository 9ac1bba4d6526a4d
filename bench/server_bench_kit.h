#pragma once

// What the benchmarks of the stand-in server share: a server in this process on a free
// loopback port with cheap password hashing, JSON posts over one client, and a new shop's
// signed-in owner.

#include "base/json.h"
#include "server/server_app.h"

#include <QString>

#include <httplib.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

inline base::Json postJson(httplib::Client &client, const std::string &path, const base::Json &body,
                           const std::string &token = {})
{
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", token);
    const auto r = client.Post(path, headers, body.dump(), "application/json");
    if (!r || r->status != 200)
        throw std::runtime_error("the server refused " + path + (r ? ": " + r->body : std::string()));
    return base::Json::parse(r->body);
}

// Started; `port` is where it serves.
inline std::unique_ptr<server::ServerApp> startServer(const QString &dataDir, int &port)
{
    server::ServerOptions options;
    options.port = 0;
    options.dataDir = dataDir;
    options.passwordStrength = server::PasswordHasher::Strength::Minimal;
    auto app = std::make_unique<server::ServerApp>(options);
    port = app->start();
    return app;
}

struct ShopOwner
{
    std::string token;
    std::string shop;
};

// Signs up `email` (a new shop) and signs in.
inline ShopOwner newShopOwner(int port, const std::string &email)
{
    httplib::Client client("127.0.0.1", port);
    postJson(client, "/api/collections/users/records",
             {{"email", email}, {"password", "secret123"}, {"passwordConfirm", "secret123"}});
    const base::Json session =
            postJson(client, "/api/collections/users/auth-with-password", {{"identity", email}, {"password", "secret123"}});
    return {session["token"].get<std::string>(), session["record"]["shopId"].get<std::string>()};
}

} // namespace bench
