/*
 * Makes held bill ids, puts them into status links and reads them back; the id format, the link
 * path and the pattern must change together, or links no longer parse.
 */
#include "core/holds/hold_link.h"

#include "base/clock.h"
#include "base/random.h"

#include <QRegularExpression>

namespace core {

namespace {

QString withoutTrailingSlashes(QString s)
{
    s = s.trimmed();
    // Removes every trailing slash, so "host//" and "host" compare equal and the path is joined
    // with a single one.
    while (s.endsWith(u'/'))
        s.chop(1);
    return s;
}

} // namespace

QString newHoldId(const base::Clock &clock, base::Random &random)
{
    return QStringLiteral("HLD-") + QString::number(clock.nowMs()) + u'-'
            + random.chars(12, base::kIdAlphabet);
}

QString holdStatusUrl(const QString &serverUrl, const QString &shopId, const QString &ticketId,
        const HoldLinkHosts &hosts)
{
    QString base = withoutTrailingSlashes(serverUrl);
    if (base.isEmpty() || base == withoutTrailingSlashes(hosts.defaultServerUrl))
        base = withoutTrailingSlashes(hosts.publicWebUrl);
    return base + QStringLiteral("/s/_j/") + shopId + u'.' + ticketId;
}

std::optional<std::pair<QString, QString>> parseHoldStatusUrl(const QString &text)
{
    // Unanchored, so text around the link is ignored, but case-sensitive: capitals in the shop id
    // do not match.
    static const QRegularExpression link(
            QStringLiteral("/s/_j/([a-z0-9]+)\\.(HLD-[0-9]+-[a-z0-9]+)"));
    const QRegularExpressionMatch m = link.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return std::pair(m.captured(1), m.captured(2));
}

} // namespace core
