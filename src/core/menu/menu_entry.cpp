/*
 * Expands the entry macro into one static list and indexes that list by id. The index holds
 * pointers into the list, which stay valid because the list is const and lives as long as the
 * program.
 */
#include "core/menu/menu_entry.h"

#include <QHash>

namespace core {

const QList<MenuEntryRow> &menuEntries()
{
// Drops page and offer, so their names need not resolve in this layer.
#define VEXLO_MENU_ENTRY_ROW(id, group, icon, lo, en, page, offer) \
    {QStringLiteral(id), {MenuGroup::group, QStringLiteral(icon), QStringLiteral(lo), QStringLiteral(en)}},
    static const QList<MenuEntryRow> rows = {VEXLO_MENU_ENTRIES(VEXLO_MENU_ENTRY_ROW)};
#undef VEXLO_MENU_ENTRY_ROW
    return rows;
}

const MenuEntry *findMenuEntry(const QString &id)
{
    static const QHash<QString, const MenuEntry *> index = [] {
        QHash<QString, const MenuEntry *> out;
        for (const MenuEntryRow &row : menuEntries())
            out.insert(row.id, &row.entry);
        return out;
    }();
    return index.value(id, nullptr);
}

} // namespace core
