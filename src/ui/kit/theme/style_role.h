#pragma once

// How screens ask the theme for a look: a widget carries a role (the "uiRole" property) or a
// state flag, and AppTheme's one style sheet says what each role looks like. Screens set no
// colours themselves. Event-loop thread only.

#include <QString>

class QLabel;
class QWidget;

namespace ui::kit {

// Sets the widget's "uiRole" and restyles it when it is already shown.
void setRole(QWidget *widget, const QString &role);
QString roleOf(const QWidget *widget);

// Turns a boolean state property (such as "selected") on or off and restyles the widget.
void setState(QWidget *widget, const char *name, bool on);

// A word-wrapped label of `role` (a note, a caption, a figure's line).
QLabel *makeNote(const QString &text, QWidget *parent, const QString &role = QStringLiteral("muted"));

} // namespace ui::kit
