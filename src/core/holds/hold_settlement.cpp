/*
 * Combines deposit and pick-up payment into one result: it starts as the chosen method with zero
 * amounts, and the branch for that method fills in what differs.
 */
#include "core/holds/hold_settlement.h"

#include <algorithm>

namespace core {

HoldSettlement HoldSettlement::combine(const QString &depositMethod, const QString &method,
        const std::optional<SplitAmounts> &split, const base::Money &received,
        base::Money deposit, const base::Money &total)
{
    deposit = deposit.atLeastZero();
    const base::Money none = total - total; // zero in the amounts' currency
    // A deposit above the total leaves a rest of 0, not a negative one.
    const base::Money rest = (total - deposit).atLeastZero();
    const bool cashDeposit = depositMethod == QStringLiteral("Cash");
    HoldSettlement s{method, none, std::nullopt, none};
    if (method == QStringLiteral("Cash")) {
        // Total 100 with 30 deposited by transfer and 70 received in cash gives a split of cash
        // 70, transfer 30.
        if (!cashDeposit && deposit.isPositive()) {
            s.method = QStringLiteral("Split");
            s.split = SplitAmounts{received, deposit};
        } else {
            s.received = received;
        }
    } else if (method == QStringLiteral("QR") || method == QStringLiteral("Transfer")) {
        // The reverse case: a cash deposit of 30 on 100 gives cash 30, transfer 70.
        if (cashDeposit && deposit.isPositive()) {
            s.method = QStringLiteral("Split");
            s.split = SplitAmounts{deposit, rest};
        }
    } else if (method == QStringLiteral("Split")) {
        // The parts are money of the split as the checkout typed them; the deposit joins the
        // part it was paid in.
        const base::Money cash = split ? split->cash : received;
        const base::Money transfer = split ? split->transfer : none;
        s.split = SplitAmounts{cash + (cashDeposit ? deposit : none),
                transfer + (cashDeposit ? none : deposit)};
    } else if (method == QStringLiteral("Credit")) {
        // Total 100, deposit 30 and 20 paid now leave 50 owed; paying more than the rest owes 0.
        s.creditBalance = (rest - received).atLeastZero();
    }
    return s;
}

} // namespace core
