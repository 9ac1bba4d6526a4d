#pragma once

// The sales-by-variant report read from the shop's documents (its products, then its orders
// of the period), through the document store it was handed (borrowed, living as long as the
// program). UI thread.

#include "core/reports/variant_sales.h"

namespace core {
class FirebaseFirestore;
}

namespace data {

class VariantSalesReader final : public core::VariantSalesSource
{
public:
    explicit VariantSalesReader(core::FirebaseFirestore &docs)
        : _docs(&docs)
    {
    }

    QCoro::Task<QList<core::VarAgg>> load(
            QString shopId, core::SalesPeriod period, QString currency) override;

private:
    core::FirebaseFirestore *_docs;
};

} // namespace data
