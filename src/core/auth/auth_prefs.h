#pragma once

// The sign-in's device preferences, each declared once: the server address the user typed
// ("pb_server_url", none when never set; migrated and checked on reading by the runtime) and
// the signed-in profile the device keeps to open offline: whose it is ("cached_uid"), the
// e-mail ("cached_email", empty), name ("cached_name", "Owner"), role ("cached_role",
// "Admin"), shop ("cached_shopId", none: the reader takes the account's own id) and whether
// the account is a super admin ("cached_super", false). Any thread.
//
// Not preferences: the session token and remembered password live in the credential store;
// their old plain copies are read only to move them there.

#include "base/pref_key.h"

#include <QString>

#include <optional>

namespace core {

namespace authPrefs {
extern const base::PrefKey<std::optional<QString>> serverUrl;

extern const base::PrefKey<std::optional<QString>> cachedUid;
extern const base::PrefKey<QString> cachedEmail;
extern const base::PrefKey<QString> cachedName;
extern const base::PrefKey<QString> cachedRole;
extern const base::PrefKey<std::optional<QString>> cachedShopId;
extern const base::PrefKey<bool> cachedSuper;
} // namespace authPrefs

} // namespace core
