#pragma once

// The staff screen's dialog in which the owner makes a login for a new staff member: name,
// e-mail (the login), password (hidden), and the role, Cashier or Manager. "ບັນທຶກ" runs
// data::createStaffLogin; while it runs the button is disabled and shows that it is busy.
// On success the dialog closes and "ເພີ່ມພະນັກງານສຳເລັດ! ✅" shows for 4 seconds; on a failure
// it stays open with its fields as typed and the failure shows in a message bar.
// Keys: addStaffDialog, addStaffName, addStaffEmail, addStaffPassword, addStaffRole,
// addStaffCancel, addStaffSave. Event-loop thread.

#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class FirebaseAuth;
class FirebaseFirestore;
} // namespace core

namespace data {
class AuditLog;
}

namespace ui {

class AddStaffDialog : public ModalDialog
{
    Q_OBJECT
public:
    // `staffAuth` is the staff-login auth facade; both outlive the dialog, as does `audit`, the
    // change log a created login is recorded in (none: nowhere).
    AddStaffDialog(QString shopId, core::FirebaseFirestore &docs, core::FirebaseAuth &staffAuth,
            data::AuditLog *audit);

    bool busy() const { return _busy; }

Q_SIGNALS:
    // After each creation attempt has ended (the test's and the screen's cue).
    void attemptEnded(bool created);

private:
    QCoro::Task<> createStaff();
    void setBusy(bool busy);

    QString _shopId;
    core::FirebaseFirestore &_docs;
    core::FirebaseAuth &_staffAuth;
    data::AuditLog *_audit;
    QLineEdit *_name;
    QLineEdit *_email;
    QLineEdit *_password;
    QComboBox *_role;
    QPushButton *_save;
    bool _busy = false;
};

} // namespace ui
