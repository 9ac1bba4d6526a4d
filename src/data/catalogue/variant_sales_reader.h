#pragma once

// The sales-by-variant report read from the shop's documents (its products, then its orders
// of the period), through the document store it was handed (borrowed, living as long as the
// program); an order whose date does not read is dated at the time of reading, from the clock
// it was handed. UI thread.

#include "core/reports/variant_sales.h"

namespace base {
class Clock;
}

namespace core {
class FirebaseFirestore;
}

namespace data {

class VariantSalesReader final : public core::VariantSalesSource
{
public:
    VariantSalesReader(core::FirebaseFirestore &docs, const base::Clock &clock)
        : _docs(&docs)
        , _clock(&clock)
    {
    }

    QCoro::Task<QList<core::VarAgg>> load(
            QString shopId, core::SalesPeriod period, QString currency) override;

private:
    core::FirebaseFirestore *_docs;
    const base::Clock *_clock;
};

} // namespace data
