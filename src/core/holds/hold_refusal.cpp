/*
 * Builds the two ready-made refusals, for a closed and a vanished ticket, with a message only.
 */
#include "core/holds/hold_refusal.h"

namespace core {

HoldRefusal HoldRefusal::closed()
{
    return HoldRefusal(QStringLiteral("ໃບນີ້ປິດແລ້ວ (ລູກຄ້າຮັບແລ້ວ ຫຼື ຍົກເລີກແລ້ວ) — ປ່ຽນແປງບໍ່ໄດ້"));
}

HoldRefusal HoldRefusal::missing()
{
    return HoldRefusal(QStringLiteral("ບໍ່ພົບໃບນີ້ແລ້ວ — ອາດຖືກລຶບໄປ"));
}

} // namespace core
