#pragma once

// Rings a bell and shows "🔔 ມີອໍເດີໃໝ່ເຂົ້າມາ!" wherever the user is when the signed-in shop's
// orders awaiting payment grow in number. It follows the shop-id notifier it is given: no shop forgets
// the count (so orders already pending when a shop opens never ring); a direct switch to
// another shop keeps the old count. Lives as long as the root window; event-loop thread.

#include "ui/kit/sound_player.h"

#include <QObject>

#include <memory>

namespace ui {

class PendingOrderFeed;
class PendingOrderWatch;
class ShopIdNotifier;

class GlobalOrderListener : public QObject
{
    Q_OBJECT
public:
    GlobalOrderListener(ShopIdNotifier &shop, PendingOrderFeed &feed,
            std::unique_ptr<SoundPlayer> bell, QObject *parent = nullptr);
    ~GlobalOrderListener() override;

    // -1 until a count has arrived for the current shop.
    int lastCount() const { return _lastCount; }

private:
    void onShopChanged(const QString &shopId);
    void onCount(int count);
    void ring();

    PendingOrderFeed &_feed;
    std::unique_ptr<SoundPlayer> _bell;
    std::unique_ptr<PendingOrderWatch> _watch;
    int _lastCount = -1;
};

} // namespace ui
