#pragma once

// The end of a table's road and its moves: what a pull hands to the counter and what a check
// bill prints (its lines merged, its seat charges first, its queue number and name), the
// pending amounts per spot that the spot picker shows, and the two writes that change a
// table: marking its rounds and clock pulled into a cart (core::TablePullMark; the sale that
// pays them deletes them) and relocating its rounds to another table name with the clock.
//
// Invariants:
//  1. Marking and relocating are each one all-or-nothing batch: a failure leaves every round
//     and the clock as they were, so a pulled bill is never half on its table, and a move
//     never leaves a table half moved or its clock behind. Pulled rounds are no table's open
//     rounds here (roundsOf, pendingAmounts).
//  2. A relocation changes only the rounds' `tableName` and where the clock is; it creates,
//     deletes and reprices nothing.
// Stored rounds are read leniently (a missing or malformed field counts as absent). UI thread.

#include "base/json.h"
#include "core/docstore/document_snapshot.h"
#include "core/sale/cart_item.h"
#include "core/sale/order.h"
#include "core/sale/table_pull_mark.h"
#include "core/tables/seat_timer_store.h"
#include "core/tables/table_zone.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace core {

// The smallest `queueNumber` above 0 among the rounds; none when no round has one.
std::optional<qint64> smallestQueue(const std::vector<base::Json> &rounds);
// Every readable line of every round, in round and line order, merged by mergeCartLines.
QList<CartItem> mergedRoundLines(const std::vector<base::Json> &rounds);
// The seat charge lines of a spot at `nowMs`: none without a zone.
QList<CartItem> tableServiceLines(const std::optional<TableZone> &zone, const QString &label,
        const std::optional<TableTimer> &clock, qint64 nowMs);

// What a pull hands to the counter.
struct TablePull
{
    QList<CartItem> items; // the seat charge lines, then the merged lines of the rounds
    std::optional<qint64> queue;
    QString tableName; // the first non-empty trimmed name of a round, else "Table " + key
};
TablePull tablePull(const std::vector<base::Json> &rounds, QList<CartItem> serviceLines,
        const QString &key);

// The provisional bill printed for the guests and never stored: id "CHECK-" + `nowMs`,
// take-away, completed, in kip, with the given lines, queue number (0: none) and total.
Order checkBillOrder(qint64 nowMs, const QString &tableName, QList<CartItem> lines,
        qint64 queue, double total);

// Spot key -> the sum of `finalAmount` of the pending orders named "Table <key>" that are not
// pulled.
QMap<QString, double> pendingAmounts(const std::vector<base::Json> &pending);

// The rounds that are not pulled, in their order.
std::vector<DocumentSnapshot> openRounds(std::vector<DocumentSnapshot> rounds);

// The pending orders of a shop read once, at most `limit` of them; the tables' writes.
class TableSettlement
{
public:
    explicit TableSettlement(QString shopId);

    // The shop's pending orders, at most `limit`.
    QCoro::Task<std::vector<base::Json>> pendingOrders(int limit = 300) const;
    // The pending rounds of a table as stored now, pulled ones left out.
    QCoro::Task<std::vector<DocumentSnapshot>> roundsOf(QString tableName) const;
    // Writes `markId` as the pull's mark on the rounds and, `withClock`, on the spot's clock,
    // in one batch (invariant 1); completes once written, else throws with nothing changed
    // (a round or the clock gone meanwhile among the causes).
    QCoro::Task<TablePullMark> markPulled(
            QStringList roundIds, QString key, bool withClock, QString markId) const;
    // Relabels the rounds to `tableName` and carries the clock of `fromKey` to that name's
    // key when `fromKey` has one in `timers`, the keys differ and the target has none, all in
    // one batch (invariants 1, 2). Gives whether the clock moved.
    QCoro::Task<bool> relocate(
            QStringList roundIds, QString tableName, QString fromKey, SeatTimers timers) const;

private:
    QString _shopId;
};

} // namespace core
