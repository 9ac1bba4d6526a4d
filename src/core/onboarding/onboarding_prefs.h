#pragma once

// The getting-started card's flags, per shop by its id, each declared once: the card is
// shown ("gs_active_<shop>", false) and open ("gs_expanded_<shop>", true), the printer step
// was skipped ("gs_noprinter_<shop>", false) and online selling was looked at
// ("gs_online_<shop>", false). Any thread.

#include "base/pref_key.h"

namespace core {

namespace onboardingPrefs {
extern const base::PrefFamily<bool> active;
extern const base::PrefFamily<bool> expanded;
extern const base::PrefFamily<bool> noPrinter;
extern const base::PrefFamily<bool> online;
} // namespace onboardingPrefs

} // namespace core
