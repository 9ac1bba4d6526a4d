#include "data/stock/stock_ledger_reader.h"

#include "core/catalogue/lists/expiry_overview.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/query/query_snapshot.h"
#include "core/stock/stock_ledger_view.h"

namespace data {

QCoro::Task<core::StockLedgerResult> StockLedgerReader::load(
        QString shopId, core::StockLedgerRange range, bool includeIngredients)
{
    const core::DocumentReference shop = _docs->collection(QStringLiteral("shops")).doc(shopId);
    auto productsRead = shop.collection(QStringLiteral("products")).get();
    const core::QuerySnapshot productDocs = co_await productsRead;
    const QList<core::Product> products = core::productsOf(productDocs);

    const core::LedgerQueryBounds bounds = core::ledgerQueryBounds(range);
    core::Query::Where within;
    within.isGreaterThanOrEqualTo = base::Json(bounds.start.toStdString());
    within.isLessThanOrEqualTo = base::Json(bounds.end.toStdString());
    auto movesRead = shop.collection(QStringLiteral("stock_movements"))
                             .where(QStringLiteral("date"), within)
                             .orderBy(QStringLiteral("date"))
                             .limit(movementLimit)
                             .get();
    const core::QuerySnapshot moveDocs = co_await movesRead;
    QList<core::StockMoveEntry> moves;
    moves.reserve(moveDocs.size());
    QSet<QString> ids;
    ids.reserve(moveDocs.size());
    for (const core::QueryDocumentSnapshot &doc : moveDocs.docs()) {
        ids.insert(doc.id());
        if (std::optional<core::StockMoveEntry> e = core::StockMoveEntry::fromMap(doc.data()))
            moves.append(std::move(*e));
    }
    core::StockLedgerResult result = core::buildStockLedger(
            includeIngredients, moves, products, range, moveDocs.size() >= movementLimit);
    result.movementIds = std::move(ids);
    co_return result;
}

} // namespace data
