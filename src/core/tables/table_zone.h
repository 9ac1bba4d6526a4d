#pragma once

// Zones of a venue's seats (a restaurant floor, private rooms, huts, karaoke rooms) and the
// rules that name their spots. A spot's key is the bare spot in a plain zone, else the zone
// name, one blank and the spot ("VIP 3"); an order of the spot carries the table name
// "Table " + key. Every screen that shows, prints or groups orders by table turns the name
// back into a zone and a label with the functions here.
//
// The zone list lives in the shop document under `tableZones` (the authority) and, as the
// JSON text of zonesToJson, in the device preference `table_zones`. A shop that never
// defined zones has one plain "legacy" zone made from its older unit label and table
// numbers. Value types; any thread.

#include "base/json.h"
#include "core/tables/time_rate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

inline constexpr qint64 defaultZoneColor = 0xFFF57C00; // orange

struct TableZone
{
    QString id; // "main" for the legacy zone, "z" + base-36 epoch ms for edited ones
    QString name; // trimmed, never empty; the prefix of the zone's spot keys
    QString numbers; // the spot list as the user typed it (parseSpots)
    QString icon; // a zoneIcons key; any other text is kept as stored
    qint64 color = defaultZoneColor; // ARGB
    bool plain = false; // spot keys are the bare spots
    qint64 tableCharge = 0; // flat charge per bill; 0: none
    std::optional<TimeRate> timeRate;

    // None when the value is not a map or its name is blank. A `color` that is neither a
    // number nor null is a DecodeError; every other wrong kind takes its default.
    static std::optional<TableZone> fromJson(const base::Json &value);
    // Keys id, name, numbers, icon, color always; plain, tableCharge, timeRate when set.
    base::Json toJson() const;
    // The same id and plain flag with the six given values.
    TableZone copyWith(const QString &name, const QString &numbers, const QString &icon,
            qint64 color, qint64 tableCharge, std::optional<TimeRate> timeRate) const;

    QString keyOf(const QString &spot) const;
    // Zone name, blank, spot, for plain zones too ("ໂຕະ 5"): what people read.
    QString labelOf(const QString &spot) const;
    // parseSpots(numbers, 40).
    QStringList spots() const;

    bool operator==(const TableZone &other) const = default;
};

struct ZoneIcon
{
    QString key;
    QString glyph; // a Material Icons name, drawn with ui::materialGlyph
};

// The twelve zone icons in the order the zone sheet offers them.
const QList<ZoneIcon> &zoneIcons();
// The glyph of an icon key; the "table" glyph for a key not in zoneIcons.
QString zoneGlyph(const QString &iconKey);
bool isZoneIcon(const QString &iconKey);

struct ZonePreset
{
    QString word;
    QString icon;
    qint64 color;
};

// The seven quick picks of the zone sheet; defaultZoneIcon reads the word and icon.
const QList<ZonePreset> &zonePresets();

// The icon of the first preset whose word the name contains, else "table".
QString defaultZoneIcon(const QString &name);

// Plain zone "main" named by the trimmed label ("ໂຕະ" when blank), numbers trimmed.
TableZone legacyZone(const QString &unitLabel, const QString &numbers);

// The zones of a shop configuration map (null when there is none): its `tableZones` read
// zone by zone, else the legacy zone of `unitLabel` and `tableNumbers`. A zone with a
// `color` of the wrong kind throws DecodeError.
QList<TableZone> zonesFromConfig(const base::Json &config);
// The zones of the `table_zones` preference text; the legacy zone on any fault. Never throws.
QList<TableZone> zonesFromJson(const QString &zonesJson, const QString &tableNumbers,
        const QString &unitLabel);
base::Json zonesToJsonValue(const QList<TableZone> &zones);
QString zonesToJson(const QList<TableZone> &zones);

// A spot list: comma-separated spots and ranges ("1-10, A1"); '1'..fallbackCount when empty.
QStringList parseSpots(const QString &text, int fallbackCount);

// The zone a spot key belongs to: the longest non-plain zone name that prefixes it with a
// blank, else the first plain zone, else none.
std::optional<TableZone> zoneOfKey(const QString &key, const QList<TableZone> &zones);

// What to show for an order's table name: 'Table 3' as 'ໂຕະ 3', 'Table VIP 3' as 'VIP 3'.
QString tableDisplay(const QString &tableName, const QList<TableZone> &zones);

} // namespace core
