#include "ui/kit/chips.h"

#include "ui/kit/style_role.h"

#include <QPushButton>
#include <QSignalBlocker>

namespace ui::kit {

QPushButton *makeChip(const QString &key, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    setRole(button, QStringLiteral("typeTile"));
    button->setCheckable(true);
    return button;
}

void selectChip(QAbstractButton *button, bool on)
{
    const QSignalBlocker block(button);
    button->setChecked(on);
    setState(button, "selected", on);
}

} // namespace ui::kit
