#pragma once

// Who is at the till when the shop lets staff switch in by PIN: when switching is in force,
// what a new shop configuration does to the cashier switched in, and installing a cashier
// (role, permission overrides and the device preference that survives a restart).
// Event-loop thread.

#include "base/json.h"
#include "core/staff/staff_pin.h"

#include <QString>

#include <optional>

namespace base {
class Prefs;
}

namespace core {

struct TillStaff;

// Switching is in force for the configuration and the signed-in account is "Admin".
bool pinSwitchOnFor(const base::Json &config, const QString &loginRole);

// "active_cashier_" + shop id.
QString cashierPrefKey(const QString &shopId);

// What a configuration does to the till:
//  - BackToLogin: switching is off (or not for this account), or the cashier switched in
//    lost their PIN entry; the account takes the till again;
//  - Restore: the first application only, the saved cashier may come back;
//  - Nothing.
enum class PinSync { Nothing, BackToLogin, Restore };
PinSync pinSyncStep(const TillStaff &staff, const base::Json &config, bool on, bool restoreDone);

// The PIN entry of `uid` in the configuration, if any.
std::optional<StaffPin> staffPinOf(const base::Json &config, const QString &uid);

// Installs the entry as the active cashier (none, the account's own uid, or an "Admin" entry
// while no account uid is known: the account itself), sets the role and the overrides of the
// active uid, and keeps or removes the device preference.
void becomeCashier(TillStaff &staff, const std::optional<StaffPin> &entry,
        const base::Json &config, base::Prefs &prefs, const QString &shopId);

} // namespace core
