#pragma once

// The password-reset dialog of the login page: an e-mail field prefilled with the login
// page's e-mail and focused at once, "ຍົກເລີກ" and "ສ່ງລິງກ໌". It only asks: the login page
// checks the address and sends (sendRequested), closing the dialog itself.
// Keys: resetEmailField, resetCancel, resetSend.

#include "ui/kit/dialogs/modal_dialog.h"

class QLineEdit;

namespace ui {

class ForgotPasswordDialog : public ModalDialog
{
    Q_OBJECT
public:
    explicit ForgotPasswordDialog(const QString &email);

    QLineEdit *field() const { return _field; }

Q_SIGNALS:
    void sendRequested(const QString &text);

private:
    QLineEdit *_field;
};

} // namespace ui
