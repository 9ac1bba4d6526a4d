/*
 * Builds the labels, scrolling sheet bodies, type badges and short dates used by the ticket pages.
 * The functions keep no state; the widgets they create are handed to the parent or sheet passed
 * in.
 */
#include "ui/tickets/ticket_widgets.h"

#include "core/tickets/ticket.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/theme/style_role.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

QLabel *ticketLabel(const QString &text, const QString &name, QWidget *parent, const QString &role)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    if (!role.isEmpty())
        kit::setRole(l, role);
    return l;
}

QWidget *ticketSheetBody(ModalDialog *sheet, const QString &name, int maxWidth)
{
    sheet->setObjectName(name);
    sheet->setMaxCardWidth(maxWidth);
    sheet->setMaxCardHeightRatio(0.92);
    kit::setRole(sheet->card(), QStringLiteral("sheetCard"));
    // The layout installs itself on the card, so the card must not have one yet.
    auto *outer = new QVBoxLayout(sheet->card());
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(sheet->card());
    outer->addWidget(sheet->setScrollBody(body, name + QStringLiteral("-scroll")));
    return body;
}

kit::IconBadge *ticketTypeBadge(const core::TicketType *type, int side, QWidget *parent)
{
    // Declared outside the choice below because t may refer to it until the function returns.
    const core::TicketType fallback;
    const core::TicketType &t = type ? *type : fallback;
    auto *badge = new kit::IconBadge(materialGlyph(t.iconName()), -1, parent);
    // Whole-number division sizes the glyph at just over half the side: 72 gives 39, 56 gives 30
    // and 40 gives 22.
    badge->setFont(materialFont(side * 11 / 20));
    badge->setFixedSize(side, side);
    QColor fill = t.colorValue();
    fill.setAlpha(40);
    badge->setColors(fill, t.colorValue());
    return badge;
}

QString ticketDayTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM HH:mm"));
}

} // namespace ui
