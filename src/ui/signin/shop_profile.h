#pragma once

// The signed-in user's profile as the sign-in screens read it: the document "users/<uid>" of
// the document facade (on this device the copy the runtime stores at every sign-in), and the
// small copy of it in the device preferences that lets the splash open the sale screen
// without waiting for any read.
//
// Profile cache keys: cached_uid (whose profile the others hold), cached_shopId,
// cached_name, cached_role, cached_email, cached_super.

#include "base/json.h"
#include "core/staff/shop_user.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace base {
class Prefs;
}

namespace core {
class FirebaseFirestore;
}

namespace ui {

// The name a profile without one gets when read at sign-in; the cache uses "Owner".
inline QString profileNameFallback()
{
    return QStringLiteral("Boss");
}

// A profile field as text: a text as it is, a number or flag in its JSON form, and
// `fallback` when the field is missing or null.
QString profileText(const base::Json &profile, const char *key, const QString &fallback);

// The shop user of `uid` from its profile map: e-mail (else empty), name (else
// `nameFallback`), role (else "Admin"), shop id (else the uid), vendor flag only for a true
// boolean, no branch.
core::ShopUser shopUserFromProfile(
        const QString &uid, const base::Json &profile, const QString &nameFallback);

// Reads "users/<uid>" through `docs`; none when the document does not exist. Facade
// failures reach the caller.
QCoro::Task<std::optional<core::ShopUser>> readShopUser(core::FirebaseFirestore &docs, QString uid);

// The cached shop user when the cache belongs to `uid`, else none.
std::optional<core::ShopUser> cachedShopUser(const base::Prefs &prefs, const QString &uid);

} // namespace ui
