// The outbox calls of the store, forwarded to its area (local_core/store/outbox_store.cpp,
// where the life of a job is drawn).

#include "local_core/local_db.h"

#include "local_core/store/outbox_store.h"

namespace local_core {

using base::Json;

// Goes to a static method, so a ref can be built from its three parts without touching the outbox
// object.
QString LocalDb::docRef(const QString &shopId, const QString &col, const QString &id)
{
    return OutboxStore::docRef(shopId, col, id);
}

void LocalDb::enqueue(const QString &op, const QString &refId, const Json &payload)
{
    _outbox->enqueue(op, refId, payload);
}

void LocalDb::upsertJob(const QString &op, const QString &refId, const Json &payload)
{
    _outbox->upsertJob(op, refId, payload);
}

bool LocalDb::hasJob(const QString &op, const QString &refId)
{
    return _outbox->hasJob(op, refId);
}

void LocalDb::enqueueStockDelta(const QString &shopId, const QString &productId, double delta,
        const QString &variantLabel, const QString &sale)
{
    _outbox->enqueueStockDelta(shopId, productId, delta, variantLabel, sale);
}

// For mergeKeys, nullopt and an empty list are different values, and both reach the outbox store
// as they are; the same holds for a missing `before` and a JSON null. A caller must not use one to
// stand for the other.
void LocalDb::enqueueDocPut(const QString &shopId, const QString &col, const QString &id,
        const Json &data, const std::optional<QStringList> &mergeKeys, const std::optional<Json> &before)
{
    _outbox->enqueueDocPut(shopId, col, id, data, mergeKeys, before);
}

void LocalDb::enqueueDocDelete(const QString &shopId, const QString &col, const QString &id)
{
    _outbox->enqueueDocDelete(shopId, col, id);
}

std::vector<OutboxEntry> LocalDb::outboxTake(int n)
{
    return _outbox->outboxTake(n);
}

// The try limit is the caller's, as LocalDb adds none of its own in these calls. Use the same
// maxTries here and in the parked calls, or they will disagree about the same job.
std::vector<OutboxEntry> LocalDb::outboxTakeWaiting(int n, int maxTries)
{
    return _outbox->outboxTakeWaiting(n, maxTries);
}

std::optional<OutboxEntry> LocalDb::outboxJob(qint64 seq)
{
    return _outbox->outboxJob(seq);
}

qint64 LocalDb::outboxCount()
{
    return _outbox->outboxCount();
}

std::vector<OutboxEntry> LocalDb::outboxParked(
        int maxTries, int window, const std::optional<std::set<QString>> &shops)
{
    return _outbox->outboxParked(maxTries, window, shops);
}

// Takes the same three arguments as outboxParked, so a count and a list can be asked for with the
// same selection.
qint64 LocalDb::outboxParkedCount(
        int maxTries, int window, const std::optional<std::set<QString>> &shops)
{
    return _outbox->outboxParkedCount(maxTries, window, shops);
}

bool LocalDb::outboxIsParked(const QString &op, const QString &refId, int maxTries)
{
    return _outbox->outboxIsParked(op, refId, maxTries);
}

// Wants the entry as it was taken, not just its seq, because payloadText is compared with the
// stored text. If {"a":1} was sent and the job now holds {"a":2}, the job must stay for another
// push.
void LocalDb::outboxDone(const OutboxEntry &sent)
{
    _outbox->outboxDone(sent);
}

void LocalDb::outboxFail(qint64 seq, const QString &error, TryCount count)
{
    _outbox->outboxFail(seq, error, count);
}

void LocalDb::outboxPark(qint64 seq, const QString &error, int maxTries)
{
    _outbox->outboxPark(seq, error, maxTries);
}

// Nothing here ends the push by itself: the caller must pair this with outboxPushEnded for the
// same seq, also when the push fails.
void LocalDb::outboxPushStarted(qint64 seq)
{
    _outbox->outboxPushStarted(seq);
}

void LocalDb::outboxPushEnded(qint64 seq)
{
    _outbox->outboxPushEnded(seq);
}

// Asks by order id alone, while hasPendingDocJob needs the shop and the collection as well.
bool LocalDb::hasPendingOrderJob(const QString &orderId)
{
    return _outbox->hasPendingOrderJob(orderId);
}

bool LocalDb::hasPendingDocJob(const QString &shopId, const QString &col, const QString &id)
{
    return _outbox->hasPendingDocJob(shopId, col, id);
}

} // namespace local_core
