#include "data/stock/stock_ledger_reader.h"

#include "base/json_parse.h"
#include "base/sqlite.h"
#include "core/catalogue/lists/expiry_overview.h"
#include "core/docstore/backend/fs_values.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/query/query_snapshot.h"
#include "core/money/shop_finance.h"
#include "core/stock/stock_ledger_view.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "local_core/sql_values.h"
#include "local_core/store/documents_store.h"

#include <algorithm>

namespace data {

namespace {

const QString kLedgerMovements = QStringLiteral("stock_movements");
const QString kLedgerDateField = QStringLiteral("date");

// A movement document the month's query keeps, with its id and date for the query's order
// (`date` points into `doc`, whose values stay where they are when the document moves).
struct LedgerCandidate
{
    QString id;
    base::Json doc;
    const base::Json *date = nullptr;
};

// A stored movement body as the store's document reads decode it (an empty map for a body
// that local_core::decodeObject refuses: no JSON map, nested deeper or an object of more
// keys than base::tryParseBoundedJson's default limits), by the plain parser, which builds
// each value in place, and one walk over the result for the limits. Without the "id" those
// reads add, which a movement's entry does not read.
base::Json ledgerMovementDoc(const std::string &body)
{
    base::Json doc = base::Json::parse(body, nullptr, false);
    constexpr base::JsonLimits limits;
    static_assert(limits.maxValues == 0 && limits.maxBytes == 0, "only depth and keys are bounded");
    bool readable = !doc.is_discarded() && doc.is_object();
    std::vector<std::pair<const base::Json *, int>> open;
    if (readable)
        open.emplace_back(&doc, 1);
    while (readable && !open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        if (depth > limits.maxDepth || (node->is_object() && node->size() > limits.maxKeysPerObject)) {
            readable = false;
            break;
        }
        for (const base::Json &child : *node) {
            if (child.is_structured())
                open.emplace_back(&child, depth + 1);
        }
    }
    if (!readable)
        doc = base::Json::object();
    // Only a map keyed "__ts" decodes to something else, and such a key is written out or
    // escaped in the text; any other body is its own decoded form.
    const bool mayHoldTimes = body.find("__ts") != std::string::npos || body.find("\\u") != std::string::npos;
    if (mayHoldTimes)
        return core::decodeFsMap(doc);
    return doc; // moved out, where a conditional expression would copy it
}

// What the facade's query answers, read from the store's rows: the month's movement rows
// through the date index, kept by the query's own rule (a text date within the bounds,
// compared in UTF-16 code units), in its order (date, then id) and cut at `limit`; the
// products as the facade lists them (by id). None when a bound is a text the store's index
// does not rank as the facade does, so the facade reads instead.
std::optional<core::StockLedgerResult> ledgerFromStore(PosRepository &repo,
        const core::StockLedgerRange &range, bool includeIngredients, int limit,
        const QString &currency)
{
    const core::LedgerQueryBounds bounds = core::ledgerQueryBounds(range);
    const base::Json start(bounds.start.toStdString());
    const base::Json end(bounds.end.toStdString());
    if (!local_core::DocumentsStore::comparesAsUtf16(start.get_ref<const std::string &>())
            || !local_core::DocumentsStore::comparesAsUtf16(end.get_ref<const std::string &>()))
        return std::nullopt;

    std::vector<core::Product> stored =
            repo.catalogue().loadProducts(currency, PosRepository::Ingredients::Include);
    std::vector<size_t> byId(stored.size());
    for (size_t i = 0; i < byId.size(); ++i)
        byId[i] = i;
    std::sort(byId.begin(), byId.end(), [&stored](size_t a, size_t b) {
        return QString::compare(stored[a].id, stored[b].id, Qt::CaseSensitive) < 0;
    });
    QList<core::Product> products;
    products.reserve(qsizetype(stored.size()));
    for (size_t i : byId)
        products.append(std::move(stored[i]));

    // The store's own range read of the indexed date (DocumentsStore::docsInRange), row by
    // row, each body decoded as that read decodes it.
    const local_core::IndexedDocField *index =
            local_core::DocumentsStore::indexed(kLedgerMovements, kLedgerDateField);
    if (!index)
        return std::nullopt;
    std::vector<LedgerCandidate> kept;
    {
        base::Statement &st = repo.localDb().database().cached(index->rangeSql);
        const local_core::ResetOnExit reset(st);
        st.bind(1, repo.shopId());
        st.bind(2, start.get_ref<const std::string &>());
        st.bind(3, end.get_ref<const std::string &>());
        while (st.step()) {
            base::Json doc = ledgerMovementDoc(st.textStd(1));
            const auto date = doc.find("date");
            if (date == doc.end() || !date->is_string() || core::compareFsValues(*date, start) < 0
                    || core::compareFsValues(*date, end) > 0)
                continue;
            const base::Json *dateValue = &*date;
            kept.push_back({st.text(0), std::move(doc), dateValue});
        }
    }
    const auto before = [](const LedgerCandidate &a, const LedgerCandidate &b) {
        const int c = core::compareFsValues(*a.date, *b.date);
        return c != 0 ? c < 0 : QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
    };
    // Movements are mostly written in the order of their dates, and so come in it.
    if (!std::is_sorted(kept.begin(), kept.end(), before))
        std::sort(kept.begin(), kept.end(), before);
    if (kept.size() > size_t(limit))
        kept.resize(size_t(limit));

    QList<core::StockMoveEntry> moves;
    moves.reserve(qsizetype(kept.size()));
    QSet<QString> ids;
    ids.reserve(qsizetype(kept.size()));
    core::LocalWallTimes times;
    for (const LedgerCandidate &c : kept) {
        ids.insert(c.id);
        if (std::optional<core::StockMoveEntry> e = core::StockMoveEntry::fromMap(c.doc, times))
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
        if (std::optional<core::StockLedgerResult> r = ledgerFromStore(local->shopRepository(shopId),
                    range, includeIngredients, movementLimit, _finance->code()))
            co_return std::move(*r);
    }

    const core::DocumentReference shop = _docs->collection(QStringLiteral("shops")).doc(shopId);
    auto productsRead = shop.collection(QStringLiteral("products")).get();
    const core::QuerySnapshot productDocs = co_await productsRead;
    const QList<core::Product> products = core::productsOf(productDocs, _finance->code());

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
    core::LocalWallTimes times;
    for (const core::QueryDocumentSnapshot &doc : moveDocs.docs()) {
        ids.insert(doc.id());
        if (std::optional<core::StockMoveEntry> e = core::StockMoveEntry::fromMap(doc.data(), times))
            moves.append(std::move(*e));
    }
    core::StockLedgerResult result = core::buildStockLedger(
            includeIngredients, moves, products, range, moveDocs.size() >= movementLimit);
    result.movementIds = std::move(ids);
    co_return result;
}

} // namespace data
