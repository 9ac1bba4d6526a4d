#pragma once

// What the spot picker shows: every spot of every zone as a tile, busy spots with their
// pending total, counts over all zones, and the zone chip that narrows the sections. The
// busy map is gathered by the caller before the picker opens. UI thread.

#include "base/money.h"
#include "core/tables/table_zone.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace ui {

using BusySpots = QMap<QString, base::Money>; // spot key -> pending total

struct SpotChip
{
    std::optional<QString> zoneId; // none: all zones
    QString label; // "ຕູບ  8"
    QString glyph;
    qint64 color;
};

struct SpotTile
{
    QString key; // what a tap returns
    QString label; // the bare spot
    std::optional<QString> amount; // "#,###" when busy
};

class SpotPickerModel : public QObject
{
    Q_OBJECT

public:
    SpotPickerModel(QList<core::TableZone> zones, BusySpots busy, QObject *parent = nullptr);

    const QList<core::TableZone> &zones() const { return _zones; }
    int total() const;
    int busyCount() const;
    int busyIn(const core::TableZone &zone) const;
    // "ວ່າງ 12 · ມີບິນ 2"
    QString headerLine() const;
    // Chips and section headers only with two zones or more.
    bool showsZones() const { return _zones.size() >= 2; }
    QList<SpotChip> chips() const;
    const std::optional<QString> &selectedZoneId() const { return _zoneId; }
    void select(const std::optional<QString> &zoneId);
    QList<core::TableZone> visibleZones() const;
    // "· ມີບິນ 1/4"
    QString sectionCounts(const core::TableZone &zone) const;
    SpotTile tile(const core::TableZone &zone, const QString &spot) const;

    // Grid columns for a width: one per 82 px, held to 4..9.
    static int columnsFor(int width);

Q_SIGNALS:
    void selectionChanged();

private:
    QList<core::TableZone> _zones;
    BusySpots _busy;
    std::optional<QString> _zoneId;
};

} // namespace ui
