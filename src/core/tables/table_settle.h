#pragma once

// The end of a table's road: what a pull hands to the counter and what a check bill prints
// (its lines merged, its seat charges first, its queue number and name), and the pending
// amounts per spot that the spot picker shows. Pulled rounds are no table's open rounds here
// (openRounds, pendingAmounts); data::TableSettlement does the writes. Stored rounds are read
// leniently (a missing or malformed field counts as absent). Values only; any thread.

#include "base/json.h"
#include "core/docstore/document_snapshot.h"
#include "core/sale/cart_item.h"
#include "core/sale/order.h"
#include "core/sale/table_pull_mark.h"
#include "core/tables/table_timer.h"
#include "core/tables/table_zone.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace core {

// The smallest `queueNumber` above 0 among the rounds; none when no round has one.
std::optional<qint64> smallestQueue(const std::vector<base::Json> &rounds);
// Every readable line of every round, in round and line order, merged by mergeCartLines.
QList<CartItem> mergedRoundLines(const std::vector<base::Json> &rounds, const QString &currency);
// The seat charge lines of a spot at `nowMs`: none without a zone.
QList<CartItem> tableServiceLines(const std::optional<TableZone> &zone, const QString &label,
        const std::optional<TableTimer> &clock, qint64 nowMs, const QString &currency);

// What a pull hands to the counter.
struct TablePull
{
    QList<CartItem> items; // the seat charge lines, then the merged lines of the rounds
    std::optional<qint64> queue;
    QString tableName; // the first non-empty trimmed name of a round, else "Table " + key
};
TablePull tablePull(const std::vector<base::Json> &rounds, QList<CartItem> serviceLines,
        const QString &key, const QString &currency);

// The provisional bill printed for the guests and never stored: id "CHECK-" + `nowMs`,
// take-away, completed, in kip, with the given lines, queue number (0: none) and total.
Order checkBillOrder(qint64 nowMs, const QString &tableName, QList<CartItem> lines, qint64 queue,
        const base::Money &total);

// Spot key -> the sum of `finalAmount` of the pending orders named "Table <key>" that are not
// pulled, each rounded once in `currency`.
QMap<QString, base::Money> pendingAmounts(
        const std::vector<base::Json> &pending, const QString &currency);

// The rounds that are not pulled, in their order.
std::vector<DocumentSnapshot> openRounds(std::vector<DocumentSnapshot> rounds);

} // namespace core
