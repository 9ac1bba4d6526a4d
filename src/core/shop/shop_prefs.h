#pragma once

// The shop's details the device keeps, each declared once: the name ("shop_name", "Vexlo
// Plondi" when missing), the address, phone, logo and payment-QR pictures (none when
// missing), the payment QR's EMV text, the receipt's category labels and whether the shop
// farms. The shop settings and the first-run wizard write them; receipts, documents and the
// counter read them. Any thread.
//
// Shop details cached on the device (name, address, phone, logo, payment QR) belong to the
// shop that cached them. A device moved to another shop must never print the previous shop's
// details on a receipt, so the cache is cleared when another shop uses the device.

#include "base/pref_key.h"

#include <QString>

#include <optional>

namespace base {
class Prefs;
}

namespace core {

namespace shopPrefs {
extern const base::PrefKey<QString> shopName; // "shop_name", "Vexlo Plondi"
extern const base::PrefKey<std::optional<QString>> shopAddress; // "shop_address"
extern const base::PrefKey<std::optional<QString>> shopPhone; // "shop_phone"
extern const base::PrefKey<std::optional<QString>> shopLogoPath; // "shop_logo_path"
extern const base::PrefKey<std::optional<QString>> shopQrPath; // "shop_qr_path"
extern const base::PrefKey<QString> paymentEmv; // "payment_emv", empty
// The JSON of the category names a grouped receipt prints (none when never saved).
extern const base::PrefKey<std::optional<QString>> categoryLabels; // "category_labels"
extern const base::PrefKey<bool> agriMode; // "agri_mode", false
// The shop whose details the cache holds.
extern const base::PrefKey<std::optional<QString>> owner; // "shop_prefs_owner"
} // namespace shopPrefs

// Nothing when `shopId` is empty or already owns the cache; otherwise removes "shop_name",
// "shop_address", "shop_phone", "shop_logo_path" and "shop_qr_path" and records `shopId`
// under "shop_prefs_owner".
void clearShopPrefsIfOtherShop(base::Prefs &prefs, const QString &shopId);

} // namespace core
