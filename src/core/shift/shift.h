#pragma once

// A cash-drawer shift, stored in the shop's collection "shifts". Opening and closing times are
// written in the stored timestamp form ({"__ts": ms}) that shop documents use. Amounts are
// base::Money: the drawer's in the shop's base currency (core::ShopCurrency when read), the
// foreign ones each in its own currency. Stored maps keep plain numbers; an amount read is
// rounded once to its currency's unit (a fraction an older device stored, 1000.5 kip, reads as
// 1,001), so writing a shift back writes the whole amounts it holds. Value type; the thread
// that sets ShopCurrency (reading).

#include "base/json.h"
#include "base/money.h"
#include "core/common/date_time.h"
#include "core/money/money_map.h"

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
    base::Money startCash;
    base::Money endCash;
    base::Money expectedCash;
    base::Money totalSales;
    base::Money totalExpenses;
    base::Money cashSales;
    base::Money cashExpenses;
    base::Money cashDifference; // counted minus expected
    base::Money depositCash; // deposits on held bills taken during the shift
    base::Money debtCash; // members' debts paid in cash during the shift
    MoneyMap foreignCash; // currency code -> cash taken in that currency
    MoneyMap startForeign;
    MoneyMap countedForeign;
    bool isOpen = false;
    std::optional<QString> branchId;
    QString openedBy;
    QString closedBy;

    // Times may be stored timestamps, epoch milliseconds or ISO text; an unreadable opening
    // time is the time of reading (from `clock`), an unreadable closing time none. Amounts are
    // read in `currency`, the shop's base currency.
    static Shift fromJson(const base::Json &map, const QString &currency, const base::Clock &clock);
    // A shift document: times only from stored timestamps, foreign-cash entries that are not
    // numbers skipped, and a missing isOpen means open.
    static Shift fromFirestore(const QString &docId, const base::Json &data,
            const QString &currency, const base::Clock &clock);
    base::Json toJson() const;
};

} // namespace core
