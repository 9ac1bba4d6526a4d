#include "ui/signin/dialog_keys.h"

#include "ui/kit/dialogs/modal_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ui {

void bindDialogKeys(ModalDialog *dialog, QPushButton *enter, QWidget *returnTo)
{
    if (!dialog)
        return;
    if (enter) {
        // Outside a QDialog a button takes Enter only as an auto-default one.
        enter->setAutoDefault(true);
        enter->setFocus(Qt::OtherFocusReason);
    }
    if (!returnTo)
        return;
    QPointer<QWidget> field(returnTo);
    // The root window enables the pages again before finished() is emitted.
    QObject::connect(dialog, &ModalDialog::finished, returnTo, [field] {
        if (field && field->isVisible() && field->isEnabled())
            field->setFocus(Qt::OtherFocusReason);
    });
}

QWidget *typingField(QWidget *page, QWidget *fallback)
{
    QWidget *focused = page ? page->window()->focusWidget() : nullptr;
    if (focused && page->isAncestorOf(focused) && qobject_cast<QLineEdit *>(focused))
        return focused;
    return fallback;
}

} // namespace ui
