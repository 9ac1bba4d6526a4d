/*
 * Reads, writes and interprets the seating zones of a shop. Zones come from the shop configuration
 * or from the saved text, and both readers fall back to one plain legacy zone, so callers get at
 * least one zone. parseSpots expands a zone's typed numbers into spots and keyOf turns a spot into
 * the key used in table names. zoneOfKey and tableDisplay go the other way, from a key back to its
 * zone or to the text shown, and depend on keyOf's form of name, space, spot.
 */
#include "core/tables/table_zone.h"

#include "base/json_reader.h"
#include "base/money.h"
#include "core/common/field_reader.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace core {

namespace {

const QString legacyName = QStringLiteral("ໂຕະ");
constexpr int zoneFallbackSpots = 40;
// The largest allowed difference between the bounds, so one range gives at most 501 spots.
constexpr qint64 maxRangeSpan = 500;

QString textField(const base::Json &map, const char *key, const QString &def)
{
    return base::jAnyText(map, key, def);
}

// Converting a double outside the 64-bit range is undefined, so such values are clamped first.
qint64 saturatedWhole(double d)
{
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

} // namespace

// Lenient except for the colour: a value without a usable name is no zone, most malformed fields
// take their default, but a colour that is not a number throws and so fails the whole list being
// read.
std::optional<TableZone> TableZone::fromJson(const base::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    TableZone z;
    z.name = textField(value, "name", {}).trimmed();
    if (z.name.isEmpty())
        return std::nullopt;
    // A zone stored without an id is identified by its name, so renaming it in the source also
    // changes its id.
    z.id = textField(value, "id", z.name);
    z.numbers = textField(value, "numbers", {});
    z.icon = textField(value, "icon", defaultZoneIcon(z.name));
    if (const base::Json *c = base::jFind(value, "color")) {
        if (!c->is_number())
            throw base::DecodeError(QStringLiteral("ຂໍ້ມູນໂຊນບໍ່ຖືກຕ້ອງ"),
                    QStringLiteral("zone color is not a number"));
        z.color = c->is_number_integer() ? c->get<qint64>()
                                         : saturatedWhole(std::trunc(c->get<double>()));
    }
    const base::Json *plain = base::jFind(value, "plain");
    // Only a real boolean true counts; a text "true" or the number 1 leaves the zone named.
    z.plain = plain && plain->is_boolean() && plain->get<bool>();
    if (const base::Json *charge = base::jFind(value, "tableCharge");
            charge && charge->is_number()) {
        const double d = charge->get<double>();
        // Zero and negative charges leave the default in place; 1500.5 becomes 1501.
        if (d > 0)
            z.tableCharge = saturatedWhole(base::roundHalfAway(d));
    }
    if (const base::Json *rate = base::jFind(value, "timeRate"))
        z.timeRate = TimeRate::fromJson(*rate);
    return z;
}

base::Json TableZone::toJson() const
{
    base::Json j = base::Json::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    j["numbers"] = numbers.toStdString();
    j["icon"] = icon.toStdString();
    j["color"] = color;
    // The last three fields are written only when they say something; fromJson reads their absence
    // as the default.
    if (plain)
        j["plain"] = true;
    if (tableCharge > 0)
        j["tableCharge"] = tableCharge;
    if (timeRate)
        j["timeRate"] = timeRate->toJson();
    return j;
}

// The id and the plain flag are carried over, so a renamed zone keeps its identity. Every other
// field is replaced, and passing no time rate removes the one it had.
TableZone TableZone::copyWith(const QString &newName, const QString &newNumbers,
        const QString &newIcon, qint64 newColor, qint64 newTableCharge,
        std::optional<TimeRate> newTimeRate) const
{
    TableZone z = *this;
    z.name = newName;
    z.numbers = newNumbers;
    z.icon = newIcon;
    z.color = newColor;
    z.tableCharge = newTableCharge;
    z.timeRate = std::move(newTimeRate);
    return z;
}

// Spot "3" of a named zone "VIP" has the key "VIP 3"; in a plain zone it is just "3". A change of
// this form must be matched in zoneOfKey and tableDisplay, and keys already stored would no longer
// fit.
QString TableZone::keyOf(const QString &spot) const
{
    return plain ? spot : name + u' ' + spot;
}

QString TableZone::labelOf(const QString &spot) const
{
    return name + u' ' + spot;
}

QStringList TableZone::spots() const
{
    return parseSpots(numbers, zoneFallbackSpots);
}

const QList<ZoneIcon> &zoneIcons()
{
    static const QList<ZoneIcon> icons = {
            {"table", "table_restaurant"},
            {"room", "meeting_room"},
            {"hut", "cabin"},
            {"tent", "festival"},
            {"sofa", "weekend"},
            {"karaoke", "mic_external_on"},
            {"bed", "king_bed"},
            {"deck", "deck"},
            {"star", "star"},
            {"car", "directions_car"},
            {"snooker", "sports_baseball"},
            {"game", "sports_esports"},
    };
    return icons;
}

bool isZoneIcon(const QString &iconKey)
{
    const auto &icons = zoneIcons();
    return std::any_of(icons.begin(), icons.end(),
            [&](const ZoneIcon &i) { return i.key == iconKey; });
}

QString zoneGlyph(const QString &iconKey)
{
    for (const ZoneIcon &i : zoneIcons()) {
        if (i.key == iconKey)
            return i.glyph;
    }
    // An unknown key shows the first icon of the list, so that entry doubles as the default.
    return zoneIcons().front().glyph;
}

const QList<ZonePreset> &zonePresets()
{
    static const QList<ZonePreset> presets = {
            {QStringLiteral("ໂຕະ"), "table", 0xFFF57C00},
            {QStringLiteral("ຫ້ອງ"), "room", 0xFF6D4AAB},
            {QStringLiteral("ຕູບ"), "hut", 0xFF2E7D32},
            {QStringLiteral("ແຄມປີ້ງ"), "tent", 0xFF12868A},
            {QStringLiteral("ຫ້ອງ VIP"), "star", 0xFFAD1457},
            {QStringLiteral("ຄາຣາໂອເກະ"), "karaoke", 0xFF1565C0},
            {QStringLiteral("ສະນຸກເກີ"), "snooker", 0xFF2E7D32},
    };
    return presets;
}

QString defaultZoneIcon(const QString &name)
{
    for (const ZonePreset &p : zonePresets()) {
        // The word may stand anywhere in the name and the first preset that fits wins, so the
        // order of the presets matters: any name holding "ຫ້ອງ" gives "room".
        if (name.contains(p.word))
            return p.icon;
    }
    return QStringLiteral("table");
}

TableZone legacyZone(const QString &unitLabel, const QString &numbers)
{
    TableZone z;
    z.id = QStringLiteral("main");
    z.name = unitLabel.trimmed().isEmpty() ? legacyName : unitLabel.trimmed();
    z.numbers = numbers.trimmed();
    z.icon = defaultZoneIcon(z.name);
    // Plain keeps the keys bare, so spot 5 stays "5" whatever the unit label is.
    z.plain = true;
    return z;
}

namespace {

// The zones of a `tableZones` list, in order; elements that are no zone are left out.
// Throws what TableZone::fromJson throws.
QList<TableZone> readZoneList(const base::Json &list)
{
    QList<TableZone> zones;
    for (const base::Json &element : list) {
        if (auto z = TableZone::fromJson(element))
            zones.append(std::move(*z));
    }
    return zones;
}

} // namespace

// Unlike zonesFromJson this lets a DecodeError from a zone through to the caller. A list that is
// empty or holds no usable zone counts as none, and the legacy zone is built from the older
// fields.
QList<TableZone> zonesFromConfig(const base::Json &config)
{
    if (!config.is_object())
        return {legacyZone({}, {})};
    if (const base::Json *list = base::jFind(config, "tableZones"); list && list->is_array()) {
        QList<TableZone> zones = readZoneList(*list);
        if (!zones.isEmpty())
            return zones;
    }
    return {legacyZone(textField(config, "unitLabel", {}), textField(config, "tableNumbers", {}))};
}

QList<TableZone> zonesFromJson(const QString &zonesJson, const QString &tableNumbers,
        const QString &unitLabel)
{
    try {
        const auto value = base::tryParseJson(zonesJson.toUtf8());
        if (value && value->is_array()) {
            QList<TableZone> zones = readZoneList(*value);
            if (!zones.isEmpty())
                return zones;
        }
    } catch (const std::exception &) {
        // A stored list that cannot be read is no list: the legacy zone stands in.
    }
    // legacyZone takes the label first and the numbers second, the reverse of this function's own
    // parameters; both are strings, so a mix-up would compile.
    return {legacyZone(unitLabel, tableNumbers)};
}

base::Json zonesToJsonValue(const QList<TableZone> &zones)
{
    base::Json list = base::Json::array();
    for (const TableZone &z : zones)
        list.push_back(z.toJson());
    return list;
}

QString zonesToJson(const QList<TableZone> &zones)
{
    return QString::fromUtf8(base::dumpJson(zonesToJsonValue(zones)));
}

// Splits at commas and expands ranges: "1-3, A5, 9-7" gives 1, 2, 3, A5 and "9-7", since a falling
// range is kept as typed. Range bounds are read as numbers, so "01-03" gives 1, 2, 3 without the
// zeros. Duplicates are not removed.
QStringList parseSpots(const QString &text, int fallbackCount)
{
    static const QRegularExpression range(QStringLiteral("^([0-9]+)\\s*-\\s*([0-9]+)$"));
    QStringList spots;
    for (const QString &raw : text.split(u',')) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        const QRegularExpressionMatch m = range.match(piece);
        if (m.hasMatch()) {
            // A bound that does not fit a 64-bit integer, or is its largest value (the loop
            // could not step past it), makes the piece one spot as typed.
            bool okA = false, okB = false;
            const qint64 a = m.captured(1).toLongLong(&okA);
            const qint64 b = m.captured(2).toLongLong(&okB);
            // The pattern admits digits only, so both bounds are 0 or more and b - a cannot
            // overflow. "0-500" is expanded, while "0-501" stays one spot.
            if (okA && okB && b != std::numeric_limits<qint64>::max() && b >= a
                    && b - a <= maxRangeSpan) {
                for (qint64 i = a; i <= b; ++i)
                    spots.append(QString::number(i));
                continue;
            }
        }
        spots.append(piece);
    }
    // Reached for blank text and for text of commas alone; a fallback of 0 then gives an empty
    // list.
    if (spots.isEmpty()) {
        for (int i = 1; i <= fallbackCount; ++i)
            spots.append(QString::number(i));
    }
    return spots;
}

