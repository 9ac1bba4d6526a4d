#pragma once

// How a held bill's deposit and the payment at pick-up add up on the paying order. A cash
// deposit with a bank payment (or the reverse) becomes a split payment, so the drawer and the
// bank each count what they really took; a credit sale owes the rest less what was paid now.
// Stateless; any thread.

#include "base/money.h"
#include "core/checkout/payment.h"

#include <QString>

#include <optional>

namespace core {

struct HoldSettlement
{
    QString method;
    base::Money received;
    std::optional<SplitAmounts> split;
    base::Money creditBalance;

    // `total` is the order's final amount before the deposit is taken off; `split` the
    // checkout's cash and transfer parts (none outside split mode). A negative deposit counts
    // as 0.
    static HoldSettlement combine(const QString &depositMethod, const QString &method,
            const std::optional<SplitAmounts> &split, const base::Money &received,
            base::Money deposit, const base::Money &total);
};

} // namespace core
