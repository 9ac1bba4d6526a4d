#pragma once

// The device preferences of the shop's spots, each declared once: the spot word
// ("unit_label", "ໂຕະ" when missing or blank), the older spot list ("table_numbers") and the
// zone list ("table_zones", the text of zonesToJson; blank until zones were saved). The
// counter writes all three whenever it applies the shop configuration. Any thread.

#include "base/pref_key.h"
#include "base/prefs.h"
#include "core/tables/table_zone.h"

#include <QList>
#include <QString>

namespace core {

namespace tablePrefs {
extern const base::PrefKey<QString> unitLabel;
extern const base::PrefKey<QString> tableNumbers;
extern const base::PrefKey<QString> zonesText;
} // namespace tablePrefs

struct TablePlan
{
    QString unitLabel;
    QString tableNumbers;
    // The saved zones, else the one legacy zone of the unit label and spot list.
    QList<TableZone> zones;
    bool zonesSaved = false; // whether "table_zones" holds a list
};

TablePlan readTablePlan(const base::Prefs &prefs);
void writeTablePlan(base::Prefs &prefs, const QList<TableZone> &zones, const QString &unitLabel,
        const QString &tableNumbers);

} // namespace core
