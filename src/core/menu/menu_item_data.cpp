/*
 * Resolves an item's id to a copy of its row in the entry table.
 */
#include "core/menu/menu_item_data.h"

#include "base/log.h"

namespace core {

MenuEntry MenuItemData::entry() const
{
    const MenuEntry *row = findMenuEntry(id);
    BASE_CHECK(row, return (MenuEntry{MenuGroup::Shop, QString(), id, id}));
    return *row;
}

} // namespace core
