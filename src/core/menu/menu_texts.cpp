/*
 * Builds the wording for the menu and its editor. Each function hands pickLang a Lao and an
 * English text, in that order, and fills in the count afterwards, so both wordings of a counted
 * text need their own %1.
 */
#include "core/menu/menu_texts.h"

#include "core/menu/menu_group.h"

using namespace Qt::StringLiterals;

namespace core {

QString menuBadgeText(int n, const QString &lang)
{
    return pickLang(lang, u"%1 ໃໝ່"_s, u"%1 new"_s).arg(n);
}

QString editMenuRowTitle(int hiddenCount, const QString &lang)
{
    // Zero returns early because its wording has no %1, and QString::arg() warns when there is no
    // marker to fill.
    if (hiddenCount == 0)
        return pickLang(lang, u"ແກ້ເມນູ · ເຊື່ອງສິ່ງທີ່ບໍ່ໃຊ້"_s, u"Edit menu"_s);
    return pickLang(lang, u"ແກ້ເມນູ · ເຊື່ອງ %1 ລາຍການ"_s, u"Edit menu · %1 hidden"_s).arg(hiddenCount);
}

QString menuSaveLabel(int hiddenCount, const QString &lang)
{
    if (hiddenCount == 0)
        return pickLang(lang, u"ບັນທຶກ"_s, u"Save"_s);
    return pickLang(lang, u"ບັນທຶກ · ເຊື່ອງ %1 ລາຍການ"_s, u"Save · %1 hidden"_s).arg(hiddenCount);
}

QString menuEditorTitle(const QString &lang)
{
    return pickLang(lang, u"ແກ້ເມນູ"_s, u"Edit menu"_s);
}

QString menuShowAllLabel(const QString &lang)
{
    return pickLang(lang, u"ສະແດງທັງໝົດ"_s, u"Show all"_s);
}

QString menuEditorExplanation(const QString &lang)
{
    // Adjacent literals join into one string; only the Lao text contains a line break.
    return pickLang(lang,
            u"ປິດສິ່ງທີ່ຮ້ານບໍ່ໄດ້ໃຊ້ — ເມນູຈະສັ້ນລົງ ສຳລັບທຸກຄົນໃນຮ້ານ.\n"
            u"ບໍ່ລຶບຂໍ້ມູນຫຍັງ · ເປີດຄືນໄດ້ທຸກເວລາ"_s,
            u"Turn off what your shop doesn't use — the menu gets shorter for everyone "
            u"in the shop. Nothing is deleted; turn it back on any time."_s);
}

QString menuAlwaysShownText(const QString &lang)
{
    return pickLang(lang, u"ສະແດງສະເໝີ"_s, u"Always shown"_s);
}

} // namespace core
