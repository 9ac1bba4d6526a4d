/*
 * Gives buttons their look through a dynamic "variant" property that the style sheet selects on,
 * with variantName as the one mapping from kind to name.
 */
#include "ui/kit/inputs/buttons.h"

#include "ui/kit/theme/material_icons.h"

#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace ui::kit {

QString variantName(ButtonKind kind)
{
    // The names must match the style sheet's selectors; Secondary is "outlined" there. A value
    // outside the enum falls through to a null string.
    switch (kind) {
    case ButtonKind::Primary:
        return QStringLiteral("primary");
    case ButtonKind::Secondary:
        return QStringLiteral("outlined");
    case ButtonKind::Danger:
        return QStringLiteral("danger");
    case ButtonKind::Text:
        return QStringLiteral("text");
    case ButtonKind::OnBrand:
        return QStringLiteral("onBrand");
    }
    return {};
}

void setButtonKind(QPushButton *button, ButtonKind kind)
{
    button->setProperty("variant", variantName(kind));
    // A changed property does not restyle a button already polished, so its style is taken off and
    // applied again.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

QPushButton *makeButton(ButtonKind kind, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", variantName(kind));
    return button;
}

// The caller places the button and connects its click.
QToolButton *makeIconButton(const QString &objectName, const QString &icon, const QColor &color,
        QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(materialIcon(icon, color));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace ui::kit
