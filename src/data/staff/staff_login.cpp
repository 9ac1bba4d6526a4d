/*
 * Creates a staff account on one auth facade, then writes its user record and an audit entry
 * through others, and hands back an outcome value instead of throwing. The steps depend on each
 * other in that order: the uid returned by account creation is the id of the user document and of
 * the audit entry. A standard exception from any step ends in one handler that turns it into a
 * message, after which the sign-out runs.
 */
#include "data/staff/staff_login.h"

#include "core/auth/firebase_auth.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/document_reference.h"
#include "core/docstore/field_value.h"
#include "core/docstore/state_error.h"
#include "data/audit/audit_log.h"

#include <QPointer>

namespace data {

QCoro::Task<StaffLoginOutcome> createStaffLogin(core::FirebaseFirestore &docs, core::FirebaseAuth &staffAuth,
        AuditLog *audit, QString shopId, NewStaffLogin login)
{
    StaffLoginOutcome out;
    if (login.name.isEmpty() || login.email.isEmpty() || login.password.isEmpty())
        co_return out;
    out.attempted = true;
    // The facade may be destroyed while the task is suspended. The guarded pointer is null then,
    // and the sign-out is skipped.
    QPointer<core::FirebaseAuth> auth(&staffAuth);
    try {
        const QString email = login.email.trimmed();
        auto creating = staffAuth.createUserWithEmailAndPassword(email, login.password.trimmed());
        const core::UserCredential credential = co_await creating;
        if (!credential.user)
            throw core::StateError(QStringLiteral("the new account has no id"));
        // Set before the record is written, so an outcome with created false can still carry a
        // uid.
        out.uid = credential.user->uid;
        base::Json record = base::Json::object();
        record["name"] = login.name.toStdString();
        record["email"] = login.email.toStdString();
        record["role"] = login.role.toStdString();
        record["shopId"] = shopId.toStdString();
        record["createdAt"] = core::FieldValue::serverTimestamp();
        auto writing = docs.collection(QStringLiteral("users")).doc(out.uid).set(std::move(record));
        co_await writing;
        // This wording goes to the audit entry alone; the record keeps the role as given. A role
        // other than "Manager" gets the cashier wording.
        const QString roleText = login.role == u"Manager" ? QStringLiteral("ຜູ້ຈັດການ") : QStringLiteral("ແຄຊເຊຍ");
        base::Json changes = base::Json::array();
        // Both old values are empty because the account is new.
        changes.push_back(base::Json{{"f", "email"}, {"l", "ອີເມລ"}, {"from", ""}, {"to", email.toStdString()}});
        changes.push_back(base::Json{{"f", "role"}, {"l", "ແມ່ແບບ"}, {"from", ""}, {"to", roleText.toStdString()}});
        if (audit)
            audit->record(QStringLiteral("add"), QStringLiteral("staff"), out.uid, login.name, std::move(changes));
        // Last in the block, so a throw from the record write or the audit leaves it false.
        out.created = true;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        out.message = text.contains(QLatin1String("email-already-in-use")) ? QStringLiteral("ອີເມວນີ້ມີຄົນໃຊ້ແລ້ວ")
                                                                           : QStringLiteral("Error: ") + text;
    }
    // Signed out in every case: the owner's session is the only one left on the device.
    if (auth)
        auth->signOut();
    co_return out;
}

} // namespace data
