/*
 * Renders a push pass as one line of Lao text, leaving out held and parkedReason.
 */
#include "local_core/sync/sync_report.h"

namespace local_core {

QString SyncReport::text() const
{
    QString out = QStringLiteral("ສົ່ງ %1 · ລົ້ມ %2 · ຄ້າງ %3").arg(pushed).arg(failed).arg(parked);
    if (stopped)
        out += QStringLiteral(" · ຢຸດກາງທາງ: ") + message.value_or(QString());
    return out;
}

} // namespace local_core
