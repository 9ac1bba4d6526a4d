#pragma once

// Choice chips: checkable tiles of which a group shows one (or some) as selected. The look
// follows the "selected" state, set without sending the button's own toggled signal. A chip
// is chosen by a tap, a key, or an accessibility press or toggle: each is a click, and
// clicked is the one signal callers act on.

#include <QString>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace ui::kit {

// A checkable chip named `key` (its objectName); its accessible name is its text.
QPushButton *makeChip(const QString &key, const QString &text, QWidget *parent);
// Shows `button` as chosen or not, without emitting toggled/clicked.
void selectChip(QAbstractButton *button, bool on);

} // namespace ui::kit
