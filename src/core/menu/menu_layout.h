#pragma once

// How the offered items are arranged: by group in group order, and inside a group in the
// order of the entry table, whatever order the POS screen offered them in. Also the object
// names ("keys") of the menu's rows, which screen tests and the getting-started tour find.

#include "core/menu/menu_group.h"
#include "core/menu/menu_hidden_set.h"
#include "core/menu/menu_item_data.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

struct MenuSection
{
    MenuGroup group;
    QList<MenuItemData> items;
};

// Groups that hold at least one visible offered item, in group order. A later item with the
// same id replaces an earlier one; ids outside the table are left out.
QList<MenuSection> groupMenu(const QList<MenuItemData> &items, const MenuIdSet &hidden);

// Offered items that the hidden set leaves out (always-shown ids do not count).
int hiddenOfferedCount(const QList<MenuItemData> &items, const MenuIdSet &hidden);

// The ids of the offered items, in offered order.
QStringList offeredIds(const QList<MenuItemData> &items);

// Ids of `available` that belong to `group`, in table order.
QStringList menuIdsOfGroup(MenuGroup group, const MenuIdSet &available);

QString menuRowKey(const QString &id); // "menu-<id>"
QString menuToggleKey(const QString &id); // "menu-toggle-<id>"
inline constexpr char kGroupedMenuKey[] = "grouped-menu";
inline constexpr char kMenuEditKey[] = "menu-edit";
inline constexpr char kMenuShowAllKey[] = "menu-show-all";
inline constexpr char kMenuSaveKey[] = "menu-save";

} // namespace core
