/*
 * Saves the table plan on the device first and then, for a signed-in shop, in its shop document,
 * so the device has the new plan even if the merge fails.
 */
#include "data/tables/zone_settings.h"

#include "core/docstore/firebase_firestore.h"
#include "core/tables/table_prefs.h"

#include <nlohmann/json.hpp>

namespace data {

QCoro::Task<> ZoneSettingsStore::save(QString shopId, QList<core::TableZone> zones,
        QString unitLabel, QString tableNumbers) const
{
    // Copied before the first suspension: nothing of `this` is read after it.
    core::FirebaseFirestore &docs = *_docs;
    // Done before any await, so the preferences are already written when the caller gets the task.
    core::writeTablePlan(*_prefs, zones, unitLabel, tableNumbers);
    if (shopId.isEmpty())
        co_return;
    base::Json fields = base::Json::object();
    fields["tableZones"] = core::zonesToJsonValue(zones);
    fields["unitLabel"] = unitLabel.toStdString();
    fields["tableNumbers"] = tableNumbers.toStdString();
    co_await docs.collection(QStringLiteral("shops"))
            .doc(shopId)
            .set(std::move(fields), core::SetOptions::merged());
}

} // namespace data
