#pragma once

// Who is at the till and what they may do: the account and the cashier switched in by PIN
// (with the notifier of a change), and the role and overrides every guarded action is checked
// against. Made once with the program's services, or by a test, and handed down by pointer in
// the bundles of the screens and operations that consult it; what it holds is read at the
// moment of each check, so a PIN switch changes what every open screen may do.
// Event-loop thread only.

#include "core/staff/active_cashier.h"
#include "core/staff/perms.h"

namespace core {

struct TillStaff
{
    ActiveCashier cashier;
    Perms perms;
};

} // namespace core
