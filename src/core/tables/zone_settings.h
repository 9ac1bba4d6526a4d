#pragma once

// The zones part of saving the shop configuration: the device keeps the zone list as the
// preference `table_zones` (beside `unit_label` and `table_numbers`), and the shop document,
// the authority every device reads, gets `tableZones`, `unitLabel` and `tableNumbers` merged
// in. Until this runs, zone edits live only in the open dialog. UI thread.

#include "base/prefs.h"
#include "core/tables/table_zone.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

namespace core {

// Writes the preferences at once; merges into shops/<shopId> when a shop is signed in
// (shopId not empty).
QCoro::Task<> saveZoneSettings(base::Prefs &prefs, QString shopId, QList<TableZone> zones,
        QString unitLabel, QString tableNumbers);

} // namespace core
