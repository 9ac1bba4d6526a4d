/*
 * Holds the current shop id and emits changed() only when the id set differs from the one held.
 */
#include "ui/kit/shop_id_notifier.h"

#include "base/service_registry.h"

namespace ui {

void ShopIdNotifier::setValue(const QString &shopId)
{
    if (shopId == _value)
        return;
    _value = shopId;
    Q_EMIT changed(shopId);
}

ShopIdNotifier &currentShopIdNotifier()
{
    return base::ServiceRegistry::current().part<ShopIdNotifier>();
}

} // namespace ui
