#include "core/shop/shop_prefs.h"

#include "base/prefs.h"

namespace core {

void clearShopPrefsIfOtherShop(base::Prefs &prefs, const QString &shopId)
{
    const QString ownerKey = QStringLiteral("shop_prefs_owner");
    if (shopId.isEmpty() || prefs.getStringOpt(ownerKey) == shopId)
        return;
    for (const char *key :
            {"shop_name", "shop_address", "shop_phone", "shop_logo_path", "shop_qr_path"})
        prefs.remove(QString::fromLatin1(key));
    prefs.setString(ownerKey, shopId);
}

} // namespace core
