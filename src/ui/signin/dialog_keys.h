#pragma once

// The keyboard of the sign-in journey's dialogs, which a newcomer drives from the keyboard
// as much as by taps: the dialog opens with `enter` focused, so Enter presses it; Escape
// closes the dialog as it allows; and when it closes the focus goes back to `returnTo`, the
// field that was being typed in (when it still exists and shows), rather than nowhere.

class QPushButton;
class QWidget;

namespace ui {

class ModalDialog;

// Call after the dialog has opened. `enter` may be null (the dialog keeps its focus);
// `returnTo` may be null (the focus is left where the pages put it).
void bindDialogKeys(ModalDialog *dialog, QPushButton *enter, QWidget *returnTo);

// The field of `page` that has the keyboard focus, else `fallback`.
QWidget *typingField(QWidget *page, QWidget *fallback);

} // namespace ui
