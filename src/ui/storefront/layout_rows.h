#pragma once

// Rows of a list that is built again from its data after a change.

#include <QLayout>
#include <QWidget>

namespace ui {

// Empties `layout`. Each row leaves the widget tree at once, so a lookup by name finds only
// the rows built next, and is deleted once the click that may have started this is over.
inline void clearRows(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace ui
