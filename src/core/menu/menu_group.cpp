/*
 * Keeps the labels and accent of each menu group in one table, from which both the label and the
 * accent lookups answer.
 */
#include "core/menu/menu_group.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

struct GroupInfo
{
    QString lo;
    QString en;
    quint32 accent;
};

const GroupInfo &infoOf(MenuGroup group)
{
    // Indexed by the enum's value, so the rows must follow the order of MenuGroup: Money is 2 and
    // takes the third row. A group added to the enum needs its row at the same position, or the
    // index runs past the end.
    static const GroupInfo infos[] = {
            {u"ຂາຍ"_s, u"Sell"_s, 0xFFF57C00},
            {u"ອອນລາຍ"_s, u"Online"_s, 0xFFD81B60},
            {u"ເງິນ & ລາຍງານ"_s, u"Money & reports"_s, 0xFF2E7D32},
            {u"ລູກຄ້າ"_s, u"Customers"_s, 0xFF1E88E5},
            {u"ສິນຄ້າ & ສາງ"_s, u"Products & stock"_s, 0xFF7E57C2},
            {u"ຮ້ານ"_s, u"Shop"_s, 0xFF607D8B},
    };
    return infos[static_cast<int>(group)];
}

} // namespace

const QList<MenuGroup> &menuGroups()
{
    static const QList<MenuGroup> groups = {MenuGroup::Sell, MenuGroup::Online, MenuGroup::Money,
            MenuGroup::Customers, MenuGroup::Products, MenuGroup::Shop};
    return groups;
}

QString menuGroupLabel(MenuGroup group, const QString &lang)
{
    const GroupInfo &info = infoOf(group);
    return pickLang(lang, info.lo, info.en);
}

quint32 menuGroupAccent(MenuGroup group)
{
    return infoOf(group).accent;
}

} // namespace core
