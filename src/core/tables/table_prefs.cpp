/*
 * Keeps the shop's table plan as three text preferences and joins them into one TablePlan. Each
 * key pairs a reader, which supplies the default when no text is stored, with base::textJson for
 * writing; readTablePlan and writeTablePlan go through these keys.
 */
#include "core/tables/table_prefs.h"

namespace core {

namespace tablePrefs {

const base::PrefKey<QString> unitLabel{QLatin1String("unit_label"),
        [](const std::optional<base::Json> &stored) {
            const QString text = base::storedText(stored).value_or(QString());
            // An empty stored label counts as unset, so reading this key never gives an empty
            // text.
            return text.isEmpty() ? QStringLiteral("ໂຕະ") : text;
        },
        base::textJson};
const base::PrefKey<QString> tableNumbers{QLatin1String("table_numbers"),
        [](const std::optional<base::Json> &stored) { return base::storedText(stored).value_or(QString()); },
        base::textJson};
const base::PrefKey<QString> zonesText{QLatin1String("table_zones"),
        [](const std::optional<base::Json> &stored) { return base::storedText(stored).value_or(QString()); },
        base::textJson};

} // namespace tablePrefs

TablePlan readTablePlan(const base::Prefs &prefs)
{
    TablePlan plan;
    plan.unitLabel = tablePrefs::unitLabel.read(prefs);
    plan.tableNumbers = tablePrefs::tableNumbers.read(prefs);
    const QString zones = tablePrefs::zonesText.read(prefs);
    // Taken from the stored text, not from the parsed list, so it tells whether zones were saved
    // whatever zonesFromJson returns.
    plan.zonesSaved = !zones.isEmpty();
    // Needs the numbers and the label, so both are read first.
    plan.zones = zonesFromJson(zones, plan.tableNumbers, plan.unitLabel);
    return plan;
}

void writeTablePlan(base::Prefs &prefs, const QList<TableZone> &zones, const QString &unitLabel,
        const QString &tableNumbers)
{
    // All three keys are written on every call, so a caller changing one part must pass the other
    // two as they are.
    tablePrefs::zonesText.write(prefs, zonesToJson(zones));
    tablePrefs::unitLabel.write(prefs, unitLabel);
    tablePrefs::tableNumbers.write(prefs, tableNumbers);
}

} // namespace core
