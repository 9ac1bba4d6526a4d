#pragma once

// An expense paid by the shop, stored in its collection "expenses". Its time is written as
// local ISO text beside epoch milliseconds, as sales are. Its figures are money, read from the
// stored numbers rounded once (a stored 12,500.75 kip is the 12,501 the lists show) and written
// back as numbers. Value type.

#include "base/json.h"
#include "base/money.h"
#include "core/common/date_time.h"
#include "core/money/baht_amount.h"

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
    base::Money amount; // in the shop's currency
    DateTime date;
    std::optional<QString> branchId;
    QString category = QStringLiteral("other");
    QString note;
    QString paymentMethod = QStringLiteral("cash"); // "cash" or "transfer"
    QString recordedBy;
    QString receipt; // image reference, empty when none
    QString ccy = QStringLiteral("LAK"); // "THB" for an expense entered in baht
    // The figure paid in `ccy` when that is not "LAK", to the hundredth: the expense form shows
    // a baht figure with its satang.
    BahtAmount amountNative;

    // The amount is read in `currency`, the shop's. `date` text is parsed as ISO 8601 (other
    // text is refused); otherwise `dateMs`, or the time of reading from `clock`. A stored
    // figure past what money holds throws base::MoneyOverflow.
    static Expense fromJson(const base::Json &map, const QString &currency, const base::Clock &clock);
    base::Json toJson() const;
};

} // namespace core
