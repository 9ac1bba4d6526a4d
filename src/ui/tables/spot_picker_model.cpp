/*
 * Answers what the picker shows from the zones and the busy map it was built with. The selected
 * zone is the only state that changes; it narrows visibleZones(), while the header and chip counts
 * keep covering all zones.
 */
#include "ui/tables/spot_picker_model.h"

#include "base/money.h"

#include <algorithm>

namespace ui {

SpotPickerModel::SpotPickerModel(QList<core::TableZone> zones, BusySpots busy, QObject *parent)
    : QObject(parent)
    , _zones(std::move(zones))
    , _busy(std::move(busy))
{ }

int SpotPickerModel::total() const
{
    int n = 0;
    for (const core::TableZone &z : _zones)
        n += int(z.spots().size());
    return n;
}

int SpotPickerModel::busyIn(const core::TableZone &zone) const
{
    int n = 0;
    for (const QString &spot : zone.spots()) {
        // Looked up by the spot's full key. A busy key that belongs to none of the zones is not
        // counted.
        if (_busy.contains(zone.keyOf(spot)))
            ++n;
    }
    return n;
}

int SpotPickerModel::busyCount() const
{
    int n = 0;
    for (const core::TableZone &z : _zones)
        n += busyIn(z);
    return n;
}

QString SpotPickerModel::headerLine() const
{
    const int busy = busyCount();
    // Free is what remains: 14 spots with 2 busy read 12 and 2.
    return QStringLiteral("ວ່າງ %1 · ມີບິນ %2").arg(total() - busy).arg(busy);
}

QList<SpotChip> SpotPickerModel::chips() const
{
    if (!showsZones())
        return {};
    QList<SpotChip> chips{{std::nullopt, QStringLiteral("ທັງໝົດ  %1").arg(total()),
            QStringLiteral("apps"), core::defaultZoneColor}};
    for (const core::TableZone &z : _zones)
        chips.append({z.id, QStringLiteral("%1  %2").arg(z.name).arg(z.spots().size()),
                core::zoneGlyph(z.icon), z.color});
    return chips;
}

void SpotPickerModel::select(const std::optional<QString> &zoneId)
{
    // The signal goes out even when the same zone is chosen again.
    _zoneId = zoneId;
    Q_EMIT selectionChanged();
}

QList<core::TableZone> SpotPickerModel::visibleZones() const
{
    if (!_zoneId)
        return _zones;
    QList<core::TableZone> out;
    // An id that matches no zone leaves the list empty.
    std::copy_if(_zones.begin(), _zones.end(), std::back_inserter(out),
            [&](const core::TableZone &z) { return z.id == *_zoneId; });
    return out;
}

QString SpotPickerModel::sectionCounts(const core::TableZone &zone) const
{
    return QStringLiteral("· ມີບິນ %1/%2").arg(busyIn(zone)).arg(zone.spots().size());
}

SpotTile SpotPickerModel::tile(const core::TableZone &zone, const QString &spot) const
{
    SpotTile t{zone.keyOf(spot), spot, std::nullopt};
    const auto it = _busy.constFind(t.key);
    if (it != _busy.constEnd())
        t.amount = it->format();
    return t;
}

int SpotPickerModel::columnsFor(int width)
{
    // 360 px gives 4 columns and 728 gives 8; 200 is raised from 2 to 4.
    return std::clamp(width / 82, 4, 9);
}

} // namespace ui

#include "moc_spot_picker_model.cpp"
