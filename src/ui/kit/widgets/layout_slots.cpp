/*
 * Appends the new body at the layout's end, so it keeps its place only if the old one was last.
 */
#include "ui/kit/widgets/layout_slots.h"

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


} // namespace ui::kit
