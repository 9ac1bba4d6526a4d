#pragma once

// What the counter notices while it is open, each a watch over the store's change stream
// (local writes and changes pulled from the server alike): unpaid orders that another device
// saved (the alarm and the kitchen print), new online orders, customers calling from their
// table, the shop's promotions, stock corrected from the server, and print jobs relayed from
// other devices when this one is a print station. The screen turns the signals into its
// notices; this model holds the rules.
//
// Invariants:
//  1. Each watch's first run only learns what already waits: nothing present when the screen
//     opened is announced (the primed flags, set once and never cleared).
//  2. A pending order rings at most once, and only when dated at or after the watch started;
//     an id this device saved for a table silences it once (ownRounds) and is not printed
//     again as a remote order.
//  3. The known-id sets of pending and online orders are replaced by the current lists; the
//     seen calls and handled orders only grow.
//  4. After dispose() no watch runs and late completions change nothing.
// Owned by the counter screen; event-loop thread.

#include "base/json.h"
#include "core/checkout/promotion.h"
#include "core/print/relay/print_relay.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace base {
class Clock;
class Prefs;
class Random;
} // namespace base

namespace core {
class PrintStationRunner;
}

namespace data {
class PosRepository;
}

namespace ui {

class OrderAlarm;

class CounterWatches : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 onlineWindowMs = 60000;

    struct Services
    {
        data::PosRepository &repo;
        base::Prefs &prefs;
        base::Clock &clock;
        base::Random &random; // the print station's job ids
        OrderAlarm &alarm;
        // The kitchen tickets of an order map on their routes, as an automatic print.
        std::function<QCoro::Task<>(base::Json order)> printKitchen;
        // Whether the screen is still shown; notices wait for nobody once it is gone.
        std::function<bool()> isShown;
        // A table key as the shop's zones show it.
        std::function<QString(const QString &table)> tableDisplay;
        // The shop's currency, read as each list of promotions is read (their minimums are
        // money in it); kip when not given.
        std::function<QString()> currency;
    };

    CounterWatches(Services services, QObject *parent = nullptr);
    ~CounterWatches() override;

    // --- Orders awaiting payment ------------------------------------------------------------
    // Nothing for an empty shop id; otherwise remembers now as the start and runs once.
    void listenToOrders(const QString &shopId);
    void onPendingOrdersChanged();
    // The queue number (a copy with it when the order had none), then the kitchen print
    // unless the order is this device's own table round or remote printing is off.
    QCoro::Task<> handleNewPendingOrder(base::Json doc);
    // A copy of the order with a queue number: its own, else the next of the day, merged into
    // "orders_meta"/<id>. A failure is logged and leaves the copy without one.
    QCoro::Task<base::Json> ensureOrderQueue(base::Json doc);
    QCoro::Task<> posAutoPrintOrder(base::Json order);
    // A table order this device saved: it neither rings nor prints as a remote order.
    void addOwnRound(const QString &orderId);
    // The same, ringing the alarm still unless `skipAlarm` (a round sent to a picked spot).
    void addOwnRound(const QString &orderId, bool skipAlarm);
    // How the kitchen tickets of an order are printed here (Services::printKitchen).
    const std::function<QCoro::Task<>(base::Json order)> &kitchenPrinter() const
    {
        return _printKitchen;
    }

    // --- Online orders ----------------------------------------------------------------------
    void listenToOnlineOrders();
    void checkOnlineOrders();
    int newOnlineOrderCount() const { return _newOnlineOrderCount; }

    // --- Table calls ------------------------------------------------------------------------
    void listenToCalls();
    void onCallsChanged();
    // "ຮັບຊາບ ✓": the call is done on every device.
    void acknowledgeCall(const QString &callId);
    // "ຂໍຄິດເງິນ (ເຊັກບິນ)", "ຂໍນ້ຳ / ຖ້ວຍ-ບ່ວງ" or "ເອີ້ນພະນັກງານ".
    static QString callWhat(const QString &type);

    // --- Promotions -------------------------------------------------------------------------
    void listenToPromotions();
    void applyPromotions();
    const QList<core::Promotion> &promotions() const { return _promotions; }
    // None, with a console line, for a map that does not read.
    std::optional<core::Promotion> promoOf(const base::Json &map) const;

    // --- Print relay --------------------------------------------------------------------------
    // Stores each job the relay hands over in the shop's "print_jobs" (replacing it).
    QCoro::Task<> relaySink(QString jobId, base::Json job);
    // How this device's relayed prints follow their jobs in "print_jobs" until a station
    // answers.
    core::PrintRelay::Watch relayWatch();
    // Installs relaySink as the writer of `relay` (none when null; it must outlive these
    // watches) and starts the print station's worker, which prints relayed jobs with `printJob`.
    void startPrintRelay(core::PrintRelay *relay, std::function<QCoro::Task<>(base::Json job)> printJob);
    core::PrintStationRunner *printStation() const { return _printStation; }

    // --- Stock corrected from the server -------------------------------------------------------
    void listenToStockReconcile();
    void onStockReconciled();

    void dispose();

Q_SIGNALS:
    // New online orders: the notice with "ເບິ່ງ".
    void onlineOrdersArrived(int fresh);
    void newOnlineOrderCountChanged(int count);
    // A table call to announce: the bold text and the call to acknowledge.
    void tableCalled(const QString &callId, const QString &text);
    void promotionsChanged();
    // A relayed job that did not print: the notice's text.
    void relayFailed(const QString &text);
    // Stock was corrected: the notice with "ເບິ່ງ" (how many products changed).
    void stockReconciled(int changed);

private:
    bool shown() const;

    data::PosRepository &_repo;
    base::Prefs &_prefs;
    base::Clock &_clock;
    base::Random &_random;
    OrderAlarm &_alarm;
    std::function<QCoro::Task<>(base::Json)> _printKitchen;
    std::function<bool()> _isShown;
    std::function<QString(const QString &)> _tableDisplay;
    std::function<QString()> _currency;
    bool _disposed = false;

    QMetaObject::Connection _ordersSub;
    qint64 _ordersListenStartMs = 0;
    QSet<QString> _knownPendingIds;
    QSet<QString> _handledPendingIds;
    QSet<QString> _ownRoundsNoAlarm;
    QSet<QString> _ownRoundsNoPrint;
    bool _pendingPrimed = false;

    QMetaObject::Connection _onlineOrdersSub;
    qint64 _onlineStartMs = 0;
    QSet<QString> _knownOnlineOrderIds;
    bool _onlinePrimed = false;
    int _newOnlineOrderCount = 0;

    QMetaObject::Connection _callsSub;
    QSet<QString> _seenCallIds;
    bool _callsPrimed = false;

    QMetaObject::Connection _promotionsSub;
    QList<core::Promotion> _promotions;

    QMetaObject::Connection _reconcileSub;

    core::PrintRelay *_relay = nullptr; // where relaySink is the writer
    quint64 _relayToken = 0;
    core::PrintStationRunner *_printStation = nullptr;
};

// An order map's number field truncated to an integer; missing or not a number gives 0.
qint64 truncatedNumber(const base::Json &map, const char *key);

} // namespace ui
