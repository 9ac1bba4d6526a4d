#pragma once

// Shop details cached on the device (name, address, phone, logo, payment QR) belong to the
// shop that cached them. A device moved to another shop must never print the previous shop's
// details on a receipt, so the cache is cleared when another shop uses the device.

#include <QString>

namespace base {
class Prefs;
}

namespace core {

// Nothing when `shopId` is empty or already owns the cache; otherwise removes "shop_name",
// "shop_address", "shop_phone", "shop_logo_path" and "shop_qr_path" and records `shopId`
// under "shop_prefs_owner".
void clearShopPrefsIfOtherShop(base::Prefs &prefs, const QString &shopId);

} // namespace core
