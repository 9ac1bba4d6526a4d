/*
 * Stores the zone settings on the device first and then, for a signed-in shop, in its document.
 */
#include "core/tables/zone_settings.h"

#include "core/docstore/firebase_firestore.h"
#include "core/tables/table_prefs.h"

#include <nlohmann/json.hpp>

namespace core {

QCoro::Task<> saveZoneSettings(base::Prefs &prefs, QString shopId, QList<TableZone> zones,
        QString unitLabel, QString tableNumbers)
{
    // Runs before the coroutine can suspend, and prefs is not used after the co_await; the other
    // arguments are held by value across it.
    writeTablePlan(prefs, zones, unitLabel, tableNumbers);
    if (shopId.isEmpty())
        co_return;
    base::Json fields = base::Json::object();
    fields["tableZones"] = zonesToJsonValue(zones);
    fields["unitLabel"] = unitLabel.toStdString();
    fields["tableNumbers"] = tableNumbers.toStdString();
    co_await FirebaseFirestore::instance()
            .collection(QStringLiteral("shops"))
            .doc(shopId)
            .set(std::move(fields), SetOptions::merged());
}

} // namespace core
