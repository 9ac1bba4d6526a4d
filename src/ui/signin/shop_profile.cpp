/*
 * Builds the signed-in shop user from one of two sources: the stored profile document, read
 * asynchronously, or the copy in the preferences, read at once. The document path passes each text
 * field through profileText, so missing and oddly typed values still give a usable user. In both
 * paths a missing shop id becomes the uid.
 */
#include "ui/signin/shop_profile.h"

#include "base/prefs.h"
#include "core/auth/auth_prefs.h"
#include "core/docstore/document_snapshot.h"
#include "core/docstore/firebase_firestore.h"

namespace ui {

QString profileText(const base::Json &profile, const char *key, const QString &fallback)
{
    if (!profile.is_object())
        return fallback;
    const auto it = profile.find(key);
    if (it == profile.end() || it->is_null())
        return fallback;
    // An empty text counts as present and does not give the fallback. Other types are dumped, so
    // 12 becomes "12" and true becomes "true".
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromUtf8(base::dumpJson(*it));
}

core::ShopUser shopUserFromProfile(
        const QString &uid, const base::Json &profile, const QString &nameFallback)
{
    core::ShopUser user;
    user.username = profileText(profile, "email", QString());
    user.name = profileText(profile, "name", nameFallback);
    user.role = profileText(profile, "role", QStringLiteral("Admin"));
    user.shopId = profileText(profile, "shopId", uid);
    const auto super = profile.is_object() ? profile.find("superAdmin") : profile.end();
    // The type is checked before get, so the text "true" or the number 1 does not grant the flag.
    user.superAdmin = profile.is_object() && super != profile.end() && super->is_boolean()
            && super->get<bool>();
    return user;
}

QCoro::Task<std::optional<core::ShopUser>> readShopUser(core::FirebaseFirestore &docs, QString uid)
{
    const core::DocumentReference ref = docs.collection(QStringLiteral("users")).doc(uid);
    const core::DocumentSnapshot doc = co_await ref.get();
    if (!doc.exists())
        co_return std::nullopt;
    co_return shopUserFromProfile(uid, doc.data(), profileNameFallback());
}

std::optional<core::ShopUser> cachedShopUser(const base::Prefs &prefs, const QString &uid)
{
    // The uid guards all the other keys: without this test one user could get the name, role and
    // shop of another.
    if (core::authPrefs::cachedUid.read(prefs) != uid)
        return std::nullopt;
    core::ShopUser user;
    user.username = core::authPrefs::cachedEmail.read(prefs);
    user.name = core::authPrefs::cachedName.read(prefs);
    user.role = core::authPrefs::cachedRole.read(prefs);
    user.shopId = core::authPrefs::cachedShopId.read(prefs).value_or(uid);
    user.superAdmin = core::authPrefs::cachedSuper.read(prefs);
    return user;
}

} // namespace ui
