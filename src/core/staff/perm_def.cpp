/*
 * Holds the permission rows as one constant table and answers lookups in it. buildTable creates
 * the rows through row(), permDefs keeps the single copy, and permDefByKey adds a hash of pointers
 * into that copy. Both are built on first use and not altered afterwards, which keeps the returned
 * pointers valid.
 */
#include "core/staff/perm_def.h"

#include <QHash>

namespace core {

namespace {

// The three flags are positional and easy to swap: manager default, cashier default, risky. The
// texts are UTF-8 literals, decoded once when the table is built.
PermDef row(const char *key, const char *group, const char *label, const char *desc, bool manager,
        bool cashier, bool risky)
{
    return PermDef{QString::fromUtf8(key), QString::fromUtf8(group), QString::fromUtf8(label),
            QString::fromUtf8(desc), manager, cashier, risky};
}

// Keys must be unique: the hash in permDefByKey would keep only the last row of a repeated key,
// while a walk over permDefs() would still meet both.
std::vector<PermDef> buildTable()
{
    // Short names keep the flag columns readable. Y, N, Y on sale.void means granted to managers,
    // withheld from cashiers, and risky. N, N, N on staff.manage leaves the action to Admin, whom
    // Perms lets through without reading the table, or to a personal override.
    constexpr bool Y = true;
    constexpr bool N = false;
    return {
            // A void takes a paid sale out of the day's takings, the classic way for cash to leave
            // the drawer unseen: cashiers may void only when the owner grants it.
            row("sale.void", "sale", "ຍົກເລີກບິນ", "ລຶບບິນທີ່ຂາຍໄປແລ້ວອອກຈາກຍອດ · ເປີດໃຫ້ທຸກຄົນຢູ່ — ແນະນຳໃຫ້ລ໋ອກ",
                    Y, N, Y),
            row("sale.edit", "sale", "ແກ້ໄຂບິນທີ່ຂາຍແລ້ວ",
                    "ປ່ຽນລາຍການ/ຈຳນວນ ໃນບິນເກົ່າ — ຫຼຸດຍອດລົງໄດ້ຄືກັນກັບຍົກເລີກ", Y, Y, Y),
            row("sale.paymethod", "sale", "ປ່ຽນວິທີຈ່າຍຂອງບິນເກົ່າ",
                    "ເຊັ່ນ ປ່ຽນ ເງິນສົດ ເປັນ ໂອນ — ເຮັດໃຫ້ເງິນໃນລິ້ນຊັກບໍ່ກົງ", Y, Y, Y),
            row("sale.discount", "sale", "ໃຫ້ສ່ວນຫຼຸດ", "ພິມສ່ວນຫຼຸດໃສ່ບິນຕອນຄິດເງິນ · ປິດແລ້ວຊ່ອງສ່ວນຫຼຸດຈະບໍ່ຂຶ້ນ", Y,
                    Y, Y),
            row("sale.wholesale", "sale", "ໂໝດຂາຍສົ່ງ", "ເປີດລາຄາສົ່ງໃຫ້ທັງບິນຕອນຄິດເງິນ", Y, Y, Y),
            row("sale.credit", "sale", "ຂາຍຕິດໜີ້", "ໃຫ້ລູກຄ້າເອົາເຄື່ອງໄປກ່ອນ ຈ່າຍພາຍຫຼັງ", Y, Y, Y),
            row("sale.backdate", "sale", "ບັນທຶກຂາຍຍ້ອນຫຼັງ", "ໃສ່ບິນຂອງມື້ກ່ອນ — ແກ້ຍອດເກົ່າໄດ້ ຈຶ່ງໃຫ້ແຕ່ເຈົ້າຂອງ", N,
                    N, N),
            row("product.add", "stock", "ເພີ່ມສິນຄ້າ", "ສ້າງສິນຄ້າ/ເມນູໃໝ່", Y, N, N),
            row("product.edit", "stock", "ແກ້ໄຂສິນຄ້າ ແລະ ລາຄາ", "ແກ້ຊື່ ລາຄາ ຕົ້ນທຶນ ຮູບ · ລວມທັງລຶບສິນຄ້າ", Y,
                    N, N),
            row("stock.manage", "stock", "ຈັດການສະຕັອກ", "ປັບຈຳນວນຄົງເຫຼືອ ນັບສະຕັອກ ນຳເຂົ້າ Excel", Y, N, N),
            row("stock.view", "stock", "ເບິ່ງສະຕັອກ (ແກ້ບໍ່ໄດ້)",
                    "ເປີດໜ້າຄັງສິນຄ້າ ເບິ່ງຈຳນວນຄົງເຫຼືອ ແລະ ປະຫວັດ — ບໍ່ມີປຸ່ມເຕີມ/ຕັດ/ນັບ/ນຳເຂົ້າ", N, N, N),
            row("purchasing", "stock", "ຈັດຊື້ & ໜີ້ຜູ້ສະໜອງ", "ສັ່ງຊື້ ຮັບເຄື່ອງເຂົ້າສະຕັອກ ແລະ ໜີ້ຮ້ານສົ່ງ", N, N, N),
            row("promo.manage", "stock", "ໂປຣໂມຊັນ", "ຕັ້ງສ່ວນຫຼຸດອັດຕະໂນມັດ ຊື້1ແຖມ1 ແລະ ອື່ນໆ", Y, N, N),
            row("report.view", "money", "ເຫັນລາຍງານຍອດຂາຍ", "ເປີດໜ້າລາຍງານ ແລະ ເຫັນຍອດຂາຍ", Y, N, N),
            row("report.profit", "money", "ເຫັນຕົ້ນທຶນ ແລະ ກຳໄລ",
                    "ໃນລາຍງານ: ຕົ້ນທຶນສິນຄ້າ ແລະ ກຳໄລ · ປິດ = ເຫັນແຕ່ຍອດຂາຍ", Y, N, N),
            row("expense.manage", "money", "ລາຍຈ່າຍ", "ເພີ່ມ ແລະ ເບິ່ງ ລາຍຈ່າຍຂອງຮ້ານ", Y, Y, N),
            row("shift.close", "money", "ປິດກະ ແລະ ນັບເງິນ", "ປິດກະ ນັບເງິນໃນລິ້ນຊັກ ແລະ ສະຫຼຸບຍອດ", Y, Y, Y),
            row("member.manage", "manage", "ສະມາຊິກ ແລະ ແຕ້ມ", "ເພີ່ມ/ແກ້ລູກຄ້າສະມາຊິກ ແລະ ຂອງລາງວັນ", Y, N,
                    N),
            row("branch.switch", "manage", "ສະຫຼັບສາຂາ", "ຍ້າຍໄປຂາຍໃນນາມສາຂາອື່ນ", Y, N, N),
            row("table.qr", "manage", "QR ໂຕະ", "ສ້າງ/ພິມ QR ໃຫ້ລູກຄ້າສະແກນສັ່ງເອງ", Y, N, N),
            row("settings.shop", "manage", "ຕັ້ງຄ່າຮ້ານ", "ຊື່ຮ້ານ ສະກຸນເງິນ QR ຮັບເງິນ ແລະ ອື່ນໆ", Y, N, N),
            row("printer.setup", "manage", "ຕັ້ງເຄື່ອງພິມ",
                    "ຈັບຄູ່ເຄື່ອງພິມບິນ ຂະໜາດເຈ້ຍ ພິມອັດຕະໂນມັດ · ມີຜົນສະເພາະເຄື່ອງນີ້", Y, Y, N),
            row("staff.manage", "manage", "ຈັດການພະນັກງານ", "ເພີ່ມ/ລຶບພະນັກງານ ແລະ ຕັ້ງສິດ — ໃຫ້ແຕ່ຄົນທີ່ໄວ້ໃຈ", N,
                    N, N),
            row("ai.assistant", "manage", "ຜູ້ຊ່ວຍຮ້ານ AI", "ຖາມຂໍ້ມູນຮ້ານເປັນພາສາລາວ (ເຫັນຍອດຂາຍ)", Y, N, N),
    };
}

} // namespace

const std::vector<PermDef> &permDefs()
{
    static const std::vector<PermDef> table = buildTable();
    return table;
}

const PermDef *permDefByKey(const QString &key)
{
    // Points into the table above, which lives for the whole process.
    static const QHash<QString, const PermDef *> byKey = [] {
        QHash<QString, const PermDef *> map;
        // The loop variable must stay a reference, since the address of a copy would dangle.
        // Calling permDefs() inside this initialiser also completes the table before the hash, so
        // it is destroyed after it.
        for (const PermDef &d : permDefs())
            map.insert(d.key, &d);
        return map;
    }();
    return byKey.value(key, nullptr);
}

// The names must match the group texts in the rows exactly; a row in a new group needs a title
// here too, or its heading comes out empty.
QString permGroupTitle(const QString &group)
{
    if (group == u"sale")
        return QStringLiteral("ການຂາຍ");
    if (group == u"stock")
        return QStringLiteral("ສິນຄ້າ ແລະ ສະຕັອກ");
    if (group == u"money")
        return QStringLiteral("ເງິນ ແລະ ລາຍງານ");
    if (group == u"manage")
        return QStringLiteral("ຈັດການຮ້ານ");
    return {};
}

} // namespace core
