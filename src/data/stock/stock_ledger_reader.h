#pragma once

// The stock ledger of a range from the shop's documents: every product, then the range's
// movements by `date` ascending, at most 4000 (truncated when the query gives that many),
// through the document store it was handed. The ledger shows no price, but its products are
// read in the currency of the shop's money settings as every read is, so the decoded products
// the store keeps stay those the screens read. Borrows both, living as long as the program.
// UI thread.

#include "core/stock/stock_ledger_model.h"

namespace core {
class FirebaseFirestore;
class ShopFinance;
} // namespace core

namespace data {

class StockLedgerReader final : public core::StockLedgerSource
{
public:
    StockLedgerReader(core::FirebaseFirestore &docs, const core::ShopFinance &finance)
        : _docs(&docs)
        , _finance(&finance)
    {
    }

    QCoro::Task<core::StockLedgerResult> load(
            QString shopId, core::StockLedgerRange range, bool includeIngredients) override;

private:
    core::FirebaseFirestore *_docs;
    const core::ShopFinance *_finance;
};

} // namespace data
