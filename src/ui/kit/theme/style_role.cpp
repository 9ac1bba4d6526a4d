/*
 * Stores roles and state flags as dynamic properties and has the style polish the widget again
 * after a change. Unchanged values return early, which spares the cost of a restyle.
 */
#include "ui/kit/theme/style_role.h"

#include <QLabel>

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace ui::kit {

namespace {

void restyle(QWidget *widget)
{
    // Qt applies a style sheet's property selectors at polish time only.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

void setRole(QWidget *widget, const QString &role)
{
    if (widget->property("uiRole").toString() == role)
        return;
    widget->setProperty("uiRole", role);
    restyle(widget);
}

QString roleOf(const QWidget *widget)
{
    return widget->property("uiRole").toString();
}

void setState(QWidget *widget, const char *name, bool on)
{
    // An unset property also reads as false, so isValid() lets the first "off" be stored; a
    // selector that tests for "false" can then match.
    if (widget->property(name).toBool() == on && widget->property(name).isValid())
        return;
    widget->setProperty(name, on);
    restyle(widget);
}

QLabel *makeNote(const QString &text, QWidget *parent, const QString &role)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    setRole(label, role);
    return label;
}

} // namespace ui::kit
