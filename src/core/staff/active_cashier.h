#pragma once

// Who is signed in on the device (the account) and who is now at the till (the active
// cashier). The two differ after a staff member opens the till with a PIN. One object, made
// once with the program's services (core::TillStaff) and handed to what reads or changes it;
// the audit log stamps entries with the active cashier, and screens listen to `changesChanged`
// to refresh the cashier's name and their guarded controls. Event-loop thread only.

#include <QObject>
#include <QString>

namespace core {

class ActiveCashier : public QObject
{
    Q_OBJECT

public:
    explicit ActiveCashier(QObject *parent = nullptr);

    // The account signed in on the device.
    const QString &loginUid() const { return _loginUid; }
    const QString &loginName() const { return _loginName; }
    const QString &loginRole() const { return _loginRole; }
    // The person at the till; equal to the account unless someone switched in.
    const QString &uid() const { return _uid; }
    const QString &name() const { return _name; }
    const QString &role() const { return _role; }

    // Counter raised each time the active uid, name or role changes; starts at 0.
    int changes() const { return _changes; }

    void signIn(const QString &name, const QString &role, const QString &uid);
    // A new role of the account; the active role follows unless someone is switched in.
    void updateLoginRole(const QString &role);
    bool switched() const;
    void backToLogin();
    // Makes uid, name and role the active cashier; raises the counter and emits
    // changesChanged synchronously only on a real change.
    void set(const QString &uid, const QString &name, const QString &role);
    // Logout: account and active cashier become empty.
    void reset();

Q_SIGNALS:
    void changesChanged(int changes);

private:
    QString _loginUid;
    QString _loginName;
    QString _loginRole;
    QString _uid;
    QString _name;
    QString _role;
    int _changes = 0;
};

} // namespace core
