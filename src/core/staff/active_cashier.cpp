#include "core/staff/active_cashier.h"

#include "base/service_registry.h"

namespace core {

namespace {

struct CashierState
{
    QString loginUid;
    QString loginName;
    QString loginRole;
    QString uid;
    QString name;
    QString role;
    int changes = 0;
};

struct CashierPart
{
    CashierState state;
    ActiveCashier *notifier = nullptr; // made on first use, owned here
    ~CashierPart() { delete notifier; }
};

CashierPart &part()
{
    return base::ServiceRegistry::current().part<CashierPart>();
}

CashierState &cashierState()
{
    return part().state;
}

} // namespace

QString ActiveCashier::loginUid()
{
    return cashierState().loginUid;
}
QString ActiveCashier::loginName()
{
    return cashierState().loginName;
}
QString ActiveCashier::loginRole()
{
    return cashierState().loginRole;
}
QString ActiveCashier::uid()
{
    return cashierState().uid;
}
QString ActiveCashier::name()
{
    return cashierState().name;
}
QString ActiveCashier::role()
{
    return cashierState().role;
}
int ActiveCashier::changes()
{
    return cashierState().changes;
}

ActiveCashier *ActiveCashier::notifier()
{
    CashierPart &p = part();
    if (!p.notifier)
        p.notifier = new ActiveCashier;
    return p.notifier;
}

void ActiveCashier::signIn(const QString &name, const QString &role, const QString &uid)
{
    CashierState &s = cashierState();
    s.loginUid = uid;
    s.loginName = name;
    s.loginRole = role;
    set(uid, name, role);
}

void ActiveCashier::updateLoginRole(const QString &role)
{
    cashierState().loginRole = role;
    if (!switched())
        set(cashierState().uid, cashierState().name, role);
}

bool ActiveCashier::switched()
{
    const CashierState &s = cashierState();
    return !s.uid.isEmpty() && s.uid != s.loginUid;
}

void ActiveCashier::backToLogin()
{
    const CashierState &s = cashierState();
    set(s.loginUid, s.loginName, s.loginRole);
}

void ActiveCashier::set(const QString &uid, const QString &name, const QString &role)
{
    CashierState &s = cashierState();
    if (s.uid == uid && s.name == name && s.role == role)
        return;
    s.uid = uid;
    s.name = name;
    s.role = role;
    s.changes += 1;
    Q_EMIT notifier()->changesChanged(s.changes);
}

void ActiveCashier::reset()
{
    CashierState &s = cashierState();
    s.loginUid.clear();
    s.loginName.clear();
    s.loginRole.clear();
    set({}, {}, {});
}

void ActiveCashier::resetAll()
{
    cashierState() = CashierState{};
}

} // namespace core
