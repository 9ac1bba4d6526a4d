/*
 * Runs the display as a loop of watching, rebuilding and announcing. Shop snapshots, order
 * snapshots and the timer all end in rebuild(), which starts the ding and the automatic prints and
 * then emits changed(). The orders query depends on the board's state and the day, so
 * subscribeOrders() runs before the rebuild on both the shop and the timer path. Local switches
 * change a member and rebuild at once, while order changes are written to storage and come back
 * through the listeners.
 */
#include "ui/kitchen/kitchen_monitor_model.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/docstore/firebase_firestore.h"
#include "core/kitchen/kitchen_prefs.h"
#include "core/kitchen/order_queue.h"
#include "core/print/relay/kitchen_printer.h"
#include "ui/kitchen/display_wake.h"

#include <QPointer>

namespace ui {

namespace {


} // namespace

// The clock and the document store are dereferenced here, so both must be set. _queue, _board and
// _orders are built from _services, which therefore has to stay declared before them.
KitchenMonitorModel::KitchenMonitorModel(QString shopId, KitchenServices services,
        QObject *parent)
    : QObject(parent)
    , _shopId(std::move(shopId))
    , _services(std::move(services))
    , _queue(std::make_shared<core::OrderQueue>(_services.queue))
    , _board(*_services.clock)
    , _orders(*_services.docs, _shopId)
{ }

KitchenMonitorModel::~KitchenMonitorModel()
{
    // Zero means no timer is waiting, as before open() and while a refresh is running.
    if (_refreshTimer)
        _services.clock->cancel(_refreshTimer);
    // Only a request that succeeded is taken back. An exception must not leave a destructor, so
    // one thrown here is dropped.
    if (_awake && _services.wake) {
        try {
            _services.wake->allowSleep();
        } catch (...) {
        }
    }
    _ordersListener.cancel();
    _shopListener.cancel();
    _player.reset();
}

void KitchenMonitorModel::open()
{
    if (_opened)
        return;
    _opened = true;
    // Without preferences the member defaults stand: sound on, automatic printing off. They are
    // read before the first build because rebuild() already hands the print switch to the board.
    if (base::Prefs *prefs = _services.prefs) {
        _soundOn = core::kitchenPrefs::sound.read(*prefs);
        _autoPrintOn = core::kitchenPrefs::autoPrint.read(*prefs);
        _board.setStationId(core::kitchenPrefs::stationId.read(*prefs));
    }
    if (_services.sounds)
        _player = _services.sounds();
    if (_services.wake) {
        try {
            _services.wake->keepAwake();
            _awake = true;
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("kitchen: the display may sleep: ") + base::errorText(e));
        }
    }
    // The first build comes before the shop document has arrived.
    onShop(std::nullopt, false);
    try {
        QPointer self(this);
        _shopListener = shopRef().snapshots()->listen(this, [self](const core::DocumentSnapshot &s) {
            if (self)
                self->onShop(s.exists() ? std::optional(s.data()) : std::nullopt, true);
        });
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("kitchen: shop document not watched: ") + base::errorText(e));
    }
    scheduleRefresh();
}

core::DocumentReference KitchenMonitorModel::shopRef() const
{
    return _services.docs->collection(QStringLiteral("shops")).doc(_shopId);
}

std::optional<QString> KitchenMonitorModel::onlyStation() const
{
    // An empty station id means no station is chosen, and the printer then gets no station filter.
    if (_board.stationId().isEmpty())
        return std::nullopt;
    return _board.stationId();
}

void KitchenMonitorModel::onShop(const std::optional<base::Json> &data, bool delivered)
{
    _board.applyShop(data, delivered);
    if (const std::optional<QString> text = _board.takeStationsJson(); text && _services.prefs)
        core::kitchenPrefs::stationsJson.write(*_services.prefs, *text);
    subscribeOrders();
    rebuild();
}

