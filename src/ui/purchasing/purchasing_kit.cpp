/*
 * Builds the widgets the purchasing views are put together from. Each builder returns a new widget
 * under the given parent and takes over the child widgets it is handed, so a caller can pass them
 * without a parent. Colours are mostly not set here: a record's tone goes through shadeOf to a
 * shade, and the shade names a theme role.
 */
#include "ui/purchasing/purchasing_kit.h"

#include "ui/kit/widgets/card.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::purchasing {

using core::purchasing::Tone;

// There is no default label, so a compiler that checks enum switches can report a tone added
// later; Grey, and a value outside the enumerators, reach the final return.
kit::Shade shadeOf(Tone tone)
{
    switch (tone) {
    case Tone::Green:
        return kit::Shade::Green;
    case Tone::Amber:
        return kit::Shade::Amber;
    case Tone::Blue:
        return kit::Shade::Blue;
    case Tone::Red:
        return kit::Shade::Red;
    case Tone::Orange:
        return kit::Shade::Orange;
    case Tone::Grey:
        break;
    }
    return kit::Shade::Grey;
}

QScrollArea *page(const QList<QWidget *> &children, int maxWidth, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Needs no parent, since setWidget below makes the scroll area its owner.
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    auto *column = new QWidget(inner);
    column->setMaximumWidth(maxWidth);
    auto *list = new QVBoxLayout(column);
    for (QWidget *child : children)
        list->addWidget(child);
    // Takes the spare height, so a short page keeps its children at the top instead of spreading
    // them.
    list->addStretch(1);
    row->addStretch(1);
    // With stretches of 1, 100 and 1 the column gets nearly all of a narrow page. On one 1400 wide
    // it stops at a maxWidth of 980 and the side stretches share the rest equally, which centres
    // it.
    row->addWidget(column, 100);
    row->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

QWidget *heading(const QString &text, QWidget *trailing, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new kit::LaoLabel(text, kit::Tone::Strong, w);
    // Changes a copy of the label's own font, so everything but the size stays as LaoLabel set it.
    QFont f = title->font();
    f.setPixelSize(16);
    title->setFont(f);
    row->addWidget(title, 1);
    if (trailing) {
        trailing->setParent(w);
        row->addWidget(trailing);
    }
    return w;
}

QFrame *panel(QWidget *child, int padding, QWidget *parent)
{
    auto *card = new kit::Card(parent, kit::Card::Look::Outlined);
    card->body()->setContentsMargins(padding, padding, padding, padding);
    child->setParent(card);
    card->body()->addWidget(child);
    return card;
}

QLabel *pill(const QString &text, Tone tone, const QString &icon, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("purchasingPill"));
    label->setProperty("icon", icon);
    kit::setRole(label, kit::pillRole(shadeOf(tone)));
    return label;
}

QFrame *banner(const QString &text, const QString &icon, Tone tone, QWidget *action, QWidget *parent)
{
    auto *strip = new QFrame(parent);
    strip->setAttribute(Qt::WA_StyledBackground);
    kit::setRole(strip, kit::bannerRole(shadeOf(tone)));
    auto *row = new QHBoxLayout(strip);
    // An empty or unknown icon name adds no label, so the text starts at the left edge.
    if (!icon.isEmpty() && hasMaterialIcon(icon)) {
        auto *glyph = new QLabel(materialGlyph(icon), strip);
        glyph->setFont(materialFont(20));
        row->addWidget(glyph);
    }
    auto *label = new kit::LaoLabel(text, kit::Tone::Body, strip);
    // PurchasingScreen finds this label by its name to change the offline text later, so both
    // places must use the same name.
    label->setObjectName(QStringLiteral("purchasingBannerText"));
    row->addWidget(label, 1);
    if (action) {
        action->setParent(strip);
        row->addWidget(action);
    }
    return strip;
}

// A null window counts as narrow; 900 is wide and 899 is not.
bool wide(const QWidget *window)
{
    return window && window->width() >= kWideFrom;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    kit::setRole(line, QStringLiteral("divider"));
    return line;
}

QLabel *tintedBadge(const QString &icon, const QColor &color, QWidget *parent)
{
    auto *badge = new kit::IconBadge(materialGlyph(icon), -1, parent);
    // The tint is a copy, so the glyph keeps the full colour over its own faint background.
    QColor tint = color;
    tint.setAlphaF(0.12);
    badge->setFont(materialFont(20));
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setColors(tint, color);
    return badge;
}

} // namespace ui::purchasing
