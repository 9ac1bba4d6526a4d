/*
 * Takes items out from the front until none is left, descending into nested layouts; a null layout
 * is ignored.
 */
#include "ui/kit/widgets/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace ui::kit {

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        // takeAt() hands the item over, and deleting it leaves its widget alone.
        delete item;
    }
}

} // namespace ui::kit
