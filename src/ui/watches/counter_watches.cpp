/*
 * Watches the local store for the counter and turns changes into alarm sounds, signals and kitchen
 * prints. The handlers for orders, online orders and table calls read their whole list again on a
 * change and compare its ids with the ones they remember; their first completed pass just records
 * what is already there, so opening the counter does not ring for old entries. Promotions are
 * reloaded as a whole list, stock corrections are passed on as a count, and print jobs from other
 * devices go through the job book to a station runner. Once dispose has run, the listeners are cut
 * and later calls do nothing.
 */
#include "ui/watches/counter_watches.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/print/relay/print_relay.h"
#include "core/print/relay/print_routes.h"
#include "core/print/relay/print_station_runner.h"
#include "core/money/shop_currency.h"
#include "data/orders/order_meta_book.h"
#include "data/print/print_job_book.h"
#include "data/store/pos_repository.h"
#include "data/tables/table_calls.h"
#include "ui/watches/order_alarm.h"

#include <cmath>

using namespace Qt::StringLiterals;
using base::Json;

namespace ui {

// Reads a number field as a whole number, cutting toward zero: 12.9 gives 12 and -1.5 gives -1. A
// missing field, a non-number (the text "12" too) and NaN or infinity all give 0, so callers can't
// tell these from a real 0.
qint64 truncatedNumber(const Json &map, const char *key)
{
    if (!map.is_object())
        return 0;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return 0;
    const double v = it->get<double>();
    return std::isfinite(v) ? qint64(std::trunc(v)) : 0;
}

namespace {

// Ids may be stored as text or as integers; both become text, so 42 and "42" match in the id sets.
// Other kinds, such as 4.5, give an empty id.
QString idOf(const Json &doc)
{
    const auto it = doc.find("id");
    if (it == doc.end())
        return {};
    if (it->is_string())
        return base::toQ(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<qint64>());
    return {};
}

// The default stands in for a missing or null field and for values that are neither text nor
// number, such as a list or a boolean. Empty text is returned as it is, not replaced.
QString textOf(const Json &doc, const char *key, const QString &def = {})
{
    const auto it = doc.find(key);
    if (it == doc.end() || it->is_null())
        return def;
    if (it->is_string())
        return base::toQ(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<qint64>());
    if (it->is_number())
        return QString::number(it->get<double>());
    return def;
}

// An online order nobody has handled and that is not held back for checking.
bool isNewOnlineOrder(const Json &doc)
{
    if (textOf(doc, "status") != u"new"_s)
        return false;
    // A non-empty "suspect" list is what holds an order back; a missing field or an empty list
    // lets it through.
    const auto it = doc.find("suspect");
    return it == doc.end() || !it->is_array() || it->empty();
}

} // namespace

CounterWatches::CounterWatches(Services services, QObject *parent)
    : QObject(parent)
    , _repo(services.repo)
    , _prefs(services.prefs)
    , _clock(services.clock)
    , _random(services.random)
    , _alarm(services.alarm)
    , _printKitchen(std::move(services.printKitchen))
    , _isShown(std::move(services.isShown))
    , _tableDisplay(std::move(services.tableDisplay))
    , _currency(std::move(services.currency))
{ }

CounterWatches::~CounterWatches()
{
    dispose();
}

// Without an isShown callback the page counts as shown until it is disposed.
bool CounterWatches::shown() const
{
    return !_disposed && (!_isShown || _isShown());
}

// May be called early by the owner and runs again from the destructor; the flag makes the second
// call do nothing.
void CounterWatches::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    // Watches that were never started hold an empty connection, which Qt lets you disconnect
    // without effect.
    for (QMetaObject::Connection *c :
            {&_ordersSub, &_onlineOrdersSub, &_callsSub, &_promotionsSub, &_reconcileSub})
        QObject::disconnect(*c);
    if (_printStation)
        _printStation->stop();
    // Token 0 means no writer was set on the relay by this object, so there is nothing to take
    // back.
    if (_relay && _relayToken != 0)
        _relay->clearWriter(_relayToken);
    _relayToken = 0;
}

// --- Orders awaiting payment ---------------------------------------------------------------

void CounterWatches::listenToOrders(const QString &shopId)
{
    if (shopId.isEmpty() || _disposed)
        return;
    // Taken before the first pass, because orders dated earlier than this moment never count as
    // fresh.
    _ordersListenStartMs = _clock.nowMs();
    // Every change: an order pulled from the server arrives under "orders", but a pending
    // bill also changes when its lines or its table move.
    _ordersSub =
            _repo.documents().changes(this, [this](const QString &) { onPendingOrdersChanged(); });
    onPendingOrdersChanged();
}

