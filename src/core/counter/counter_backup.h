#pragma once

// The backup file of the counter's lists, "vexlo_pos_backup.json": one compact JSON object
// with exactly the keys products, sales, expenses, members and rewards, in that order, each a
// list of the records' stored maps. It copies the lists the counter holds in memory (all
// products and members, the day's sales and expenses, the prizes), not the local database,
// and a restore replaces those lists only.
//
// Reading is all or nothing: every present list is read and checked before the caller
// replaces any, so a file that fails anywhere changes nothing. A key that is missing or null
// leaves its list as it was. Stateless.

#include "core/catalogue/product.h"
#include "core/membership/member.h"
#include "core/membership/reward.h"
#include "core/sale/expense.h"
#include "core/sale/order.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace core {

struct CounterBackup
{
    QList<Product> products;
    QList<Order> sales;
    QList<Expense> expenses;
    QList<Member> members;
    QList<Reward> rewards;
};

// The lists a file holds; nullopt for a key that was missing or null.
struct RestoredLists
{
    std::optional<QList<Product>> products;
    std::optional<QList<Order>> sales;
    std::optional<QList<Expense>> expenses;
    std::optional<QList<Member>> members;
    std::optional<QList<Reward>> rewards;
};

inline constexpr char kBackupFileName[] = "vexlo_pos_backup.json";
inline constexpr char kBackupShareText[] = "Vexlo POS Backup Data";

// The file's bytes: compact UTF-8 JSON.
QByteArray encodeBackup(const CounterBackup &lists);

// Reads a backup file. Throws base::DecodeError, with a message to show, when the bytes are
// not UTF-8 or not a JSON object, a present key is not a list, or an element is not an object
// or its record's reader refuses it. An unreadable date is the time of reading, from `clock`.
RestoredLists decodeBackup(const QByteArray &bytes, const QString &currency, const base::Clock &clock);

// The message after a restore: the success line, how many of each list were loaded, and that
// only the counter's lists changed, not the shop's stored data.
QString restoreSuccessText(const RestoredLists &lists);

// The JSON array of the records' maps, as the device-preference copies hold them.
template<typename T>
base::Json listToJson(const QList<T> &records)
{
    base::Json list = base::Json::array();
    for (const T &r : records)
        list.push_back(r.toJson());
    return list;
}

} // namespace core
