/*
 * Applies the result of editing one zone to a copy of the zone list and derives the values kept
 * beside it. Zones are matched by id and not by name, so a zone can be renamed and still be found.
 */
#include "core/tables/zone_editing.h"

#include <algorithm>

namespace core {

QString newZoneId(qint64 epochMs)
{
    return QStringLiteral("z") + QString::number(epochMs, 36).toLower();
}

const QList<qint64> &zoneSwatches()
{
    static const QList<qint64> swatches = {0xFFF57C00, 0xFF6D4AAB, 0xFF2E7D32, 0xFF12868A,
            0xFF1565C0, 0xFFAD1457, 0xFF6D4C41, 0xFF455A64};
    return swatches;
}

// The edited zone is left out so that its own present name does not count as taken.
QSet<QString> takenZoneNames(const QList<TableZone> &zones, const std::optional<TableZone> &edited)
{
    QSet<QString> names;
    for (const TableZone &z : zones) {
        if (!edited || z.id != edited->id)
            names.insert(z.name);
    }
    return names;
}

QList<TableZone> applyZoneEdit(QList<TableZone> zones, const std::optional<TableZone> &edited,
        const ZoneEditResult &result)
{
    // A delete is handled first, so a zone that comes with it is ignored.
    if (result.deleted) {
        if (edited)
            zones.removeIf([&](const TableZone &z) { return z.id == edited->id; });
        return zones;
    }
    if (!result.zone)
        return zones;
    if (!edited) {
        zones.append(*result.zone);
        return zones;
    }
    const auto it = std::find_if(
            zones.begin(), zones.end(), [&](const TableZone &z) { return z.id == edited->id; });
    // When the id is no longer in the list, the edit is dropped and not appended.
    if (it != zones.end())
        *it = *result.zone;
    return zones;
}

std::optional<SeatFields> seatFieldsOf(const QList<TableZone> &zones)
{
    if (zones.isEmpty())
        return std::nullopt;
    const auto plain = std::find_if(
            zones.begin(), zones.end(), [](const TableZone &z) { return z.plain; });
    const TableZone &z = plain != zones.end() ? *plain : zones.front();
    return SeatFields{z.name, z.numbers};
}

} // namespace core
