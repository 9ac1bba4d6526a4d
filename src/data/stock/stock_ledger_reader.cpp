#include "data/stock/stock_ledger_reader.h"

#include "core/catalogue/lists/expiry_overview.h"
#include "core/docstore/backend/fs_values.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/query/query_snapshot.h"
#include "core/stock/stock_ledger_view.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "local_core/store/documents_store.h"

#include <algorithm>

namespace data {

namespace {

const QString kLedgerMovements = QStringLiteral("stock_movements");
const QString kLedgerDateField = QStringLiteral("date");

// A movement document the month's query keeps, with its id and date for the query's order.
struct LedgerCandidate
{
    QString id;
    base::Json date;
    base::Json doc;
};

// What the facade's query answers, read from the store's rows: the month's movement rows
// through the date index, kept by the query's own rule (a text date within the bounds,
// compared in UTF-16 code units), in its order (date, then id) and cut at `limit`; the
// products as the facade lists them (by id). None when a bound is a text the store's index
// does not rank as the facade does, so the facade reads instead.
std::optional<core::StockLedgerResult> ledgerFromStore(PosRepository &repo,
        const core::StockLedgerRange &range, bool includeIngredients, int limit)
{
    const core::LedgerQueryBounds bounds = core::ledgerQueryBounds(range);
    const base::Json start(bounds.start.toStdString());
    const base::Json end(bounds.end.toStdString());
    if (!local_core::DocumentsStore::comparesAsUtf16(start.get_ref<const std::string &>())
            || !local_core::DocumentsStore::comparesAsUtf16(end.get_ref<const std::string &>()))
        return std::nullopt;

    std::vector<core::Product> stored = repo.catalogue().loadProducts(PosRepository::Ingredients::Include);
    std::sort(stored.begin(), stored.end(), [](const core::Product &a, const core::Product &b) {
        return QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
    });
    QList<core::Product> products;
    products.reserve(qsizetype(stored.size()));
    for (core::Product &p : stored)
        products.append(std::move(p));

    std::vector<LedgerCandidate> kept;
    repo.documents().forEachDocInRange(kLedgerMovements, kLedgerDateField,
            {local_core::DocFieldRange::Kind::Text, start, end}, [&](base::Json &&doc) {
                const auto date = doc.find("date");
                if (date == doc.end() || !date->is_string() || core::compareFsValues(*date, start) < 0
                        || core::compareFsValues(*date, end) > 0)
                    return;
                const auto id = doc.find("id");
                QString docId = id != doc.end() && id->is_string() ? base::toQ(id->get_ref<const std::string &>())
                                                                  : QString();
                base::Json dateValue = *date;
                kept.push_back({std::move(docId), std::move(dateValue), std::move(doc)});
            });
    std::sort(kept.begin(), kept.end(), [](const LedgerCandidate &a, const LedgerCandidate &b) {
        const int c = core::compareFsValues(a.date, b.date);
        return c != 0 ? c < 0 : QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
    });
    if (kept.size() > size_t(limit))
        kept.resize(size_t(limit));

    QList<core::StockMoveEntry> moves;
    moves.reserve(qsizetype(kept.size()));
    QSet<QString> ids;
    ids.reserve(qsizetype(kept.size()));
    for (const LedgerCandidate &c : kept) {
        ids.insert(c.id);
        if (std::optional<core::StockMoveEntry> e = core::StockMoveEntry::fromMap(c.doc))
            moves.append(std::move(*e));
    }
    core::StockLedgerResult result = core::buildStockLedger(
            includeIngredients, moves, products, range, kept.size() >= size_t(limit));
    result.movementIds = std::move(ids);
    return result;
}

} // namespace

QCoro::Task<core::StockLedgerResult> StockLedgerReader::load(
        QString shopId, core::StockLedgerRange range, bool includeIngredients)
{
    // Over the device's own store the ledger reads the store's rows; elsewhere the facade's
    // queries. Both give the same products and movements in the same order.
    if (const auto *local = dynamic_cast<const RepoFsBackend *>(_docs->backend().get())) {
        if (std::optional<core::StockLedgerResult> r = ledgerFromStore(
                    local->shopRepository(shopId), range, includeIngredients, movementLimit))
            co_return std::move(*r);
    }

    const core::DocumentReference shop = _docs->collection(QStringLiteral("shops")).doc(shopId);
    auto productsRead = shop.collection(QStringLiteral("products")).get();
    const core::QuerySnapshot productDocs = co_await productsRead;
    const QList<core::Product> products = core::productsOf(productDocs);

    const core::LedgerQueryBounds bounds = core::ledgerQueryBounds(range);
    core::Query::Where within;
    within.isGreaterThanOrEqualTo = base::Json(bounds.start.toStdString());
    within.isLessThanOrEqualTo = base::Json(bounds.end.toStdString());
    auto movesRead = shop.collection(kLedgerMovements)
                             .where(kLedgerDateField, within)
                             .orderBy(kLedgerDateField)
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
