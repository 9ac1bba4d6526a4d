/*
 * Defines the four per-shop flags, each as a key prefix with its reader and writer. The prefix is
 * part of the stored key, so changing one would no longer find flags already saved under it.
 */
#include "core/onboarding/onboarding_prefs.h"

namespace core {

namespace onboardingPrefs {

const base::PrefFamily<bool> active{QLatin1String("gs_active_"), base::boolOr<false>, base::boolJson};
const base::PrefFamily<bool> expanded{QLatin1String("gs_expanded_"), base::boolOr<true>, base::boolJson};
const base::PrefFamily<bool> noPrinter{QLatin1String("gs_noprinter_"), base::boolOr<false>, base::boolJson};
const base::PrefFamily<bool> online{QLatin1String("gs_online_"), base::boolOr<false>, base::boolJson};

} // namespace onboardingPrefs

} // namespace core