std::optional<TableZone> zoneOfKey(const QString &key, const QList<TableZone> &zones)
{
    const QString k = key.trimmed();
    QList<const TableZone *> named;
    for (const TableZone &z : zones) {
        if (!z.plain)
            named.append(&z);
    }
    // Longest name first, because one zone's name can begin another's: with "VIP" and "VIP Gold",
    // the key "VIP Gold 2" must reach the second. Names of equal length keep their list order.
    std::stable_sort(named.begin(), named.end(), [](const TableZone *a, const TableZone *b) {
        return a->name.size() > b->name.size();
    });
    for (const TableZone *z : named) {
        // The space after the name keeps "Room" from claiming the key "Room2 1".
        if (k.startsWith(z->name + u' '))
            return *z;
    }
    // Any key without a zone name in front goes to the first plain zone, without checking that the
    // spot is in its list.
    for (const TableZone &z : zones) {
        if (z.plain)
            return z;
    }
    return std::nullopt;
}

QString tableDisplay(const QString &tableName, const QList<TableZone> &zones)
{
    QString t = tableName.trimmed();
    if (t.startsWith(QStringLiteral("Table ")))
        t = t.mid(6).trimmed();
    if (t.isEmpty())
        return {};
    // A key that starts with a named zone already reads as a label and is returned as it is.
    for (const TableZone &z : zones) {
        if (!z.plain && t.startsWith(z.name + u' '))
            return t;
    }
    QString name = legacyName;
    const auto plain = std::find_if(
            zones.begin(), zones.end(), [](const TableZone &z) { return z.plain; });
    // The word for a bare spot comes from the first plain zone, else from the first zone, else
    // from the built-in name.
    if (plain != zones.end())
        name = plain->name;
    else if (!zones.isEmpty())
        name = zones.front().name;
    // With the plain zone "ໂຕະ", "Table 5" becomes "ໂຕະ 5"; a text that already starts with the
    // word does not get it twice.
    return t.startsWith(name) ? t : name + u' ' + t;
}

} // namespace core
