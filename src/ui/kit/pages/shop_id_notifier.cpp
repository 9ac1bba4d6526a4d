/*
 * Stores the shop id before emitting, and stays silent when it is unchanged.
 */
#include "ui/kit/pages/shop_id_notifier.h"


namespace ui {

void ShopIdNotifier::setValue(const QString &shopId)
{
    if (shopId == _value)
        return;
    _value = shopId;
    Q_EMIT changed(shopId);
}

} // namespace ui

#include "moc_shop_id_notifier.cpp"
