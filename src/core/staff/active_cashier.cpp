/*
 * Keeps two identities, the device's account and the person at the till, and passes every change
 * of the latter through set(), the one place that raises the counter and emits.
 */
#include "core/staff/active_cashier.h"

namespace core {

ActiveCashier::ActiveCashier(QObject *parent)
    : QObject(parent)
{ }

void ActiveCashier::signIn(const QString &name, const QString &role, const QString &uid)
{
    // The account is stored first because set() emits synchronously, and a listener that calls
    // switched() must already see the new account.
    _loginUid = uid;
    _loginName = name;
    _loginRole = role;
    set(uid, name, role);
}

void ActiveCashier::updateLoginRole(const QString &role)
{
    _loginRole = role;
    if (!switched())
        set(_uid, _name, role);
}

bool ActiveCashier::switched() const
{
    return !_uid.isEmpty() && _uid != _loginUid;
}

void ActiveCashier::backToLogin()
{
    set(_loginUid, _loginName, _loginRole);
}

void ActiveCashier::set(const QString &uid, const QString &name, const QString &role)
{
    if (_uid == uid && _name == name && _role == role)
        return;
    _uid = uid;
    _name = name;
    _role = role;
    _changes += 1;
    Q_EMIT changesChanged(_changes);
}

void ActiveCashier::reset()
{
    _loginUid.clear();
    _loginName.clear();
    _loginRole.clear();
    set({}, {}, {});
}

} // namespace core

#include "moc_active_cashier.cpp"
