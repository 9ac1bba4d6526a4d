#pragma once

// The live sales count of a period, straight from the orders table: the figures of the
// dashboard's first answer, beside the daily rollup. One SQL aggregate over the shop's orders
// with the rollup's rule for a counted sale, equal to summing the facade's order documents
// of the period: no status or one other than "voided", "pending" and "awaiting" counts; a
// missing amount is a bill of 0; an amount stored as text makes the whole count unusable,
// as the facade's read would. Each bill's amount is rounded once to the unit of the shop's
// currency as it is read, as the rollup and the detail read it, so the three agree. Owns its
// SQL; borrows the store. Event-loop thread.

#include "base/money.h"

#include <QString>

#include <optional>

namespace local_core {
class LocalDb;
}

namespace data {

struct SalesCount
{
    base::Money sales; // sum of finalAmount, base currency
    qint64 bills = 0;
};

class OrderStats
{
public:
    explicit OrderStats(local_core::LocalDb &store);

    // Orders with dateMs in [fromMs, toMs]; none on any failure.
    std::optional<SalesCount> aggSalesCount(
            const QString &shopId, qint64 fromMs, qint64 toMs, const QString &currency);

private:
    local_core::LocalDb &_store;
};

} // namespace data
