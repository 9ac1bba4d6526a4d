#pragma once

// The stock ledger of a range from the shop's documents: every product, then the range's
// movements by `date` ascending, at most 4000 (truncated when the query gives that many),
// through the document store it was handed (borrowed, living as long as the program). UI thread.

#include "core/stock/stock_ledger_model.h"

namespace core {
class FirebaseFirestore;
}

namespace data {

class StockLedgerReader final : public core::StockLedgerSource
{
public:
    explicit StockLedgerReader(core::FirebaseFirestore &docs)
        : _docs(&docs)
    {
    }

    QCoro::Task<core::StockLedgerResult> load(
            QString shopId, core::StockLedgerRange range, bool includeIngredients) override;

private:
    core::FirebaseFirestore *_docs;
};

} // namespace data
