#include "core/tables/table_settle.h"

#include "base/json_reader.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/query_snapshot.h"
#include "core/docstore/write_batch.h"
#include "core/sale/line_merge.h"
#include "core/tables/seat_service.h"
#include "core/tables/table_bills.h"
#include "core/tables/table_rounds.h"

#include <nlohmann/json.hpp>

namespace core {

std::optional<qint64> smallestQueue(const std::vector<base::Json> &rounds)
{
    std::optional<qint64> best;
    for (const base::Json &r : rounds) {
        if (!r.is_object())
            continue;
        const auto it = r.find("queueNumber");
        if (it == r.end() || !it->is_number())
            continue;
        const qint64 q = qint64(it->get<double>());
        if (q > 0 && (!best || q < *best))
            best = q;
    }
    return best;
}

QList<CartItem> mergedRoundLines(const std::vector<base::Json> &rounds)
{
    QList<CartItem> lines;
    for (const base::Json &r : rounds) {
        for (const base::Json &l : roundItems(r)) {
            try {
                lines << CartItem::fromJson(l);
            } catch (const std::exception &) {
                // A line this version cannot read stays in its round, not in the bill.
            }
        }
    }
    return mergeCartLines(lines);
}

QList<CartItem> tableServiceLines(const std::optional<TableZone> &zone, const QString &label,
        const std::optional<TableTimer> &clock, qint64 nowMs)
{
    if (!zone)
        return {};
    return seatServiceLines(nowMs, zone->timeRate, label, zone->tableCharge, clock);
}

TablePull tablePull(const std::vector<base::Json> &rounds, QList<CartItem> serviceLines,
        const QString &key)
{
    TablePull pull;
    pull.items = std::move(serviceLines);
    pull.items << mergedRoundLines(rounds);
    pull.queue = smallestQueue(rounds);
    for (const base::Json &r : rounds) {
        const QString name = base::jTextOnly(r, "tableName").trimmed();
        if (!name.isEmpty()) {
            pull.tableName = name;
            break;
        }
    }
    if (pull.tableName.isEmpty())
        pull.tableName = tableNameOf(key);
    return pull;
}

Order checkBillOrder(qint64 nowMs, const QString &tableName, QList<CartItem> lines,
        qint64 queue, double total)
{
    Order bill(QStringLiteral("CHECK-%1").arg(nowMs), QString(), DateTime::fromMs(nowMs),
            std::move(lines), QString(), total, 0, total, queue);
    bill.orderType = QStringLiteral("Take-away");
    bill.tableName = tableName;
    bill.status = QStringLiteral("completed");
    bill.paidCurrency = QStringLiteral("LAK");
    return bill;
}

QMap<QString, double> pendingAmounts(const std::vector<base::Json> &pending)
{
    QMap<QString, double> amounts;
    for (const base::Json &order : pending) {
        const QString name = base::jTextOnly(order, "tableName");
        if (!name.startsWith(tableNamePrefix) || isPulled(order))
            continue;
        amounts[name.mid(tableNamePrefix.size())] += roundAmount(order);
    }
    return amounts;
}

TableSettlement::TableSettlement(QString shopId)
    : _shopId(std::move(shopId))
{ }

QCoro::Task<std::vector<base::Json>> TableSettlement::pendingOrders(int limit) const
{
    const Query query = TableRounds(_shopId).allPending().limit(limit);
    const QuerySnapshot snapshot = co_await query.get();
    std::vector<base::Json> out;
    for (const DocumentSnapshot &d : snapshot.docs())
        out.push_back(d.data());
    co_return out;
}

QCoro::Task<std::vector<DocumentSnapshot>> TableSettlement::roundsOf(QString tableName) const
{
    const Query query = TableRounds(_shopId).pendingOf(tableName);
    const QuerySnapshot snapshot = co_await query.get();
    co_return openRounds(snapshot.docs());
}

std::vector<DocumentSnapshot> openRounds(std::vector<DocumentSnapshot> rounds)
{
    std::erase_if(rounds, [](const DocumentSnapshot &r) { return isPulled(r.data()); });
    return rounds;
}

QCoro::Task<TablePullMark> TableSettlement::markPulled(
        QStringList roundIds, QString key, bool withClock, QString markId) const
{
    const CollectionReference orders = TableRounds(_shopId).orders();
    const CollectionReference clocks = SeatTimerStore(_shopId).collection();
    const base::Json mark{{kPulledByKey, base::toStd(markId)}};
    WriteBatch batch = FirebaseFirestore::instance().batch();
    // An update of a document that is gone fails the whole batch: a round deleted meanwhile
    // is never pulled as if it were there.
    for (const QString &id : roundIds)
        batch.update(orders.doc(id), mark);
    if (withClock)
        batch.update(clocks.doc(TableTimer::docId(key)), mark);
    if (batch.pendingCount() > 0)
        co_await batch.commit();
    co_return TablePullMark{markId, roundIds, withClock ? key : QString()};
}

QCoro::Task<bool> TableSettlement::relocate(
        QStringList roundIds, QString tableName, QString fromKey, SeatTimers timers) const
{
    const CollectionReference orders = TableRounds(_shopId).orders();
    const CollectionReference clocks = SeatTimerStore(_shopId).collection();
    const QString toKey = keyOfTableName(tableName);
    WriteBatch batch = FirebaseFirestore::instance().batch();
    for (const QString &id : roundIds)
        batch.update(orders.doc(id), base::Json{{"tableName", base::toStd(tableName)}});
    bool clockMoves = false;
    if (const auto source = timers.constFind(fromKey);
            source != timers.constEnd() && fromKey != toKey && !timers.contains(toKey)) {
        TableTimer copy = *source;
        copy.key = toKey;
        batch.set(clocks.doc(copy.id()), copy.toJson());
        batch.remove(clocks.doc(TableTimer::docId(fromKey)));
        clockMoves = true;
    }
    if (batch.pendingCount() > 0)
        co_await batch.commit();
    co_return clockMoves;
}

} // namespace core
