#pragma once

// A login for a new staff member, made by the signed-in owner without ending the owner's
// session: the account is created through the staff-login auth facade, a secondary one named
// "tempStaffCreate" over the owner's (the new session lives there only, and is signed out again
// whatever happens), then the user record is
// written whole through the document facade (users/<uid>: name, e-mail as typed, role,
// shopId, createdAt as the facade's server time) and the change is audited. Event loop only.

#include "core/docstore/firebase_firestore.h"

namespace core {
class FirebaseAuth;
} // namespace core

#include <QCoro/QCoroTask>

#include <QString>

namespace data {

class AuditLog;

struct NewStaffLogin
{
    QString name;
    QString email; // the account is made with it trimmed; the record keeps it as typed
    QString password; // trimmed as the sign-in trims it
    QString role = QStringLiteral("Cashier"); // or "Manager"
};

struct StaffLoginOutcome
{
    bool attempted = false; // false: a field was empty and nothing was done
    bool created = false;
    QString uid;
    QString message; // on failure: "ອີເມວນີ້ມີຄົນໃຊ້ແລ້ວ" or "Error: " and the failure's text
};

inline const QString kStaffLoginApp = QStringLiteral("tempStaffCreate");

// `staffAuth` is the staff-login facade, the secondary one named kStaffLoginApp. A created login
// is recorded in `audit` (none: nowhere), which must outlive the task as `docs` does.
QCoro::Task<StaffLoginOutcome> createStaffLogin(core::FirebaseFirestore &docs, core::FirebaseAuth &staffAuth,
        AuditLog *audit, QString shopId, NewStaffLogin login);

} // namespace data