// Finds pending orders that are new since the last pass, rings for them and starts their printing.
// A failed read or a hidden page returns before the remembered ids change, so an order that came
// in meanwhile is still fresh at the next pass that runs while shown.
void CounterWatches::onPendingOrdersChanged()
{
    if (_disposed)
        return;
    std::vector<Json> pending;
    try {
        pending = _repo.orders().pendingOrderDocs();
    } catch (const std::exception &e) {
        base::logLine(u"CounterWatches: pending orders: "_s + base::errorText(e));
        return;
    }
    if (!shown())
        return;

    std::vector<Json> fresh;
    QSet<QString> ids;
    for (const Json &doc : pending) {
        const QString id = idOf(doc);
        if (id.isEmpty())
            continue;
        ids.insert(id);
        // With a start time of 4000 and A already known, a pending B dated 5000 is fresh, while an
        // unknown C dated 3999 is not. C's id is still remembered.
        if (!_knownPendingIds.contains(id)
                && truncatedNumber(doc, "dateMs") >= _ordersListenStartMs)
            fresh.push_back(doc);
    }

    if (_pendingPrimed && !fresh.empty()) {
        std::vector<Json> alarm;
        for (const Json &doc : fresh) {
            const QString id = idOf(doc);
            // The mark is used up here, so it silences one alarm for this id and not a later one.
            if (_ownRoundsNoAlarm.remove(id))
                continue; // invariant 2: this device's own table round
            alarm.push_back(doc);
        }
        if (!alarm.empty())
            _alarm.trigger(alarm);
        for (const Json &doc : fresh) {
            const QString id = idOf(doc);
            // The known ids are replaced on each completed pass, so an order that leaves the
            // pending list and returns can ring again. This set is not trimmed here, which keeps
            // such an order from being printed twice.
            if (_handledPendingIds.contains(id))
                continue;
            // Marked before the task starts, so another pass set off by the task's own writes
            // finds it handled.
            _handledPendingIds.insert(id);
            base::spawn(handleNewPendingOrder(doc), u"CounterWatches: new pending order"_s);
        }
    }
    // Replaced rather than added to, so ids that are no longer pending drop out.
    _knownPendingIds = std::move(ids);
    _pendingPrimed = true;
}

// Gives the order its queue number first, then decides on printing. This device's own rounds
// therefore still get a number even though they are not printed here.
QCoro::Task<> CounterWatches::handleNewPendingOrder(Json doc)
{
    QPointer self(this);
    const Json order = co_await ensureOrderQueue(std::move(doc));
    // The object may be destroyed or disposed while the task waits, so from here on members are
    // reached through the guarded pointer.
    if (!self || self->_disposed)
        co_return;
    if (self->_ownRoundsNoPrint.remove(idOf(order)))
        co_return;
    if (!core::PrintRoutes::load(self->_prefs).onRemote)
        co_return;
    co_await self->posAutoPrintOrder(order);
}

// Returns the order with a queue number of at least 1, keeping one it already has. A missing or
// zero number draws the next one and stores it under the order's id; an order without an id
// carries the number just in the returned copy.
QCoro::Task<Json> CounterWatches::ensureOrderQueue(Json doc)
{
    Json copy = doc;
    if (truncatedNumber(copy, "queueNumber") >= 1)
        co_return copy;
    try {
        const qint64 number = _repo.orders().nextQueueNo();
        copy["queueNumber"] = number;
        const QString id = idOf(copy);
        if (!id.isEmpty())
            data::OrderMetaBook(_repo).setQueueNumber(id, number);
    } catch (const std::exception &e) {
        // Goes back to the untouched order, so a number that failed to be stored does not appear
        // on the print.
        copy = doc;
        base::logLine(
                u"⚠️ ອອກເລຂຄິວບໍ່ໄດ້: "_s + base::errorText(e));
    }
    co_return copy;
}

// A print failure ends in the log here, so it does not reach the task that asked for the print.
QCoro::Task<> CounterWatches::posAutoPrintOrder(Json order)
{
    if (!_printKitchen)
        co_return;
    try {
        co_await _printKitchen(std::move(order));
    } catch (const std::exception &e) {
        base::logLine(u"⚠️ POS auto-print order: "_s + base::errorText(e));
    }
}

// Marks a round sent from this device so that it neither rings nor prints here. The marks must be
// in place before the pass that first sees the order as fresh, since that pass is what consumes
// them.
void CounterWatches::addOwnRound(const QString &orderId)
{
    if (orderId.isEmpty())
        return;
    _ownRoundsNoAlarm.insert(orderId);
    _ownRoundsNoPrint.insert(orderId);
}

// With skipAlarm false the order still rings here, but its automatic print is skipped.
void CounterWatches::addOwnRound(const QString &orderId, bool skipAlarm)
{
    if (orderId.isEmpty())
        return;
    if (skipAlarm)
        _ownRoundsNoAlarm.insert(orderId);
    _ownRoundsNoPrint.insert(orderId);
}

