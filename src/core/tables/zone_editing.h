#pragma once

// The rules of editing a venue's zone list in the shop configuration: new zone ids, the
// colour swatches, applying one sheet's result to the list, and what the configuration keeps
// beside the list (the seat word and seat numbers of its main zone). Any thread.

#include "core/tables/table_zone.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace core {

// "z" + epoch ms in lower-case base 36 (1 700 000 000 000 -> "zloyw3v28").
QString newZoneId(qint64 epochMs);

// The eight zone colours the sheet offers, ARGB.
const QList<qint64> &zoneSwatches();

struct ZoneEditResult
{
    std::optional<TableZone> zone; // the saved zone; none for a delete
    bool deleted = false;
};

// The names of every zone but the edited one (all names when adding).
QSet<QString> takenZoneNames(const QList<TableZone> &zones, const std::optional<TableZone> &edited);
// A copy of the list with the sheet's result applied: a delete removes every zone of the
// edited id, an added zone goes to the end, an edited one takes the place of the first zone
// of its id.
QList<TableZone> applyZoneEdit(QList<TableZone> zones, const std::optional<TableZone> &edited,
        const ZoneEditResult &result);

struct SeatFields
{
    QString unitLabel; // the seat word
    QString tableNumbers;
};

// The seat word and numbers the configuration takes from a zone list: the first plain zone's
// name and numbers, else the first zone's; none for an empty list (the fields stay).
std::optional<SeatFields> seatFieldsOf(const QList<TableZone> &zones);

} // namespace core
