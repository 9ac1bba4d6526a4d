/*
 * Arranges the offered items into the sections the side menu draws, and answers smaller questions
 * about the same ids. The entry table drives the walk and the offered items are only looked up by
 * id, which is what makes the result independent of the offered order.
 */
#include "core/menu/menu_layout.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace core {

QList<MenuSection> groupMenu(const QList<MenuItemData> &items, const MenuIdSet &hidden)
{
    QHash<QString, const MenuItemData *> byId;
    // The map points into items, so nothing is copied until an item is placed in a section.
    for (const MenuItemData &item : items)
        byId.insert(item.id, &item);

    QList<MenuSection> sections;
    for (MenuGroup group : menuGroups()) {
        MenuSection section{group, {}};
        for (const MenuEntryRow &row : menuEntries()) {
            if (row.entry.group != group)
                continue;
            const MenuItemData *item = byId.value(row.id, nullptr);
            if (item && !isMenuIdHidden(row.id, hidden))
                section.items << *item;
        }
        if (!section.items.isEmpty())
            sections << std::move(section);
    }
    return sections;
}

// Counts items as offered, so an id offered twice counts twice, although groupMenu would show it
// once.
int hiddenOfferedCount(const QList<MenuItemData> &items, const MenuIdSet &hidden)
{
    int n = 0;
    for (const MenuItemData &item : items) {
        if (isMenuIdHidden(item.id, hidden))
            ++n;
    }
    return n;
}

QStringList offeredIds(const QList<MenuItemData> &items)
{
    QStringList ids;
    for (const MenuItemData &item : items)
        ids << item.id;
    return ids;
}

QStringList menuIdsOfGroup(MenuGroup group, const MenuIdSet &available)
{
    QStringList ids;
    for (const MenuEntryRow &row : menuEntries()) {
        if (row.entry.group == group && available.contains(row.id))
            ids << row.id;
    }
    return ids;
}

QString menuRowKey(const QString &id)
{
    return u"menu-"_s + id;
}

QString menuToggleKey(const QString &id)
{
    return u"menu-toggle-"_s + id;
}

} // namespace core
