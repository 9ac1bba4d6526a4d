#pragma once

// Who is signed in on the device (the account) and who is now at the till (the active
// cashier). The two differ after a staff member opens the till with a PIN. Process-wide state;
// the audit log stamps entries with the active cashier, and screens listen to `changesChanged`
// to refresh the cashier's name and their guarded controls. Event-loop thread only.

#include <QObject>
#include <QString>

namespace core {

class ActiveCashier : public QObject
{
    Q_OBJECT

public:
    // The account signed in on the device.
    static QString loginUid();
    static QString loginName();
    static QString loginRole();
    // The person at the till; equal to the account unless someone switched in.
    static QString uid();
    static QString name();
    static QString role();

    // Counter raised each time the active uid, name or role changes; starts at 0.
    static int changes();
    // Emits changesChanged synchronously from `set`.
    static ActiveCashier *notifier();

    static void signIn(const QString &name, const QString &role, const QString &uid);
    // A new role of the account; the active role follows unless someone is switched in.
    static void updateLoginRole(const QString &role);
    static bool switched();
    static void backToLogin();
    // Makes uid, name and role the active cashier; raises the counter only on a real change.
    static void set(const QString &uid, const QString &name, const QString &role);
    // Logout: account and active cashier become empty.
    static void reset();

    // Back to the start of the process, counter included; tests start from here.
    static void resetAll();

Q_SIGNALS:
    void changesChanged(int changes);

private:
    ActiveCashier() = default;
};

} // namespace core
