/*
 * Defines the shop preferences kept on the device, each tying a storage key to its reader and
 * writer, and clears cached shop details when another shop takes over the device. The owner
 * preference decides that: it names the shop the cache was last claimed for.
 */
#include "core/shop/shop_prefs.h"

#include "base/prefs.h"

namespace core {

namespace shopPrefs {

const base::PrefKey<QString> shopName{QLatin1String("shop_name"),
        [](const std::optional<base::Json> &stored) {
            return base::prefText(stored).value_or(QStringLiteral("Vexlo Plondi"));
        },
        base::textJson};
const base::PrefKey<std::optional<QString>> shopAddress{QLatin1String("shop_address"), base::prefText, base::optTextJson};
const base::PrefKey<std::optional<QString>> shopPhone{QLatin1String("shop_phone"), base::prefText, base::optTextJson};
const base::PrefKey<std::optional<QString>> shopLogoPath{
        QLatin1String("shop_logo_path"), base::prefText, base::optTextJson};
const base::PrefKey<std::optional<QString>> shopQrPath{QLatin1String("shop_qr_path"), base::prefText, base::optTextJson};
const base::PrefKey<QString> paymentEmv{QLatin1String("payment_emv"), base::textOrEmpty, base::textJson};
const base::PrefKey<std::optional<QString>> categoryLabels{
        QLatin1String("category_labels"), base::prefText, base::optTextJson};
const base::PrefKey<bool> agriMode{QLatin1String("agri_mode"), base::boolOr<false>, base::boolJson};
const base::PrefKey<std::optional<QString>> owner{QLatin1String("shop_prefs_owner"), base::prefText, base::optTextJson};

} // namespace shopPrefs

void clearShopPrefsIfOtherShop(base::Prefs &prefs, const QString &shopId)
{
    // A device with no owner recorded differs from any shop id, so its details are cleared on the
    // first call that brings one.
    if (shopId.isEmpty() || shopPrefs::owner.read(prefs) == shopId)
        return;
    shopPrefs::shopName.clear(prefs);
    for (const auto *key : {&shopPrefs::shopAddress, &shopPrefs::shopPhone, &shopPrefs::shopLogoPath, &shopPrefs::shopQrPath})
        key->clear(prefs);
    // Written last: if the run stops part-way, the old owner still stands and the next call clears
    // again.
    shopPrefs::owner.write(prefs, shopId);
}

} // namespace core
