/*
 * Builds the one-line summary of a pull, leaving out `pages`, `more` and `products`.
 */
#include "local_core/sync/pull_report.h"

namespace local_core {

QString PullReport::text() const
{
    QString out = QStringLiteral("ດຶງລົງ %1 · ຂ້າມ %2").arg(applied).arg(skipped);
    if (quarantined > 0)
        out += QStringLiteral(" · ແຍກໄວ້ %1").arg(quarantined);
    // A message that is set but empty still adds the suffix.
    if (message)
        out += QStringLiteral(" · ຢຸດ: ") + *message;
    return out;
}

} // namespace local_core
