/*
 * Finds a coordinate pair in free text, formats one from two numbers, and builds the map search
 * link for a pair on a configurable host.
 */
#include "core/shop/shop_location.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace core {

std::optional<CoordinateText> coordinatesIn(const QString &text)
{
    // Asking for three decimals passes over coarser number pairs in the text: "17.975, 102.633"
    // matches, "17.97,102.63" does not. The pattern is compiled once and shared by later calls.
    static const QRegularExpression pair(QStringLiteral(R"((-?\d{1,3}\.\d{3,}),\s*(-?\d{1,3}\.\d{3,}))"));
    const QRegularExpressionMatch match = pair.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return CoordinateText{match.captured(1), match.captured(2)};
}

QString pinText(double lat, double lng)
{
    return QString::number(lat, 'f', 6) + u',' + QString::number(lng, 'f', 6);
}

QUrl mapSearchUrl(const QString &host, const CoordinateText &pair)
{
    QUrl url(host);
    url.setPath(QStringLiteral("/maps/search/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("query"), pair.lat + u',' + pair.lng);
    url.setQuery(query);
    return url;
}

namespace shopPrefs {

const base::PrefKey<QString> mapHost{QLatin1String("map_host"),
        [](const std::optional<base::Json> &stored) {
            // An emptied setting falls back to the default host just as a missing one does.
            const QString text = base::storedText(stored).value_or(QString());
            return text.isEmpty() ? QStringLiteral("https://www.google.com") : text;
        },
        base::textJson};

} // namespace shopPrefs

} // namespace core
