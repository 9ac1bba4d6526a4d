/*
 * Builds the kitchen display's labels and surfaces by writing colours into widget palettes, and
 * turns a left-button release inside a frame into a tap. The glyph and text labels set only their
 * ink, so the surface behind them shows through.
 */
#include "ui/kitchen/kitchen_widgets.h"

#include "ui/kit/theme/material_icons.h"

#include <QLabel>
#include <QMouseEvent>

namespace ui::kitchen {

void paint(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Button, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    widget->setPalette(p);
    // A plain child widget does not fill its background by itself; without this the Window colour
    // set above would not show.
    widget->setAutoFillBackground(true);
}

void paintText(QWidget *widget, const QColor &text)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    widget->setPalette(p);
}

QLabel *glyph(const QString &icon, int px, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(materialGlyph(icon), parent);
    label->setFont(materialFont(px));
    paintText(label, color);
    return label;
}

QLabel *text(const QString &value, int px, bool bold, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    paintText(label, color);
    return label;
}

TapFrame::TapFrame(QWidget *parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A release dragged outside the frame, or one of another button, is no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

} // namespace ui::kitchen

#include "moc_kitchen_widgets.cpp"
