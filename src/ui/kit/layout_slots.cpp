/*
 * Swaps or empties the widgets of a layout; deleteLater defers each deletion, so a widget can be
 * replaced from its own signal handler.
 */
#include "ui/kit/layout_slots.h"

#include <QBoxLayout>
#include <QWidget>

namespace ui::kit {

void replaceBody(QBoxLayout *layout, QWidget *&current, QWidget *next, int stretch)
{
    if (current) {
        layout->removeWidget(current);
        current->hide();
        current->deleteLater();
    }
    current = next;
    layout->addWidget(current, stretch);
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt passes ownership of the item, but not of its widget.
        delete item;
    }
}

} // namespace ui::kit
