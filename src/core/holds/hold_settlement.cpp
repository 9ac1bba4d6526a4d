#include "core/holds/hold_settlement.h"

#include <algorithm>

namespace core {

HoldSettlement HoldSettlement::combine(const QString &depositMethod, const QString &method,
        const std::optional<SplitAmounts> &split, double received, double deposit, double total)
{
    deposit = std::max(deposit, 0.0);
    const double rest = std::max(total - deposit, 0.0);
    const bool cashDeposit = depositMethod == QStringLiteral("Cash");
    HoldSettlement s{method, 0, std::nullopt, 0};
    if (method == QStringLiteral("Cash")) {
        if (!cashDeposit && deposit > 0) {
            s.method = QStringLiteral("Split");
            s.split = SplitAmounts{received, deposit};
        } else {
            s.received = received;
        }
    } else if (method == QStringLiteral("QR") || method == QStringLiteral("Transfer")) {
        if (cashDeposit && deposit > 0) {
            s.method = QStringLiteral("Split");
            s.split = SplitAmounts{deposit, rest};
        }
    } else if (method == QStringLiteral("Split")) {
        const double cash = split ? split->cash : received;
        const double transfer = split ? split->transfer : 0.0;
        s.split = SplitAmounts{cash + (cashDeposit ? deposit : 0.0),
                transfer + (cashDeposit ? 0.0 : deposit)};
    } else if (method == QStringLiteral("Credit")) {
        s.creditBalance = std::max(rest - received, 0.0);
    }
    return s;
}

} // namespace core
