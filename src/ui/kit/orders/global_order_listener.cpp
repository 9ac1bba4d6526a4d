/*
 * Turns one shop's stream of pending-order counts into a bell and a message bar. A shop change
 * drops the old watch and opens a new one, whose counts are compared with the last one stored
 * here.
 */
#include "ui/kit/orders/global_order_listener.h"

#include "base/boot_log.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/orders/pending_order_feed.h"
#include "ui/kit/pages/shop_id_notifier.h"

namespace ui {

GlobalOrderListener::GlobalOrderListener(ShopIdNotifier &shop, PendingOrderFeed &feed,
        std::unique_ptr<SoundPlayer> bell, QObject *parent)
    : QObject(parent)
    , _feed(feed)
    , _bell(std::move(bell))
{
    connect(&shop, &ShopIdNotifier::changed, this, &GlobalOrderListener::onShopChanged);
    // The signal reports later changes only, so the shop already set is taken up here.
    onShopChanged(shop.value());
}

GlobalOrderListener::~GlobalOrderListener() = default;

void GlobalOrderListener::onShopChanged(const QString &shopId)
{
    _watch.reset();
    if (shopId.isEmpty()) {
        _lastCount = -1;
        return;
    }
    _watch = _feed.watch(shopId);
    if (_watch)
        connect(_watch.get(), &PendingOrderWatch::countChanged, this,
                &GlobalOrderListener::onCount);
}

void GlobalOrderListener::onCount(int count)
{
    // With -1 stored, a first count of 3 is kept silently; 3 then 5 alerts, 5 then 4 does not.
    if (_lastCount != -1 && _lastCount < count) {
        ring();
        showMessageBar(qobject_cast<QWidget *>(parent()), QStringLiteral("🔔 ມີອໍເດີໃໝ່ເຂົ້າມາ!"), MessageKind::Success, 3000);
    }
    _lastCount = count;
}

void GlobalOrderListener::ring()
{
    if (!_bell)
        return;
    // A playback exception ends here, so onCount still shows its message and stores the count.
    try {
        _bell->stop();
        _bell->play(QStringLiteral("sounds/bell.mp3"), 1.0, Repeat::Once);
    } catch (const std::exception &e) {
        base::printConsole(QStringLiteral("Sound Error: ") + base::errorText(e));
    }
}

} // namespace ui

#include "moc_global_order_listener.cpp"
