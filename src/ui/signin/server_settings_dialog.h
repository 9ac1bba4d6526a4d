#pragma once

// The server address dialog of the login page: the address field (prefilled with the current
// address), the refusal text under it, and "ຍົກເລີກ" / "ບັນທຶກ". Saving applies the address
// through the runtime and closes; a refused address keeps the dialog open with its error.
// Keys: serverUrlField, serverUrlError, serverCancel, serverSave.

#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/signin/server_settings_model.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class ServerSettingsDialog : public ModalDialog
{
    Q_OBJECT
public:
    explicit ServerSettingsDialog(SignInServices services);

    QLineEdit *field() const { return _field; }

private:
    QCoro::Task<> save();

    ServerSettingsModel _model;
    QLineEdit *_field;
    QLabel *_error;
    QPushButton *_save;
};

// Opens the dialog over `context`'s root window; null when there is none.
ServerSettingsDialog *showServerSettingsDialog(QWidget *context, SignInServices services);

} // namespace ui
