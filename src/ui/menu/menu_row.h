#pragma once

// One row of the grouped side menu: the entry's icon in its group's accent colour, the label in
// the current language, an optional "new" badge and an optional note. The row of the screen
// that shows the menu is highlighted. Clicking runs the item's action.

#include "core/menu/menu_item_data.h"

#include <QPushButton>

namespace ui {

class MenuRow : public QPushButton
{
    Q_OBJECT
public:
    MenuRow(const core::MenuItemData &item, const QString &lang, bool current,
            QWidget *parent = nullptr);

    bool isCurrent() const { return _current; }

private:
    bool _current;
};

} // namespace ui
