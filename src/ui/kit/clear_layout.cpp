/*
 * Empties a layout depth first: the widget or the nested layout's contents go before the item
 * itself.
 */
#include "ui/kit/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace ui::kit {

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace ui::kit
