#pragma once

// The side menu of the POS screen: the offered items grouped and ordered by the menu table,
// hidden ones left out, and at the end an optional edit-menu row that hands the offered ids to
// the caller. A stateless view: the caller builds a new one when its inputs change.

#include "core/menu/menu_hidden_set.h"
#include "core/menu/menu_item_data.h"

#include <QList>
#include <QScrollArea>
#include <QStringList>

#include <functional>

namespace ui {

class GroupedMenu : public QScrollArea
{
    Q_OBJECT
public:
    using EditAction = std::function<void(const QStringList &offeredIds)>;

    // `onEdit` empty: no edit row. `current` is the menu id of the screen showing the menu.
    GroupedMenu(QList<core::MenuItemData> items, core::MenuIdSet hidden, QString lang,
            QString current, EditAction onEdit = {}, QWidget *parent = nullptr);
};

} // namespace ui
