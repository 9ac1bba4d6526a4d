/*
 * Computes what a table's stored rounds amount to when the table is pulled, billed or shown in the
 * picker. tablePull joins the seat charges with the merged round lines and picks the queue number
 * and name. The functions work on the values passed in and write nothing to the store, so the
 * caller has to fetch the rounds and filter them beforehand where pulled ones must not count.
 */
#include "core/tables/table_settle.h"

#include "base/json_reader.h"
#include "core/sale/line_merge.h"
#include "core/tables/seat_service.h"
#include "core/tables/table_bills.h"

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
        // A fractional number is cut to its whole part before the test, so 0.5 counts as no queue
        // number.
        const qint64 q = qint64(it->get<double>());
        if (q > 0 && (!best || q < *best))
            best = q;
    }
    return best;
}

QList<CartItem> mergedRoundLines(const std::vector<base::Json> &rounds, const QString &currency)
{
    QList<CartItem> lines;
    for (const base::Json &r : rounds) {
        for (const base::Json &l : roundItems(r)) {
            // The try sits inside the line loop so that one unreadable line costs only itself, not
            // the rest of its round.
            try {
                lines << CartItem::fromJson(l, currency);
            } catch (const std::exception &) {
                // A line this version cannot read stays in its round, not in the bill.
            }
        }
    }
    return mergeCartLines(lines);
}

QList<CartItem> tableServiceLines(const std::optional<TableZone> &zone, const QString &label,
        const std::optional<TableTimer> &clock, qint64 nowMs, const QString &currency)
{
    if (!zone)
        return {};
    return seatServiceLines(nowMs, zone->timeRate, label, zone->tableCharge, clock, currency);
}

TablePull tablePull(const std::vector<base::Json> &rounds, QList<CartItem> serviceLines,
        const QString &key, const QString &currency)
{
    TablePull pull;
    // The seat charges go in first and are not passed through the merge, so they stay separate
    // lines at the top.
    pull.items = std::move(serviceLines);
    pull.items << mergedRoundLines(rounds, currency);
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

Order checkBillOrder(qint64 nowMs, const QString &tableName, QList<CartItem> lines, qint64 queue,
        const base::Money &total)
{
    // The total is used as given and not recomputed from the lines, so the caller must pass one
    // that matches them.
    Order bill(QStringLiteral("CHECK-%1").arg(nowMs), QString(), DateTime::fromMs(nowMs),
            std::move(lines), QString(), total, base::Money::ofUnits(0, total.currency()), total, queue);
    bill.orderType = QStringLiteral("Take-away");
    bill.tableName = tableName;
    bill.status = QStringLiteral("completed");
    bill.paidCurrency = QStringLiteral("LAK");
    return bill;
}

QMap<QString, base::Money> pendingAmounts(
        const std::vector<base::Json> &pending, const QString &currency)
{
    QMap<QString, base::Money> amounts;
    for (const base::Json &order : pending) {
        const QString name = base::jTextOnly(order, "tableName");
        // Orders without the table prefix, such as counter sales, have no spot and are left out.
        if (!name.startsWith(tableNamePrefix) || isPulled(order))
            continue;
        // The first order of a spot starts from an empty amount. "Table 5" with 20000 and again
        // with 15000 gives key "5" with 35000.
        amounts[name.mid(tableNamePrefix.size())] += roundAmount(order, currency);
    }
    return amounts;
}

std::vector<DocumentSnapshot> openRounds(std::vector<DocumentSnapshot> rounds)
{
    std::erase_if(rounds, [](const DocumentSnapshot &r) { return isPulled(r.data()); });
    return rounds;
}

} // namespace core