// --- Online orders -------------------------------------------------------------------------

void CounterWatches::listenToOnlineOrders()
{
    if (_disposed)
        return;
    _onlineStartMs = _clock.nowMs();
    _onlineOrdersSub = _repo.documents().changes(
            this, [this](const QString &) { checkOnlineOrders(); }, u"online_orders"_s);
    checkOnlineOrders();
}

// Counts the orders still waiting and rings once for a pass, however many are fresh. Only waiting
// orders are remembered, so one that was held back counts as fresh when its hold is lifted, if it
// is recent enough.
void CounterWatches::checkOnlineOrders()
{
    if (!shown())
        return;
    std::vector<Json> docs;
    try {
        docs = _repo.documents().docs(u"online_orders"_s);
    } catch (const std::exception &e) {
        base::logLine(u"CounterWatches: online orders: "_s + base::errorText(e));
        return;
    }
    QSet<QString> ids;
    int fresh = 0;
    int count = 0;
    for (const Json &doc : docs) {
        if (!isNewOnlineOrder(doc))
            continue;
        ++count;
        const QString id = idOf(doc);
        ids.insert(id);
        // The window reaches back before the start, for orders that reach this device late. If it
        // were 60000 and the start 1000000, an order created at 940000 would count and one at
        // 939999 would not.
        if (!_knownOnlineOrderIds.contains(id)
                && truncatedNumber(doc, "createdMs") >= _onlineStartMs - onlineWindowMs)
            ++fresh;
    }
    if (_onlinePrimed && fresh > 0) {
        _alarm.playOnce();
        Q_EMIT onlineOrdersArrived(fresh);
    }
    _knownOnlineOrderIds = std::move(ids);
    _onlinePrimed = true;
    // The count is compared apart from the alarm, so the signal also goes out on the first pass
    // and when the number falls.
    if (count != _newOnlineOrderCount) {
        _newOnlineOrderCount = count;
        Q_EMIT newOnlineOrderCountChanged(count);
    }
}

// --- Table calls ---------------------------------------------------------------------------

void CounterWatches::listenToCalls()
{
    if (_disposed)
        return;
    _callsSub = _repo.documents().changes(
            this, [this](const QString &) { onCallsChanged(); }, u"calls"_s);
    onCallsChanged();
}

// An unknown type falls back to the plain call for staff, so a call is never shown without a text.
QString CounterWatches::callWhat(const QString &type)
{
    if (type == u"bill"_s)
        return u"ຂໍຄິດເງິນ (ເຊັກບິນ)"_s;
    if (type == u"water"_s)
        return u"ຂໍນ້ຳ / ຖ້ວຍ-ບ່ວງ"_s;
    return u"ເອີ້ນພະນັກງານ"_s;
}

// Unlike the order checks, this runs while the page is hidden too: the sound plays, but the
// message is sent just when shown. A call seen while hidden is already remembered, so its message
// does not follow later.
void CounterWatches::onCallsChanged()
{
    if (_disposed)
        return;
    std::vector<Json> docs;
    try {
        docs = _repo.documents().docs(u"calls"_s);
    } catch (const std::exception &e) {
        base::logLine(u"CounterWatches: table calls: "_s + base::errorText(e));
        return;
    }
    for (const Json &doc : docs) {
        if (textOf(doc, "status") != u"new"_s)
            continue;
        const QString id = idOf(doc);
        if (id.isEmpty() || _seenCallIds.contains(id))
            continue;
        // Remembered before the primed check, so calls already open at the first pass stay silent
        // afterwards.
        _seenCallIds.insert(id);
        if (!_callsPrimed)
            continue;
        const QString table = textOf(doc, "table", u"-"_s);
        const QString what = callWhat(textOf(doc, "type", u"call"_s));
        _alarm.playOnce();
        if (shown()) {
            const QString shownTable = _tableDisplay ? _tableDisplay(table) : table;
            Q_EMIT tableCalled(id, u"🔔 "_s + shownTable + u" — "_s + what);
        }
    }
    _callsPrimed = true;
}

void CounterWatches::acknowledgeCall(const QString &callId)
{
    if (callId.isEmpty())
        return;
    try {
        data::TableCalls(_repo).acknowledge(callId);
    } catch (const std::exception &e) {
        base::logLine(u"CounterWatches: acknowledging a call: "_s + base::errorText(e));
    }
}

// --- Promotions ----------------------------------------------------------------------------

void CounterWatches::listenToPromotions()
{
    if (_disposed)
        return;
    _promotionsSub = _repo.documents().changes(
            this, [this](const QString &) { applyPromotions(); }, u"promotions"_s);
    applyPromotions();
}

