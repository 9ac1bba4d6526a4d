#pragma once

// The zones part of saving the shop configuration: the device keeps the zone list as the
// preference `table_zones` (beside `unit_label` and `table_numbers`), and the shop document,
// the authority every device reads, gets `tableZones`, `unitLabel` and `tableNumbers` merged
// in. Until save runs, zone edits live only in the open dialog. Holds the device preferences
// and the document store it was handed (both borrowed, living as long as the program). UI
// thread.

#include "base/prefs.h"
#include "core/tables/table_zone.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

namespace core {
class FirebaseFirestore;
}

namespace data {

class ZoneSettingsStore
{
public:
    ZoneSettingsStore(base::Prefs &prefs, core::FirebaseFirestore &docs)
        : _prefs(&prefs)
        , _docs(&docs)
    {
    }

    base::Prefs &prefs() const { return *_prefs; }

    // Writes the preferences at once; merges into shops/<shopId> when a shop is signed in
    // (shopId not empty). The store may go while the merge is under way.
    QCoro::Task<> save(QString shopId, QList<core::TableZone> zones, QString unitLabel,
            QString tableNumbers) const;

private:
    base::Prefs *_prefs;
    core::FirebaseFirestore *_docs;
};

} // namespace data
