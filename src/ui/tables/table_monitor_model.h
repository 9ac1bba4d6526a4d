#pragma once

// The state of the table monitor, without widgets: the effective zones and the spot word, the
// zone filter, the seat clocks of the shop (live), the other-places groups (live, from every
// pending order), the add-on choices of a line, the round edits and the result the monitor
// closes with. The screen and its detail sheet draw from it. UI thread.

#include "core/catalogue/product.h"
#include "core/docstore/watch/snapshot_listener.h"
#include "core/sale/cart_item.h"
#include "core/staff/shop_user.h"
#include "core/tables/round_rules.h"
#include "core/tables/table_bills.h"
#include "core/tables/table_zone.h"
#include "data/tables/seat_timer_store.h"
#include "data/tables/table_rounds.h"
#include "data/tables/table_settlement.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {
class FirebaseFirestore;
class SeatTicker;
} // namespace core

namespace ui {

// What the tables' screens work with, made once by the program and handed down; borrowed,
// living as long as the screens. The document store and the ticker are needed; without the
// printing's preferences the check bill reports that it cannot print.
struct TablesServices
{
    core::FirebaseFirestore *docs = nullptr; // the shop's documents (clocks, rounds)
    core::SeatTicker *ticker = nullptr; // the live clocks' second
    PrintingServices printing; // the check bill's printer
};

// What the monitor hands back to the counter when it closes.
struct TableMonitorResult
{
    enum class Kind { None, OrderFor, Pull };
    Kind kind = Kind::None;
    QString orderFor; // OrderFor: "Table " + key
    QList<core::CartItem> items; // Pull
    std::optional<qint64> queue; // Pull
    QString tableName; // Pull
    std::optional<core::TablePullMark> pulled; // Pull: the rounds and clock now marked as pulled
};

using KindOf = std::function<QString(const core::Product &)>;
// Saves lines as a new round of a table; gives the round's id.
using SaveRound = std::function<QCoro::Task<QString>(QString tableName, QList<core::CartItem>)>;

// What the monitor page is opened with: the signed-in user and, from the counter, its round
// saver (empty: rounds are saved through the shop's own store).
struct TableMonitorArgs
{
    core::ShopUser user;
    SaveRound saveRound;
};

class TableMonitorModel : public QObject
{
    Q_OBJECT

public:
    // StateError when `services` lacks the document store or the ticker.
    TableMonitorModel(TablesServices services, QString shopId, QString unitLabel,
            QStringList tableNumbers, QList<core::TableZone> zones,
            QList<core::Product> addOnProducts, KindOf kindOf, SaveRound saveRound,
            base::Clock &clock, QObject *parent = nullptr);

    // Subscribes to the seat clocks and the pending orders; cancel() ends both.
    void start();
    void cancel();

    const QString &shopId() const { return _shopId; }
    const TablesServices &services() const { return _services; }
    // The shop's base currency, of the rounds and the seat charges.
    QString currency() const { return _services.printing.currency(); }
    core::SeatTicker &ticker() const { return *_services.ticker; }
    // Who marks the bills pulled here (core::TablePullMark): the store's device and this run.
    void setPullOwner(QString owner) { _pullOwner = std::move(owner); }
    const QString &pullOwner() const { return _pullOwner; }
    // The `zones` given, else the legacy zone of the unit label and table numbers.
    const QList<core::TableZone> &zones() const { return _zones; }
    bool showsZones() const { return _zones.size() >= 2; }
    // The unit label with one zone, "ບ່ອນນັ່ງ" with two or more.
    const QString &spotWord() const { return _uAll; }
    QString display(const QString &key) const { return core::tableDisplay(key, _zones); }
    std::optional<core::TableZone> zoneOf(const QString &key) const
    {
        return core::zoneOfKey(key, _zones);
    }

    const std::optional<QString> &filter() const { return _filter; }
    void setFilter(std::optional<QString> zoneId);
    QList<core::TableZone> visibleZones() const;

    const core::SeatTimers &timers() const { return _timers; }
    std::optional<core::TableTimer> timerOf(const QString &key) const;
    const QList<core::OtherPlace> &otherPlaces() const { return _others; }

    data::SeatTimerStore &timerStore() { return _timerStore; }
    data::TableRounds &rounds() { return _rounds; }
    // The shop's table-wide writes (pull marks, moves) and reads.
    data::TableSettlement settlement() const;
    base::Clock &clock() const { return _clock; }
    core::Query pendingOf(const QString &tableName) const { return _rounds.pendingOf(tableName); }

    // Starts (not awaited) a clock for the spot; failures are logged.
    void startClock(const QString &key);
    // Pauses a running clock or resumes a paused one, and saves it (not awaited).
    void pauseOrResume(const QString &key, qint64 nowMs);
    // Queues an edit of a stored line (not awaited; failures reach the log).
    void editItem(const QString &roundId, int lineIndex, qint64 delta,
            core::LineEdit mode = core::LineEdit::Step);

    // The add-on products a line may take: none without add-on products or for a line that
    // takes none, else those suiting the kind of its product.
    QList<core::Product> choicesFor(const core::CartItem &line) const;
    QCoro::Task<QString> saveRound(QString tableName, QList<core::CartItem> lines) const;

    // Closes the monitor with a result.
    void finish(TableMonitorResult result);
    void orderFor(const QString &tableName);
    bool isFinished() const { return _finished; }

Q_SIGNALS:
    void timersChanged();
    void otherPlacesChanged();
    void filterChanged();
    void finished(const ui::TableMonitorResult &result);

private:
    TablesServices _services;
    QString _shopId;
    QString _pullOwner;
    base::Clock &_clock;
    QList<core::TableZone> _zones;
    QString _uAll;
    QSet<QString> _known;
    QList<core::Product> _addOnProducts;
    KindOf _kindOf;
    SaveRound _saveRound;
    std::optional<QString> _filter;
    data::SeatTimerStore _timerStore;
    data::TableRounds _rounds;
    core::SeatTimers _timers;
    QList<core::OtherPlace> _others;
    core::SnapshotListener _timerListener;
    core::SnapshotListener _pendingListener;
    bool _finished = false;
};

} // namespace ui

Q_DECLARE_METATYPE(ui::TableMonitorResult)
