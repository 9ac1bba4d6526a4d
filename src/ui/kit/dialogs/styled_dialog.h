#pragma once

// The framed dialog of the product editors and the restock dialog: a brand-orange title band
// (icon, title, close button "styledDialogClose" that closes without a result), the caller's
// content scrolling in the middle, and a bottom row with the optional secondary button and the
// primary button stretched across the rest. At most 460 wide and 86 % of the window high.
// The caller connects its buttons and opens the dialog (open(context)); it owns the content.

#include "ui/kit/dialogs/modal_dialog.h"

class QPushButton;
class QScrollArea;

namespace ui {

class StyledDialog : public ModalDialog
{
    Q_OBJECT
public:
    StyledDialog(QWidget *content, const QString &icon, QPushButton *primaryButton,
            const QString &title, QPushButton *secondaryButton = nullptr);

protected:
    int cardHeightForWidth(int width) const override;

private:
    QWidget *_band;
    QScrollArea *_scroll;
    QWidget *_content;
    QWidget *_buttons;
};

// Builds the dialog; the caller opens it.
StyledDialog *styledDialog(QWidget *content, const QString &icon, QPushButton *primaryButton,
        const QString &title, QPushButton *secondaryButton = nullptr);

} // namespace ui
