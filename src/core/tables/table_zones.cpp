/*
 * Reads the stored zone text into a list and turns an order's table name into the words a receipt
 * prints. When no zone can be read, one plain zone made from the unit label and table numbers
 * stands in, so the list returned is never empty. tableDisplay takes such a list and borrows the
 * name of a plain zone as the word before a bare spot.
 */
#include "core/tables/table_zones.h"

#include "base/json.h"

#include <nlohmann/json.hpp>

namespace core {

namespace {

const QString kDefaultUnit = QStringLiteral("ໂຕະ");

// A value that is not a string gives its JSON text, so a zone named by the number 12 reads as
// "12".
QString textOf(const base::Json &v)
{
    if (v.is_null())
        return {};
    if (v.is_string())
        return base::toQ(v.get<std::string>());
    return base::toQ(v.dump());
}

std::optional<TableZone> zoneFromJson(const base::Json &v)
{
    if (!v.is_object())
        return std::nullopt;
    TableZone z;
    z.name = v.contains("name") ? textOf(v["name"]).trimmed() : QString();
    if (z.name.isEmpty())
        return std::nullopt;
    z.id = v.contains("id") && !v["id"].is_null() ? textOf(v["id"]) : z.name;
    z.numbers = v.contains("numbers") ? textOf(v["numbers"]) : QString();
    z.plain = v.contains("plain") && v["plain"].is_boolean() && v["plain"].get<bool>();
    // The colour is not kept, but a wrong kind throws, which makes zonesFromJson give up the whole
    // list and not just this zone.
    if (v.contains("color") && !v["color"].is_null() && !v["color"].is_number())
        throw base::DecodeError(QStringLiteral("zone color"));
    return z;
}

} // namespace

TableZone legacyZone(const QString &unitLabel, const QString &numbers)
{
    TableZone z;
    z.id = QStringLiteral("main");
    z.name = unitLabel.trimmed().isEmpty() ? kDefaultUnit : unitLabel.trimmed();
    z.numbers = numbers.trimmed();
    z.plain = true;
    return z;
}

QList<TableZone> zonesFromJson(const std::optional<QString> &zonesJson, const QString &tableNumbers,
        const QString &unitLabel)
{
    QList<TableZone> zones;
    if (const auto parsed = base::tryParseJson(zonesJson.value_or(QString()).toUtf8());
            parsed && parsed->is_array()) {
        try {
            for (const base::Json &element : *parsed)
                if (auto z = zoneFromJson(element))
                    zones.append(*z);
        } catch (...) {
            // Zones read before the fault go too, so the legacy zone replaces the list as a whole.
            zones.clear();
        }
    }
    if (zones.isEmpty())
        zones.append(legacyZone(unitLabel, tableNumbers));
    return zones;
}

QString tableDisplay(const QString &tableName, const QList<TableZone> &zones)
{
    QString key = tableName.trimmed();
    if (key.startsWith(u"Table "))
        key = key.mid(6).trimmed();
    if (key.isEmpty())
        return {};
    // The blank must follow the name: with a zone "VIP", the key "VIP 3" matches and "VIP3" does
    // not.
    for (const TableZone &z : zones)
        if (!z.plain && key.startsWith(z.name + u' '))
            return key;
    const TableZone *zone = nullptr;
    for (const TableZone &z : zones)
        if (z.plain) {
            zone = &z;
            break;
        }
    if (!zone && !zones.isEmpty())
        zone = &zones.first();
    const QString name = zone ? zone->name : kDefaultUnit;
    // A key that already begins with the word stays as it is, so "ໂຕະ 5" does not get the word
    // twice.
    if (key.startsWith(name))
        return key;
    return name + u' ' + key;
}

} // namespace core
