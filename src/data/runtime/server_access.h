#pragma once

// What the runtime tells of the shop's server to a screen or client that links to it or
// calls it, read at each use: the address (empty: the device works offline), the token of
// the signed-in session, the base of the online menu links, and the built-in and former
// addresses. The runtime hands out one (LegacyRuntime::serverAccess) that must not outlive
// it; an empty one answers as a device without a server and without settings.

#include "data/runtime/server_settings.h"

#include <QString>

#include <functional>
#include <optional>

namespace data {

struct ServerAccess
{
    std::function<QString()> url;
    std::function<std::optional<QString>()> token;
    std::function<QString()> menuBaseUrl;
    std::function<const ServerSettings &()> settings;

    QString urlNow() const { return url ? url() : QString(); }
    QString menuBaseNow() const { return menuBaseUrl ? menuBaseUrl() : QString(); }
    ServerSettings settingsNow() const { return settings ? settings() : ServerSettings{}; }
};

} // namespace data
