/*
 * Decides who holds the till and keeps the cashier, the permissions and the saved preference in
 * step. pinSyncStep only judges a configuration and changes nothing; becomeCashier is the function
 * that alters the till and the preference.
 */
#include "core/counter/cashier_switch.h"

#include "base/prefs.h"
#include "core/counter/counter_prefs.h"
#include "core/staff/till_staff.h"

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

PinSync pinSyncStep(const TillStaff &staff, const base::Json &config, bool on, bool restoreDone)
{
    const ActiveCashier &cashier = staff.cashier;
    const bool lostEntry = cashier.switched() && !staffPinOf(config, cashier.uid());
    // Tested before the restore, so a switched-in cashier without an entry is sent back even when
    // restoreDone is false.
    if (!on || lostEntry)
        return cashier.switched() ? PinSync::BackToLogin : PinSync::Nothing;
    return restoreDone ? PinSync::Nothing : PinSync::Restore;
}

void becomeCashier(TillStaff &staff, const std::optional<StaffPin> &entry,
        const base::Json &config, base::Prefs &prefs, const QString &shopId)
{
    ActiveCashier &cashier = staff.cashier;
    const QString loginUid = cashier.loginUid();
    if (!entry || entry->uid == loginUid
            || (loginUid.isEmpty() && entry->role == QStringLiteral("Admin")))
        cashier.backToLogin();
    else
        cashier.set(entry->uid, entry->name, entry->role);
    // Read after the switch above, because the role and the overrides must belong to whoever is
    // active now; an empty role falls back to the login's.
    const QString role = cashier.role();
    staff.perms.setRole(role.isEmpty() ? cashier.loginRole() : role);
    staff.perms.setOverrides(Perms::ofShop(config, cashier.uid()));
    if (cashier.switched())
        counterPrefs::activeCashier.write(prefs, shopId, cashier.uid());
    else
        counterPrefs::activeCashier.clear(prefs, shopId);
}

} // namespace core
