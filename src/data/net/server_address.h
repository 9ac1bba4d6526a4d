#pragma once

// Checking a shop-server address before anything is sent to it. Addresses of the big cloud
// platform are refused (the application once talked to it; a leftover address there must
// fail loudly, not send shop data away), the scheme must be http or https, and plain http
// is allowed only for hosts on this machine or the shop's own network, so tokens and
// passwords never cross the internet in the clear.

#include <QStringList>
#include <QUrl>

namespace data {

// The refused domains of sign-in requests and of record requests.
const QStringList &authRefusedDomains();
const QStringList &recordRefusedDomains();

// True for localhost, 127.0.0.0/8, ::1, 10/8, 172.16/12, 192.168/16, 169.254/16, fc00::/7,
// fe80::/10 and single-label or ".local" names of the shop's network.
bool isLocalNetworkHost(const QString &host);

// The parsed address, or core::ArgumentError with the Lao reason.
QUrl guardServerUrl(const QString &text, const QStringList &refusedDomains);

} // namespace data
