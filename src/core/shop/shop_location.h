#pragma once

// The shop's position as the configuration page takes it: the coordinate pair found in a
// typed or pasted text (a bare pair or a map link, each number with at least three
// decimals), the text a device position fills in, and the web map's search link for it,
// whose host is a device setting. Stateless; any thread.

#include "base/pref_key.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace core {

struct CoordinateText
{
    QString lat;
    QString lng;
};

// The first coordinate pair in `text`, the numbers as typed; none without one.
std::optional<CoordinateText> coordinatesIn(const QString &text);
// Latitude and longitude with six decimals each, joined by ",".
QString pinText(double lat, double lng);
// The map search page for the pair: `host` + "/maps/search/" with api=1 and query=lat,lng.
QUrl mapSearchUrl(const QString &host, const CoordinateText &pair);

namespace shopPrefs {
// The web map service the map button opens ("map_host").
extern const base::PrefKey<QString> mapHost;
} // namespace shopPrefs

} // namespace core
