/*
 * Tags push buttons with the "variant" property that style sheet rules match on, at creation or
 * later on an existing button.
 */
#include "ui/kit/buttons.h"

#include <QPushButton>
#include <QStyle>

namespace ui::kit {

QString variantName(ButtonKind kind)
{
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
    // A value without a case gets an empty variant.
    return {};
}

void setButtonKind(QPushButton *button, ButtonKind kind)
{
    button->setProperty("variant", variantName(kind));
    // Qt does not match property selectors again when a property changes, so the button is
    // polished afresh to take its new look.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

QPushButton *makeButton(ButtonKind kind, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", variantName(kind));
    return button;
}

} // namespace ui::kit
