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

CashierState &state()
{
    return part().state;
}

} // namespace

QString ActiveCashier::loginUid()
{
    return state().loginUid;
}
QString ActiveCashier::loginName()
{
    return state().loginName;
}
QString ActiveCashier::loginRole()
{
    return state().loginRole;
}
QString ActiveCashier::uid()
{
    return state().uid;
}
QString ActiveCashier::name()
{
    return state().name;
}
QString ActiveCashier::role()
{
    return state().role;
}
int ActiveCashier::changes()
{
    return state().changes;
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
    CashierState &s = state();
    s.loginUid = uid;
    s.loginName = name;
    s.loginRole = role;
    set(uid, name, role);
}

void ActiveCashier::updateLoginRole(const QString &role)
{
    state().loginRole = role;
    if (!switched())
        set(state().uid, state().name, role);
}

bool ActiveCashier::switched()
{
    const CashierState &s = state();
    return !s.uid.isEmpty() && s.uid != s.loginUid;
}

void ActiveCashier::backToLogin()
{
    const CashierState &s = state();
    set(s.loginUid, s.loginName, s.loginRole);
}

void ActiveCashier::set(const QString &uid, const QString &name, const QString &role)
{
    CashierState &s = state();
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
    CashierState &s = state();
    s.loginUid.clear();
    s.loginName.clear();
    s.loginRole.clear();
    set({}, {}, {});
}

void ActiveCashier::resetAll()
{
    state() = CashierState{};
}

} // namespace core
