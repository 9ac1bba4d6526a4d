// Transactions of the store, and the calls of records pulled from the server, forwarded to
// their area (local_core/store/pulls_store.cpp).

#include "local_core/local_db.h"

#include "base/sqlite.h"
#include "local_core/savepoint.h"
#include "local_core/store/pulls_store.h"

namespace local_core {

using base::Json;

// Runs fn in a nesting write scope and fires the changes gathered in _held once the outermost
// scope has committed. Whatever fn throws reaches the caller after the rollback.
void LocalDb::atomically(const std::function<void()> &fn)
{
    // Raised outside the try, while the Savepoint is made inside it, so a failing SAVEPOINT also
    // passes through the catch and the depth is brought down again.
    ++_atomicDepth;
    try {
        Savepoint tx(*_db);
        fn();
        // If this throws, the savepoint is not marked done and its destructor rolls back.
        // Unwinding destroys it before the catch body runs, so the database is undone before _held
        // is cleared.
        tx.release();
    } catch (...) {
        if (--_atomicDepth == 0)
            _held.clear(); // rolled back: nothing happened
        throw;
    }
    // An inner scope has merely released a savepoint, which the outer one may still undo. With two
    // nested calls the depth goes from 2 to 1 and returns here, then from 1 to 0 and fires.
    if (--_atomicDepth > 0)
        return;
    // The list is moved to a local and the member emptied before firing, so that code reached from
    // fire() can start a new atomic scope without changing the vector being looped over.
    std::vector<StoreChange> changes = std::move(_held);
    _held.clear();
    for (StoreChange &change : changes)
        fire(std::move(change));
}

void LocalDb::atomicallyPulled(const std::function<void()> &fn)
{
    // SQLite does not let the synchronous setting change inside a transaction, so a nested call
    // keeps the current one. Without a WAL journal the setting stays as it is too.
    if (!_walJournal || _atomicDepth > 0 || _db->inTransaction()) {
        atomically(fn);
        return;
    }
    // Invariant 2: for this commit alone.
    _db->exec("PRAGMA synchronous = NORMAL");
    // Both ways out set FULL again. It is a fixed value, not one read beforehand, so the
    // connection is expected to run at FULL outside this call.
    try {
        atomically(fn);
    } catch (...) {
        _db->exec("PRAGMA synchronous = FULL");
        throw;
    }
    _db->exec("PRAGMA synchronous = FULL");
}

Json LocalDb::remoteRaw(const Json &payload)
{
    return PullsStore::remoteRaw(payload);
}

bool LocalDb::applyRemoteOrder(const QString &orderId, const QString &shopId,
        std::optional<qint64> queueNo, qint64 dateMs, const Json &payload)
{
    return _pulls->applyRemoteOrder(orderId, shopId, queueNo, dateMs, payload);
}

bool LocalDb::applyRemoteOrderDelete(const QString &shopId, const QString &orderId)
{
    return _pulls->applyRemoteOrderDelete(shopId, orderId);
}

void LocalDb::applyRemoteDoc(
        const QString &shopId, const QString &col, const QString &id, const Json &payload)
{
    _pulls->applyRemoteDoc(shopId, col, id, payload);
}

void LocalDb::applyRemoteDocDelete(const QString &shopId, const QString &col, const QString &id)
{
    _pulls->applyRemoteDocDelete(shopId, col, id);
}

double LocalDb::takeOrphanStock(const QString &shopId, const QString &productId)
{
    return _pulls->takeOrphanStock(shopId, productId);
}

bool LocalDb::applyRemoteProduct(const QString &shopId, const QString &id, const Json &payload)
{
    return _pulls->applyRemoteProduct(shopId, id, payload);
}

bool LocalDb::applyRemoteProductDelete(const QString &shopId, const QString &id)
{
    return _pulls->applyRemoteProductDelete(shopId, id);
}

LocalDb::StockPageResult LocalDb::applyRemoteStockPage(
        const QString &shopId, const std::vector<RemoteStockMove> &moves, const QString &cursor)
{
    return _pulls->applyRemoteStockPage(shopId, moves, cursor);
}

std::map<QString, double> LocalDb::pendingStockDeltas(const QString &shopId, const HeldMove &held)
{
    return _pulls->pendingStockDeltas(shopId, held);
}

// A cursor of nullopt differs from an empty string, and the two are passed on as distinct values.
std::vector<Json> LocalDb::applyStockReconcile(const QString &shopId,
        const std::map<QString, double> &totals, const std::optional<QString> &cursor,
        const HeldMove &held, const std::optional<VariantCount> &variants)
{
    return _pulls->applyStockReconcile(shopId, totals, cursor, held, variants);
}

std::map<QString, double> LocalDb::pendingVariantDeltas(const QString &shopId, const HeldMove &held)
{
    return _pulls->pendingVariantDeltas(shopId, held);
}

void LocalDb::quarantineRecord(const QString &shopId, const QString &stream,
        const QString &recordId, const Json &record, const QString &reason)
{
    _pulls->quarantineRecord(shopId, stream, recordId, record, reason);
}

// Shop, stream and record id must be the ones given to quarantineRecord.
void LocalDb::clearQuarantined(const QString &shopId, const QString &stream, const QString &recordId)
{
    _pulls->clearQuarantined(shopId, stream, recordId);
}

std::vector<LocalDb::QuarantinedRecord> LocalDb::quarantined(const QString &shopId)
{
    return _pulls->quarantined(shopId);
}

} // namespace local_core