// Turns an unreadable promotion into an empty result, so one bad document does not cost the rest
// of the list. Kip is used when no currency callback was given.
std::optional<core::Promotion> CounterWatches::promoOf(const Json &map) const
{
    try {
        return core::Promotion::fromJson(
                map, _currency ? _currency() : core::ShopCurrency::kip, _clock);
    } catch (const std::exception &e) {
        base::logLine(
                u"⚠️ ໂປຣໂມຊັນອ່ານບໍ່ໄດ້ (ຂ້າມ): "_s
                + base::errorText(e));
        return std::nullopt;
    }
}

// Builds the new list aside and swaps it in whole. When the page is hidden or the read fails, the
// previous promotions stay in force and no signal is sent.
void CounterWatches::applyPromotions()
{
    if (!shown())
        return;
    std::vector<Json> docs;
    try {
        docs = _repo.documents().docs(u"promotions"_s);
    } catch (const std::exception &e) {
        base::logLine(u"CounterWatches: promotions: "_s + base::errorText(e));
        return;
    }
    QList<core::Promotion> list;
    for (const Json &doc : docs) {
        if (auto p = promoOf(doc))
            list.append(std::move(*p));
    }
    _promotions = std::move(list);
    Q_EMIT promotionsChanged();
}

// --- Print relay ---------------------------------------------------------------------------

QCoro::Task<> CounterWatches::relaySink(QString jobId, Json job)
{
    data::PrintJobBook(_repo).put(jobId, job);
    co_return;
}

// The callbacks are handed to the relay, which can outlive this object, so they hold a guarded
// pointer. After it is gone, read throws, because an empty result would look like a job that is no
// longer there; remove does nothing and list is empty.
core::PrintRelay::Watch CounterWatches::relayWatch()
{
    QPointer self(this);
    core::PrintRelay::Watch watch;
    watch.read = [self](QString id) -> std::optional<Json> {
        if (!self)
            throw base::Error(u"ໜ້າຂາຍປິດແລ້ວ"_s);
        return data::PrintJobBook(self->_repo).job(id);
    };
    watch.remove = [self](QString id) {
        if (self)
            data::PrintJobBook(self->_repo).remove(id);
    };
    watch.list = [self] { return self ? data::PrintJobBook(self->_repo).jobs() : std::vector<Json>(); };
    return watch;
}

// Runs once; a second call returns because the station exists. The relay may be null, and then the
// station still prints the jobs found in the book.
void CounterWatches::startPrintRelay(core::PrintRelay *relay, std::function<QCoro::Task<>(Json job)> printJob)
{
    if (_disposed || _printStation)
        return;
    QPointer self(this);
    _relay = relay;
    if (_relay) {
        // The token is kept so that dispose can withdraw this writer.
        _relayToken = _relay->setWriter([self](QString id, Json job) -> QCoro::Task<> {
            if (!self)
                throw base::Error(u"ໜ້າຂາຍປິດແລ້ວ"_s);
            return self->relaySink(std::move(id), std::move(job));
        }, relayWatch());
    }

    core::PrintStationRunner::Callbacks cb;
    cb.changes = [this](QObject *context, std::function<void()> fired) {
        return _repo.documents().changes(
                context, [fired = std::move(fired)](const QString &) { fired(); },
                data::PrintJobBook::collection());
    };
    cb.listJobs = [this] { return data::PrintJobBook(_repo).jobs(); };
    // Successful prints pass silently; a failure is announced with the sending device's name, and
    // just while the page is shown.
    cb.onResult = [this](QString from, std::optional<QString> error) {
        if (error && shown())
            Q_EMIT relayFailed(
                    u"🖨️ ພິມງານຈາກ "_s + from + u" ບໍ່ອອກ: "_s + *error);
    };
    cb.printJob = std::move(printJob);
    cb.deleteJob = [this](QString id) { data::PrintJobBook(_repo).remove(id); };
    cb.updateJob = [this](QString id, Json fields) {
        data::PrintJobBook(_repo).update(id, fields);
    };
    // The station's callbacks use this object directly, so dispose has to stop the station before
    // the members go away.
    _printStation = new core::PrintStationRunner(
            std::move(cb), _prefs, _clock, _random, this);
    _printStation->start();
}

// --- Stock corrected from the server -------------------------------------------------------

void CounterWatches::listenToStockReconcile()
{
    if (_disposed)
        return;
    _reconcileSub = connect(&_repo, &data::PosRepository::reconcileResultChanged, this,
            &CounterWatches::onStockReconciled);
}

// Sends how many stock entries the server corrected, so three changes send 3. A missing or empty
// result sends nothing, and one that arrives while the page is hidden is not announced afterwards
// by this handler.
void CounterWatches::onStockReconciled()
{
    const auto &result = _repo.reconcileResult();
    if (!result || result->changes.empty() || !shown())
        return;
    Q_EMIT stockReconciled(int(result->changes.size()));
}

} // namespace ui

#include "moc_counter_watches.cpp"
