#pragma once

// A cash-drawer shift, stored in the shop's collection "shifts". Opening and closing times are
// written in the stored timestamp form ({"__ts": ms}) that shop documents use. Value type.

#include "base/json.h"
#include "core/common/date_time.h"
#include "core/common/ordered_map.h"

#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {

struct Shift
{
    std::optional<QString> id; // document id
    DateTime openTime;
    std::optional<DateTime> closeTime; // none while open
    double startCash = 0;
    double endCash = 0;
    double expectedCash = 0;
    double totalSales = 0;
    double totalExpenses = 0;
    double cashSales = 0;
    double cashExpenses = 0;
    double cashDifference = 0; // counted minus expected
    double depositCash = 0; // deposits on held bills taken during the shift
    AmountMap foreignCash; // currency code -> cash taken in that currency
    AmountMap startForeign;
    AmountMap countedForeign;
    bool isOpen = false;
    std::optional<QString> branchId;
    QString openedBy;
    QString closedBy;

    // Times may be stored timestamps, epoch milliseconds or ISO text; an unreadable opening
    // time is the time of reading (from `clock`), an unreadable closing time none.
    static Shift fromJson(const base::Json &map, const base::Clock &clock);
    static Shift fromJson(const base::Json &map);
    // A shift document: times only from stored timestamps, foreign-cash entries that are not
    // numbers skipped, and a missing isOpen means open.
    static Shift fromFirestore(
            const QString &docId, const base::Json &data, const base::Clock &clock);
    static Shift fromFirestore(const QString &docId, const base::Json &data);
    static Shift fromDoc(const QString &docId, const base::Json &data)
    {
        return fromFirestore(docId, data);
    }
    base::Json toJson() const;
};

} // namespace core
