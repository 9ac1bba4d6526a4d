#pragma once

// The kitchen display's state and operations, without widgets: it watches the shop document
// and the shop's kitchen orders through the document facade, keeps the board
// (core/kitchen/kitchen_board.h) up to date, rings and prints for new orders, writes the
// cooks' status changes and served marks, and keeps the four kitchen preferences.
//
// Lifecycle: open() reads the preferences, keeps the display awake, starts watching and starts
// the 20-second refresh; the destructor stops all of it and lets the display sleep. A rebuild
// (every snapshot, switch, station choice and refresh) regroups the orders and runs the
// new-order detection; changed() follows each one. Writes are started without waiting: the
// board follows the stored data through its snapshots only.
//
// Owned by KitchenMonitorScreen; event-loop thread.

#include "base/json.h"
#include "core/docstore/document_reference.h"
#include "core/docstore/watch/snapshot_listener.h"
#include "core/kitchen/kitchen_board.h"
#include "core/kitchen/order_queue.h"
#include "data/kitchen/kitchen_orders.h"
#include "ui/kit/sound_player.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace core {
class DocumentSnapshot;
class FirebaseFirestore;
class KitchenPrinter;
class OrderQueue;
class QuerySnapshot;
class QueueNumberSource;
} // namespace core

namespace ui {

class DisplayWake;

// What the display works with. Prefs and clock are borrowed and outlive the model; the
// printer and the queue source are shared because automatic prints started by the display
// finish even when it has closed meanwhile.
struct KitchenServices
{
    core::FirebaseFirestore *docs = nullptr; // the shop's orders and settings; required
    base::Prefs *prefs = nullptr;
    base::Clock *clock = nullptr;
    SoundPlayerFactory sounds;
    std::shared_ptr<core::KitchenPrinter> printer;
    std::shared_ptr<core::QueueNumberSource> queue;
    std::unique_ptr<DisplayWake> wake;
};

class KitchenMonitorModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 refreshMs = 20000;

    KitchenMonitorModel(QString shopId, KitchenServices services, QObject *parent = nullptr);
    ~KitchenMonitorModel() override;

    void open();

    const QString &shopId() const { return _shopId; }
    const core::KitchenBoard &board() const { return _board; }
    // True until the current orders query has delivered its first result.
    bool isLoading() const { return !_board.hasOrders(); }
    bool soundOn() const { return _soundOn; }
    bool autoPrintOn() const { return _autoPrintOn; }
    bool showDone() const { return _showDone; }

    // --- The cooks' operations ------------------------------------------------------------
    void setStatus(const QString &orderId, const QString &status);
    // Flips the served mark of the line at `position` of the order's full `items`.
    void toggleServed(const QString &orderId, int position);
    void selectStation(const QString &stationId);
    void toggleSound();
    void toggleAutoPrint();
    // Flips the shop's `sendPosToKitchen` (shop-wide: the counter marks its sales from then).
    void flipSendPosToKitchen();
    void toggleShowDone();
    // The order's kitchen slips on request; the failure reaches the caller. No queue number is
    // given to an order without one.
    QCoro::Task<> printKitchen(QString orderId);

Q_SIGNALS:
    void changed();
    // A message bar for the screen to show.
    void messageRequested(const QString &text, int durationMs);

private:
    void onShop(const std::optional<base::Json> &data, bool delivered);
    void onOrders(const core::QuerySnapshot &snapshot);
    void subscribeOrders();
    void rebuild();
    void playDing();
    void scheduleRefresh();
    void onRefresh();
    core::DocumentReference shopRef() const;
    std::optional<QString> onlyStation() const;
    void startWrite(QCoro::Task<> write, const QString &what);
    static QCoro::Task<> autoPrintKitchen(std::shared_ptr<core::OrderQueue> queue,
            std::shared_ptr<core::KitchenPrinter> printer, core::OrderQueue::WriteBack writeBack,
            base::Json order, QString shopId, std::optional<QString> onlyStation);

    QString _shopId;
    KitchenServices _services;
    std::shared_ptr<core::OrderQueue> _queue;
    core::KitchenBoard _board;
    data::KitchenOrders _orders; // every write of the monitor
    std::unique_ptr<SoundPlayer> _player;
    bool _soundOn = true;
    bool _autoPrintOn = false;
    bool _showDone = false;
    bool _opened = false;
    bool _awake = false;
    quint64 _refreshTimer = 0;
    core::SnapshotListener _shopListener;
    core::SnapshotListener _ordersListener;
    std::optional<core::KitchenOrdersQuery> _query;
};

} // namespace ui
