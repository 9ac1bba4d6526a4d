/*
 * Lets a server address through only after checks of its domain, scheme, host and network, in that
 * order, throwing core::ArgumentError at the first that fails. The local-network test decides
 * where plain http may be used. Hosts are judged by their text alone; no name is looked up.
 */
#include "data/net/server_address.h"

#include "core/auth/firebase_auth_exception.h"

#include <QHostAddress>

namespace data {

const QStringList &authRefusedDomains()
{
    static const QStringList d{QStringLiteral("googleapis.com"), QStringLiteral("firebaseapp.com"),
                               QStringLiteral("firebaseio.com"), QStringLiteral("google.com"),
                               QStringLiteral("web.app")};
    return d;
}

const QStringList &recordRefusedDomains()
{
    static const QStringList d{QStringLiteral("googleapis.com"), QStringLiteral("firebaseapp.com"),
                               QStringLiteral("firebaseio.com"), QStringLiteral("google.com"),
                               QStringLiteral("firestore.googleapis.com")};
    return d;
}

bool isLocalNetworkHost(const QString &rawHost)
{
    QString host = rawHost.toLower();
    // Strips the brackets of an IPv6 literal, so "[::1]" is tested as "::1".
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host == u"localhost" || host.endsWith(QStringLiteral(".localhost")))
        return true;
    QHostAddress addr;
    if (addr.setAddress(host)) {
        if (addr.isLoopback())
            return true;
        if (addr.protocol() == QAbstractSocket::IPv4Protocol) {
            const quint32 v = addr.toIPv4Address();
            return (v >> 24) == 10 || (v >> 20) == ((172u << 4) | 1u) || (v >> 16) == ((192u << 8) | 168u)
                    || (v >> 16) == ((169u << 8) | 254u);
        }
        const Q_IPV6ADDR a = addr.toIPv6Address();
        // The mask 0xFE accepts first bytes fc and fd. The mask 0xC0 keeps the top two bits of the
        // second byte, so fe80 to febf pass.
        return (a[0] & 0xFE) == 0xFC || (a[0] == 0xFE && (a[1] & 0xC0) == 0x80);
    }
    // A name without dots, or under ".local"/".lan", is resolved on the shop's own network.
    return !host.isEmpty() && (!host.contains(u'.') || host.endsWith(QStringLiteral(".local"))
                               || host.endsWith(QStringLiteral(".lan")));
}

QUrl guardServerUrl(const QString &text, const QStringList &refusedDomains)
{
    const QString trimmed = text.trimmed();
    QUrl url(trimmed, QUrl::StrictMode);
    const QString host = url.host().toLower();
    // Runs before the scheme check, so a refused domain gets its own message whatever the scheme.
    // The dot added to the suffix makes "a.web.app" match but not "myweb.app".
    for (const QString &d : refusedDomains) {
        if (host == d || host.endsWith(u'.' + d))
            throw core::ArgumentError(QStringLiteral("ຫ້າມ! ") + host + QStringLiteral(" ເປັນເຊີເວີຂອງ Google"));
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
        throw core::ArgumentError(QStringLiteral("ຕ້ອງເປັນ http ຫຼື https"),
                                  QStringLiteral("baseUrl: ") + trimmed);
    if (host.isEmpty())
        throw core::ArgumentError(QStringLiteral("ທີ່ຢູ່ເຊີເວີບໍ່ຖືກຕ້ອງ"), QStringLiteral("baseUrl: ") + trimmed);
    if (scheme == u"http" && !isLocalNetworkHost(host))
        throw core::ArgumentError(
                QStringLiteral("ເຊີເວີທາງອິນເຕີເນັດຕ້ອງໃຊ້ https — http ໃຊ້ໄດ້ສະເພາະເຄືອຂ່າຍພາຍໃນ"),
                QStringLiteral("baseUrl: ") + trimmed);
    url.setHost(host);
    return url;
}

} // namespace data
