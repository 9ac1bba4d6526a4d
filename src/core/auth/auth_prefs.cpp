/*
 * Ties each device preference to its key text and to the functions that read and write it, so what
 * an absent value turns into is settled here and not at the callers.
 */
#include "core/auth/auth_prefs.h"

namespace core {

namespace authPrefs {

const base::PrefKey<std::optional<QString>> serverUrl{QLatin1String("pb_server_url"), base::prefText, base::optTextJson};

const base::PrefKey<std::optional<QString>> cachedUid{QLatin1String("cached_uid"), base::prefText, base::optTextJson};
const base::PrefKey<QString> cachedEmail{QLatin1String("cached_email"), base::textOrEmpty, base::textJson};
// The fallback is made on reading: when prefText gives none the caller gets "Owner", and textJson
// writes only a name handed to it.
const base::PrefKey<QString> cachedName{QLatin1String("cached_name"),
        [](const std::optional<base::Json> &stored) { return base::prefText(stored).value_or(QStringLiteral("Owner")); },
        base::textJson};
const base::PrefKey<QString> cachedRole{QLatin1String("cached_role"),
        [](const std::optional<base::Json> &stored) { return base::prefText(stored).value_or(QStringLiteral("Admin")); },
        base::textJson};
const base::PrefKey<std::optional<QString>> cachedShopId{QLatin1String("cached_shopId"), base::prefText, base::optTextJson};
const base::PrefKey<bool> cachedSuper{QLatin1String("cached_super"), base::boolOr<false>, base::boolJson};

} // namespace authPrefs

} // namespace core
