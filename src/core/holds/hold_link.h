#pragma once

// The ids of held bills and the status link a customer follows to see the job's progress.
// The link points to the vendor's public web host, which serves the status page; a shop on
// the default server shares that host, a shop with its own server links to its own address.
// Stateless; any thread.

#include <QString>

#include <optional>
#include <utility>

namespace base {
class Clock;
class Random;
} // namespace base

namespace core {

// "HLD-" + epoch ms + "-" + 12 characters of a-z0-9 from `random` (the secure source in the
// product: ids travel in status links and must not be guessable).
QString newHoldId(const base::Clock &clock, base::Random &random);

// The two deployment addresses the status link depends on.
struct HoldLinkHosts
{
    QString defaultServerUrl; // the vendor's default shop server
    QString publicWebUrl; // the vendor's public web host
};

// base + "/s/_j/" + shop id + "." + ticket id, where base is the server address trimmed and
// without trailing "/", or the public web host for an empty or the default address.
QString holdStatusUrl(const QString &serverUrl, const QString &shopId, const QString &ticketId,
        const HoldLinkHosts &hosts);

// (shop id, ticket id) of the first status link found anywhere in the scanned text.
std::optional<std::pair<QString, QString>> parseHoldStatusUrl(const QString &text);

} // namespace core