void KitchenMonitorModel::subscribeOrders()
{
    const core::KitchenOrdersQuery wanted = _board.ordersQuery();
    // This runs on every shop snapshot and every refresh, so an unchanged query keeps its
    // listener; otherwise the page would fall back to loading each time.
    if (_query && *_query == wanted)
        return;
    _query = wanted;
    _ordersListener.cancel();
    // Orders from the old query must not pass for the answer to the new one. From here isLoading()
    // is true until a snapshot arrives.
    _board.forgetOrders();
    core::Query query = shopRef().collection(QStringLiteral("orders"));
    // The window starts at fromMs and has no upper end. Newest come first, so when there are more
    // orders than the limit it is the oldest that are left out.
    if (wanted.today) {
        core::Query::Where from;
        from.isGreaterThanOrEqualTo = base::Json(wanted.fromMs);
        query = query.where(QStringLiteral("dateMs"), from)
                        .orderBy(QStringLiteral("dateMs"), core::Query::Direction::Descending)
                        .limit(wanted.limit);
    } else {
        core::Query::Where pending;
        pending.isEqualTo = base::Json("pending");
        query = query.where(QStringLiteral("status"), pending).limit(wanted.limit);
    }
    try {
        QPointer self(this);
        _ordersListener = query.snapshots()->listen(this, [self](const core::QuerySnapshot &s) {
            if (self)
                self->onOrders(s);
        });
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("kitchen: orders not watched: ") + base::errorText(e));
    }
}

void KitchenMonitorModel::onOrders(const core::QuerySnapshot &snapshot)
{
    std::vector<core::KitchenOrder> orders;
    orders.reserve(snapshot.docs().size());
    for (const core::QueryDocumentSnapshot &doc : snapshot.docs())
        orders.push_back({doc.id(), doc.data()});
    _board.setOrders(std::move(orders));
    rebuild();
}

void KitchenMonitorModel::rebuild()
{
    const core::KitchenBoard::Detection found = _board.rebuild(_autoPrintOn);
    if (found.ring) {
        // After the frame that shows the new orders, once however many are new.
        QMetaObject::invokeMethod(this, &KitchenMonitorModel::playDing, Qt::QueuedConnection);
    }
    for (const QString &id : found.toPrint) {
        const core::KitchenOrder *order = _board.order(id);
        if (!order)
            continue;
        // The function is static and takes values and shared pointers because it is suspended
        // while it waits, and by then the model may be gone or the board may have replaced
        // `order`.
        base::spawn(autoPrintKitchen(_queue, _services.printer, _orders.queueWriteBack(id), order->data,
                            _shopId, onlyStation()),
                QStringLiteral("kitchen auto-print"));
    }
    Q_EMIT changed();
}

QCoro::Task<> KitchenMonitorModel::autoPrintKitchen(std::shared_ptr<core::OrderQueue> queue,
        std::shared_ptr<core::KitchenPrinter> printer, core::OrderQueue::WriteBack writeBack,
        base::Json order, QString shopId, std::optional<QString> onlyStation)
{
    try {
        // The queue step comes first because the slip is printed from the order it returns. If it
        // throws, nothing is printed; without a printer the order still goes through it.
        base::Json numbered = co_await queue->ensureOrderQueue(std::move(writeBack), std::move(order), shopId);
        if (printer)
            co_await printer->printKitchen(std::move(numbered), onlyStation);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("⚠️ auto-print kitchen: ") + base::errorText(e));
    }
}

void KitchenMonitorModel::playDing()
{
    // Tested when the queued call runs, so switching the sound off in between still silences the
    // ding.
    if (!_soundOn || !_player)
        return;
    try {
        _player->play(QStringLiteral("sounds/ding.mp3"), 1.0, Repeat::Once);
    } catch (...) {
        // No speaker, no sound: the cards still show.
    }
}

