/*
 * Holds the fixed table of kinds and finds entries in it by id. The lookups build on each other:
 * holdJobOf() searches the list from holdJobsOf(), which goes through holdKindOf() to
 * HoldKind::all(). An unknown id falls back to a first entry instead of failing, so callers get a
 * usable reference into the static table without checking.
 */
#include "core/holds/hold_kind.h"

namespace core {

namespace {

// Fixes the step ids, their order and the "ready" emoji for every kind, so a kind differs only in
// its wording and the other three emojis. The texts arrive as pointers at run time, hence
// fromUtf8() where QStringLiteral would need a literal.
QList<HoldJob> steps(const char *received, const char *receivedEmoji, const char *working,
        const char *workingEmoji, const char *waiting, const char *waitingEmoji,
        const char *ready)
{
    return {{QStringLiteral("received"), QString::fromUtf8(received),
                    QString::fromUtf8(receivedEmoji)},
            {QStringLiteral("working"), QString::fromUtf8(working), QString::fromUtf8(workingEmoji)},
            {QStringLiteral("waiting"), QString::fromUtf8(waiting), QString::fromUtf8(waitingEmoji)},
            {QStringLiteral("ready"), QString::fromUtf8(ready), QStringLiteral("✅")}};
}

} // namespace

const QList<HoldKind> &HoldKind::all()
{
    // Built once, on the first call, and then kept, so references to its kinds and jobs stay valid
    // while the program runs. The first entry is also the fallback of holdKindOf(): putting
    // another kind on top changes what unknown ids resolve to.
    static const QList<HoldKind> kinds = {
            {QStringLiteral("repair"), QStringLiteral("ຮ້ານແປງ / ສ້ອມແປງ"),
                    QStringLiteral("ໃບຮັບເຄື່ອງ"),
                    QStringLiteral("ຮຸ່ນ · IMEI/Serial · ອາການເສຍ · ອຸປະກອນທີ່ຮັບມາ"),
                    steps("ຮັບເຄື່ອງແລ້ວ", "📥", "ກຳລັງແປງ", "🔧", "ລໍຖ້າອາໄຫຼ່", "⏳",
                            "ແປງແລ້ວ ພ້ອມໃຫ້ຮັບ")},
            {QStringLiteral("preorder"), QStringLiteral("ສັ່ງລ່ວງໜ້າ (ເຄ້ກ · ດອກໄມ້ · ອາຫານ)"),
                    QStringLiteral("ໃບສັ່ງຈອງ"),
                    QStringLiteral("ຂະໜາດ · ລົດຊາດ/ສີ · ຂໍ້ຄວາມເທິງເຄ້ກ · ເວລາຮັບ"),
                    // The cook: woman, zero-width joiner, cooking.
                    steps("ຮັບອໍເດີແລ້ວ", "📝", "ກຳລັງເຮັດ", "\U0001F469\u200D\U0001F373",
                            "ລໍຖ້າວັດຖຸດິບ", "⏳", "ພ້ອມໃຫ້ຮັບແລ້ວ")},
            {QStringLiteral("laundry"), QStringLiteral("ຊັກ · ລີດ · ຊັກແຫ້ງ"),
                    QStringLiteral("ໃບຮັບຜ້າ"),
                    QStringLiteral("ຈຳນວນຊິ້ນ · ປະເພດຜ້າ · ສີ · ຮອຍເປື້ອນ"),
                    steps("ຮັບຜ້າແລ້ວ", "🧺", "ກຳລັງຊັກ/ລີດ", "🫧", "ລໍຖ້າແຫ້ງ", "⏳",
                            "ພ້ອມໃຫ້ຮັບແລ້ວ")},
            {QStringLiteral("tailor"), QStringLiteral("ຕັດຫຍິບ · ແປງເສື້ອ"),
                    QStringLiteral("ໃບຮັບຕັດ"),
                    QStringLiteral("ຂະໜາດທີ່ວັດ · ແບບ · ຜ້າ · ວັນລອງຊຸດ"),
                    steps("ຮັບວັດແທກແລ້ວ", "📏", "ກຳລັງຕັດຫຍິບ", "🧵", "ລໍຖ້າລອງຊຸດ", "👗",
                            "ພ້ອມໃຫ້ຮັບແລ້ວ")},
            {QStringLiteral("print"), QStringLiteral("ພິມ · ອອກແບບ · ປ້າຍ"),
                    QStringLiteral("ໃບຮັບງານ"),
                    QStringLiteral("ຂະໜາດ · ຈຳນວນ · ວັດສະດຸ · ແບບ/ໄຟລ໌"),
                    // The printer with its emoji presentation selector.
                    steps("ຮັບງານແລ້ວ", "📥", "ກຳລັງອອກແບບ/ພິມ", "\U0001F5A8\uFE0F",
                            "ລໍຖ້າລູກຄ້າຢືນຢັນແບບ", "⏳", "ພ້ອມໃຫ້ຮັບແລ້ວ")},
            {QStringLiteral("general"), QStringLiteral("ທົ່ວໄປ (ພັກບິນ)"),
                    QStringLiteral("ໃບພັກບິນ"), QStringLiteral("ລາຍລະອຽດ"),
                    steps("ຮັບແລ້ວ", "📥", "ກຳລັງດຳເນີນການ", "🔄", "ລໍຖ້າ", "⏳",
                            "ພ້ອມໃຫ້ຮັບແລ້ວ")},
    };
    return kinds;
}

const HoldKind &holdKindOf(const QString &kindId)
{
    const QList<HoldKind> &kinds = HoldKind::all();
    // The comparison is exact and case-sensitive: "Repair" is not found and takes the fallback
    // below.
    for (const HoldKind &k : kinds)
        if (k.id == kindId)
            return k;
    return kinds.first();
}

const QList<HoldJob> &holdJobsOf(const QString &kindId)
{
    return holdKindOf(kindId).jobs;
}

const HoldJob &holdJobOf(const QString &jobId, const QString &kindId)
{
    const QList<HoldJob> &jobs = holdJobsOf(kindId);
    // The same step reads differently per kind: "waiting" gives ⏳ for "laundry" but 👗 for
    // "tailor". An id outside the four steps, such as "picked", ends at "received", so a caller
    // that must tell it apart tests for it first, as holdHistoryLabel() does.
    for (const HoldJob &j : jobs)
        if (j.id == jobId)
            return j;
    return jobs.first();
}

} // namespace core
