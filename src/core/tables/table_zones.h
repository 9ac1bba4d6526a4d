#pragma once

// Seating zones as receipts and slips read them: the zone list kept in the preference
// `table_zones`, and the label printed for an order's table name. A shop that never defined
// zones has one plain zone made of its unit label and table numbers. Stateless; any thread.

#include <QList>
#include <QString>

#include <optional>

namespace core {

struct TableZone
{
    QString id;
    QString name; // trimmed, never empty; the prefix of the zone's spot keys
    QString numbers; // the spot list as typed
    bool plain = false; // spot keys are the bare spots, without the zone name
};

// The zone of the older settings: id "main", named by the trimmed unit label ("ໂຕະ" when
// empty), plain.
TableZone legacyZone(const QString &unitLabel, const QString &numbers);

// The zones of the preference text; the legacy zone when the text is absent, not a JSON list
// or holds no readable zone. Never fails.
QList<TableZone> zonesFromJson(const std::optional<QString> &zonesJson, const QString &tableNumbers,
        const QString &unitLabel);

// What a receipt prints for a table name: "Table " dropped; a key of a named (not plain) zone
// as it is; a bare key prefixed with the first plain zone's name ("5" → "ໂຕະ 5").
QString tableDisplay(const QString &tableName, const QList<TableZone> &zones);

} // namespace core
