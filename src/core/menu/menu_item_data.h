#pragma once

// One item the POS screen offers in its side menu, after its own permission and configuration
// checks: the menu arranges, labels and hides what it is given and decides nothing else.

#include "core/menu/menu_entry.h"

#include <QString>

#include <functional>
#include <optional>

namespace core {

struct MenuItemData
{
    QString id; // a menu id of menuEntries()
    std::function<void()> onTap;
    int badge = 0;
    std::optional<QString> note;

    // The table row of `id`. An id outside the table is a programming error: it is logged and
    // a stand-in row labelled with the id itself is returned, so the menu still draws.
    MenuEntry entry() const;
};

} // namespace core
