#pragma once

// Small pieces the tickets pages share: a named label, a bottom sheet's scrolling body, and a
// type's badge in its own colour (the default colour and the admission ticket for a type that
// is gone). Event-loop thread.

#include <QString>

class QLabel;
class QWidget;

namespace core {
struct TicketType;
}

namespace ui {

class ModalDialog;

namespace kit {
class IconBadge;
}

QLabel *ticketLabel(const QString &text, const QString &name, QWidget *parent, const QString &role = {});
// Names the sheet, gives its card the sheet look and `maxWidth`, and returns the widget its
// content goes in, scrolled when the window is too low.
QWidget *ticketSheetBody(ModalDialog *sheet, const QString &name, int maxWidth);
kit::IconBadge *ticketTypeBadge(const core::TicketType *type, int side, QWidget *parent);
// "dd/MM HH:mm" of an epoch-millisecond time, local.
QString ticketDayTime(qint64 ms);

} // namespace ui
