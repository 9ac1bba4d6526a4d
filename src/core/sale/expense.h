#pragma once

// An expense paid by the shop, stored in its collection "expenses". Its time is written as
// local ISO text beside epoch milliseconds, as sales are. Value type.

#include "base/json.h"
#include "core/common/date_time.h"

#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {

struct Expense
{
    QString id;
    QString title;
    double amount = 0; // in the base currency
    DateTime date;
    std::optional<QString> branchId;
    QString category = QStringLiteral("other");
    QString note;
    QString paymentMethod = QStringLiteral("cash"); // "cash" or "transfer"
    QString recordedBy;
    QString receipt; // image reference, empty when none
    QString ccy = QStringLiteral("LAK"); // "THB" for an expense entered in baht
    double amountNative = 0; // the amount in `ccy` when that is not "LAK"

    // `date` text is parsed as ISO 8601 (other text is refused); otherwise `dateMs`, or the
    // time of reading from `clock`.
    static Expense fromJson(const base::Json &map, const base::Clock &clock);
    base::Json toJson() const;
};

} // namespace core
