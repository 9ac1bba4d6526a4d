#include "core/counter/cashier_switch.h"

#include "base/prefs.h"
#include "core/counter/counter_prefs.h"
#include "core/staff/active_cashier.h"
#include "core/staff/perms.h"

namespace core {

bool pinSwitchOnFor(const base::Json &config, const QString &loginRole)
{
    return pinSwitchOn(config) && loginRole == QStringLiteral("Admin");
}

QString cashierPrefKey(const QString &shopId)
{
    return counterPrefs::activeCashier.key(shopId);
}

std::optional<StaffPin> staffPinOf(const base::Json &config, const QString &uid)
{
    for (const StaffPin &p : staffPinsOf(config))
        if (p.uid == uid)
            return p;
    return std::nullopt;
}

PinSync pinSyncStep(const base::Json &config, bool on, bool restoreDone)
{
    const bool lostEntry = ActiveCashier::switched() && !staffPinOf(config, ActiveCashier::uid());
    if (!on || lostEntry)
        return ActiveCashier::switched() ? PinSync::BackToLogin : PinSync::Nothing;
    return restoreDone ? PinSync::Nothing : PinSync::Restore;
}

void becomeCashier(const std::optional<StaffPin> &entry, const base::Json &config,
        base::Prefs &prefs, const QString &shopId)
{
    const QString loginUid = ActiveCashier::loginUid();
    if (!entry || entry->uid == loginUid
            || (loginUid.isEmpty() && entry->role == QStringLiteral("Admin")))
        ActiveCashier::backToLogin();
    else
        ActiveCashier::set(entry->uid, entry->name, entry->role);
    const QString role = ActiveCashier::role();
    Perms::setRole(role.isEmpty() ? ActiveCashier::loginRole() : role);
    Perms::setOverrides(Perms::ofShop(config, ActiveCashier::uid()));
    if (ActiveCashier::switched())
        counterPrefs::activeCashier.write(prefs, shopId, ActiveCashier::uid());
    else
        counterPrefs::activeCashier.clear(prefs, shopId);
}

} // namespace core