void KitchenMonitorModel::scheduleRefresh()
{
    QPointer self(this);
    _refreshTimer = _services.clock->callAfter(refreshMs, this, [self] {
        if (self)
            self->onRefresh();
    });
}

void KitchenMonitorModel::onRefresh()
{
    // This timer has fired, so its id is cleared and the destructor has nothing to cancel. The
    // next one is armed after the rebuild, so refreshes do not pile up.
    _refreshTimer = 0;
    subscribeOrders(); // moves the day window at midnight
    rebuild();
    scheduleRefresh();
}

void KitchenMonitorModel::startWrite(QCoro::Task<> write, const QString &what)
{
    base::spawn(std::move(write), what);
}

void KitchenMonitorModel::setStatus(const QString &orderId, const QString &status)
{
    try {
        startWrite(_orders.setStatus(orderId, status), QStringLiteral("kitchen status"));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("kitchen status: ") + base::errorText(e));
    }
}

void KitchenMonitorModel::toggleServed(const QString &orderId, int position)
{
    const core::KitchenOrder *order = _board.order(orderId);
    if (!order)
        return;
    // The new set starts from the order as the board holds it now, and the whole set is written
    // rather than the one mark.
    base::Json served =
            core::KitchenBoard::toggledServed(core::KitchenBoard::servedSet(order->data), position);
    try {
        startWrite(_orders.setServed(orderId, std::move(served)), QStringLiteral("kitchen served mark"));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("kitchen served mark: ") + base::errorText(e));
    }
}

void KitchenMonitorModel::selectStation(const QString &stationId)
{
    // The rebuild comes before the preference is written, so the screen follows the tap without
    // waiting for storage.
    _board.setStationId(stationId);
    rebuild();
    if (_services.prefs)
        core::kitchenPrefs::stationId.write(*_services.prefs, stationId);
}

void KitchenMonitorModel::toggleSound()
{
    _soundOn = !_soundOn;
    rebuild();
    if (_services.prefs)
        core::kitchenPrefs::sound.write(*_services.prefs, _soundOn);
}

void KitchenMonitorModel::toggleAutoPrint()
{
    _autoPrintOn = !_autoPrintOn;
    rebuild();
    if (_services.prefs)
        core::kitchenPrefs::autoPrint.write(*_services.prefs, _autoPrintOn);
    Q_EMIT messageRequested(_autoPrintOn ? QStringLiteral("🖨️ ເປີດພິມໃບຄົວອັດຕະໂນມັຕິ (ອໍເດີໃໝ່)")
                                         : QStringLiteral("ປິດພິມໃບຄົວອັດຕະໂນມັດ"),
            2000);
}

void KitchenMonitorModel::flipSendPosToKitchen()
{
    try {
        // The new value is the opposite of what the board holds now; the board itself is not
        // changed here.
        startWrite(_orders.setSendPosToKitchen(!_board.sendPosToKitchen()),
                QStringLiteral("kitchen sendPosToKitchen"));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("kitchen sendPosToKitchen: ") + base::errorText(e));
    }
}

void KitchenMonitorModel::toggleShowDone()
{
    _showDone = !_showDone;
    rebuild();
}

QCoro::Task<> KitchenMonitorModel::printKitchen(QString orderId)
{
    const core::KitchenOrder *order = _board.order(orderId);
    if (!order)
        co_return;
    // The data, station and printer are copied before the wait. A snapshot arriving during it
    // replaces the board's orders, which would leave `order` dangling, and nothing after the wait
    // touches the model.
    base::Json data = order->data;
    const std::optional<QString> station = onlyStation();
    std::shared_ptr<core::KitchenPrinter> printer = _services.printer;
    Q_EMIT messageRequested(QStringLiteral("🍳 ກຳລັງເປີດໜ້າພິມໃບຄົວ..."), 4000);
    if (printer)
        co_await printer->printKitchen(std::move(data), station);
}

} // namespace ui

#include "moc_kitchen_monitor_model.cpp"
