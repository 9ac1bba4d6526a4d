#pragma once

// The fixed table of side-menu entries: one row per menu id, in display order within each
// group. The POS screen decides which of them a user is offered; this table only names,
// groups and orders them.

#include "core/menu/menu_group.h"

#include <QList>
#include <QString>

namespace core {

struct MenuEntry
{
    MenuGroup group = MenuGroup::Shop;
    QString icon; // Material icon name
    QString lo;
    QString en;

    QString label(const QString &lang) const { return pickLang(lang, lo, en); }
};

struct MenuEntryRow
{
    QString id;
    MenuEntry entry;
};

// The 39 rows in table order.
const QList<MenuEntryRow> &menuEntries();

// The row of `id`, or null when the id is not in the table.
const MenuEntry *findMenuEntry(const QString &id);

} // namespace core
