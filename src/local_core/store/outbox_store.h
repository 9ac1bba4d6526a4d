#pragma once

// The outbox area of the store: jobs keyed by (op, ref_id), folding of document writes,
// completion and parking (the job life is drawn in outbox_store.cpp).
// LocalDb owns one of each and forwards its public calls here; see local_db.h for what
// each call does and the invariants it keeps.

#include "local_core/store/store_area.h"
#include "local_core/outbox_entry.h"

namespace local_core {

class OutboxStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    static QString docRef(const QString &shopId, const QString &col, const QString &id);
    void enqueue(const QString &op, const QString &refId, const Json &payload);
    void upsertJob(const QString &op, const QString &refId, const Json &payload);
    bool hasJob(const QString &op, const QString &refId);
    void enqueueStockDelta(const QString &shopId, const QString &productId, double delta,
            const QString &variantLabel = {}, const QString &sale = {});
    // `before`: the document as this device held it before the change, kept on a whole put so
    // that the push can tell a server copy changed by another device meanwhile and merge
    // instead of overwriting it. A folded put keeps the oldest base of its waiting job.
    void enqueueDocPut(const QString &shopId, const QString &col, const QString &id, const Json &data,
            const std::optional<QStringList> &mergeKeys, const std::optional<Json> &before = std::nullopt);
    void enqueueDocDelete(const QString &shopId, const QString &col, const QString &id);
    std::vector<OutboxEntry> outboxTake(int n);
    std::vector<OutboxEntry> outboxTakeWaiting(int n, int maxTries);
    std::optional<OutboxEntry> outboxJob(qint64 seq);
    qint64 outboxCount();
    std::vector<OutboxEntry> outboxParked(int maxTries, int window, const std::optional<std::set<QString>> &shops);
    qint64 outboxParkedCount(int maxTries, int window, const std::optional<std::set<QString>> &shops);
    bool outboxIsParked(const QString &op, const QString &refId, int maxTries);
    void outboxDone(const OutboxEntry &sent);
    void outboxFail(qint64 seq, const QString &error, TryCount count);
    void outboxPark(qint64 seq, const QString &error, int maxTries);
    void outboxPushStarted(qint64 seq);
    void outboxPushEnded(qint64 seq);
    bool hasPendingOrderJob(const QString &orderId);
    bool hasPendingDocJob(const QString &shopId, const QString &col, const QString &id);
};

} // namespace local_core
