/*
 * Keeps the monitor's live data and turns taps into store writes. start() opens one watch on the
 * seat clocks and one on the pending orders; each answer replaces _timers or _others whole and is
 * announced by a signal, from which the widgets redraw. Clock and line writes are started without
 * waiting and leave these members alone, as the new values return through the watches. finish()
 * ends the watches and hands out a single result.
 */
#include "ui/tables/table_monitor_model.h"

#include "base/async.h"
#include "core/docstore/watch/query_watch.h"
#include "core/docstore/state_error.h"
#include "core/sale/add_on.h"

namespace ui {

namespace {

// The services, checked before the stores are made over them.
const TablesServices &requireTables(const TablesServices &services)
{
    if (!services.docs || !services.ticker)
        throw core::StateError(QStringLiteral("the table monitor without its document store or ticker"));
    return services;
}

} // namespace

// requireTables() runs before _timerStore and _rounds dereference the document store, so a missing
// one throws first. Without zones, a single legacy zone is made from the unit label and the
// numbers joined by commas: 1, 2 and 3 become "1,2,3". Later initialisers read _zones, not the
// parameter, which may have been moved from.
TableMonitorModel::TableMonitorModel(TablesServices services, QString shopId, QString unitLabel, QStringList tableNumbers,
        QList<core::TableZone> zones, QList<core::Product> addOnProducts, KindOf kindOf,
        SaveRound saveRound, base::Clock &clock, QObject *parent)
    : QObject(parent)
    , _services(requireTables(services))
    , _shopId(std::move(shopId))
    , _clock(clock)
    , _zones(zones.isEmpty() ? QList<core::TableZone>{core::legacyZone(
                     unitLabel, tableNumbers.join(QLatin1Char(',')))}
                             : std::move(zones))
    , _uAll(_zones.size() >= 2 ? QStringLiteral("ບ່ອນນັ່ງ") : unitLabel)
    , _known(core::knownSpotKeys(_zones))
    , _addOnProducts(std::move(addOnProducts))
    , _kindOf(std::move(kindOf))
    , _saveRound(std::move(saveRound))
    , _timerStore(*_services.docs, _shopId, clock)
    , _rounds(*_services.docs, _shopId, nullptr, clock)
{ }

data::TableSettlement TableMonitorModel::settlement() const
{
    return data::TableSettlement(*_services.docs, _shopId);
}

void TableMonitorModel::start()
{
    _timerListener = _timerStore.watch(this, [this](const core::SeatTimers &timers) {
        _timers = timers;
        Q_EMIT timersChanged();
    });
    _pendingListener = _rounds.allPending().snapshots()->listen(
            this, [this](const core::QuerySnapshot &snapshot) {
                std::vector<base::Json> orders;
                orders.reserve(snapshot.docs().size());
                for (const core::DocumentSnapshot &d : snapshot.docs())
                    orders.push_back(d.data());
                // The known spot keys go along so that orders of the zones' own spots can be told
                // from those of other places.
                _others = core::otherPlaces(orders, _known, currency());
                Q_EMIT otherPlacesChanged();
            });
}

void TableMonitorModel::cancel()
{
    _timerListener.cancel();
    _pendingListener.cancel();
}

// Setting the same filter again sends no signal, which is why the screen redraws its chips itself
// after a tap.
void TableMonitorModel::setFilter(std::optional<QString> zoneId)
{
    if (zoneId == _filter)
        return;
    _filter = std::move(zoneId);
    Q_EMIT filterChanged();
}

// A filter that matches no zone gives an empty list, not all zones.
QList<core::TableZone> TableMonitorModel::visibleZones() const
{
    if (!_filter)
        return _zones;
    QList<core::TableZone> out;
    for (const core::TableZone &z : _zones) {
        if (z.id == *_filter)
            out << z;
    }
    return out;
}

std::optional<core::TableTimer> TableMonitorModel::timerOf(const QString &key) const
{
    const auto it = _timers.constFind(key);
    if (it == _timers.constEnd())
        return std::nullopt;
    return *it;
}

void TableMonitorModel::startClock(const QString &key)
{
    base::spawn(_timerStore.start(key), QStringLiteral("table monitor: start clock"));
}

// Computes the next state from the clock as last watched. A spot without a clock is ignored.
void TableMonitorModel::pauseOrResume(const QString &key, qint64 nowMs)
{
    const std::optional<core::TableTimer> t = timerOf(key);
    if (!t)
        return;
    const core::TableTimer next = t->isPaused() ? t->resume(nowMs) : t->pause(nowMs);
    base::spawn(_timerStore.save(next), QStringLiteral("table monitor: pause clock"));
}

void TableMonitorModel::editItem(
        const QString &roundId, int lineIndex, qint64 delta, core::LineEdit mode)
{
    base::spawn(_rounds.editItem(roundId, lineIndex, delta, currency(), mode),
            QStringLiteral("table detail: edit line"));
}

QList<core::Product> TableMonitorModel::choicesFor(const core::CartItem &line) const
{
    if (_addOnProducts.isEmpty() || !core::canAddOnTo(line))
        return {};
    return core::addOnChoices(_addOnProducts, _kindOf ? _kindOf(line.product) : QString());
}

// An ordinary function that passes on the saver's task, not a coroutine: without a saver it throws
// at the call itself, so the call has to stand inside the caller's try.
QCoro::Task<QString> TableMonitorModel::saveRound(
        QString tableName, QList<core::CartItem> lines) const
{
    if (!_saveRound)
        throw core::StateError(QStringLiteral("ບັນທຶກຮອບບໍ່ໄດ້"), QStringLiteral("no saveRound"));
    return _saveRound(std::move(tableName), std::move(lines));
}

// The flag is set before the signal, so a slot that calls finish() again changes nothing. The
// first result wins.
void TableMonitorModel::finish(TableMonitorResult result)
{
    if (_finished)
        return;
    _finished = true;
    cancel();
    Q_EMIT finished(result);
}

void TableMonitorModel::orderFor(const QString &tableName)
{
    TableMonitorResult r;
    r.kind = TableMonitorResult::Kind::OrderFor;
    r.orderFor = tableName;
    finish(std::move(r));
}

} // namespace ui

#include "moc_table_monitor_model.cpp"
