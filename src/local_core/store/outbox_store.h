#pragma once

// The outbox area of the store: jobs keyed by (op, ref_id), folding of document writes,
// completion and parking (the job life is drawn in outbox_store.cpp).
// LocalDb owns one and hands it out (LocalDb::outbox()); the invariants cited are those of
// local_db.h.

#include "local_core/store/store_area.h"
#include "local_core/outbox_entry.h"

namespace local_core {

class OutboxStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    static QString docRef(const QString &shopId, const QString &col, const QString &id);
    // A change of a variant's stock names the variant by its label; one a sale makes (its
    // sale, its void or its edit) names the sale's order id, so the server can tell stock a
    // sale puts back from stock added. `once` names a change that happens once in the shop
    // whichever device makes it (local_core::onceStockRef); the store keeps it until the
    // server's movement under its key is pulled.
    void enqueueStockDelta(const QString &shopId, const QString &productId, double delta,
            const QString &variantLabel = {}, const QString &sale = {}, const QString &once = {});
    // `before`: the document as this device held it before the change, kept on a whole put so
    // that the push can tell a server copy changed by another device meanwhile and merge
    // instead of overwriting it. A folded put keeps the oldest base of its waiting job.
    void enqueueDocPut(const QString &shopId, const QString &col, const QString &id, const Json &data,
            const std::optional<QStringList> &mergeKeys = {}, const std::optional<Json> &before = std::nullopt);
    // The same job of a document whose text (dumpText of its body) the caller has written
    // already: the payload holds that text as it is, the body is not copied or written again.
    // `before` is borrowed for the call (null for none), and copied only into a payload.
    void enqueueDocPutOfText(const QString &shopId, const QString &col, const QString &id,
            const std::string &dataText, const std::optional<QStringList> &mergeKeys,
            const Json *before);
    void enqueueDocDelete(const QString &shopId, const QString &col, const QString &id);
    // Gives the waiting order_update of an order the lines and cost it was just edited to,
    // inside the caller's transaction. A job being pushed then no longer matches what was
    // sent, so it waits for the next pass with the newer lines (invariant 4).
    void rewriteOrderUpdateLines(const QString &orderId, double cost, const Json &items);

    // The first `n` jobs by seq, parked ones included.
    std::vector<OutboxEntry> outboxTake(int n);
    // The first `n` jobs by seq whose tries are below `maxTries`: parked jobs at the head of
    // the queue never hide the waiting ones behind them.
    std::vector<OutboxEntry> outboxTakeWaiting(int n, int maxTries);
    std::optional<OutboxEntry> outboxJob(qint64 seq);
    qint64 outboxCount();
    // The parked jobs counted by outboxParkedCount, in seq order.
    std::vector<OutboxEntry> outboxParked(
            int maxTries, int window, const std::optional<std::set<QString>> &shops = {});
    // Jobs with at least `maxTries` tries among the first `window` jobs by seq; with `shops`,
    // only jobs whose payload names one of those shops.
    qint64 outboxParkedCount(
            int maxTries, int window, const std::optional<std::set<QString>> &shops = {});
    // True when the job (op, refId) waits parked (tries at least `maxTries`).
    bool outboxIsParked(const QString &op, const QString &refId, int maxTries);
    // Completes the pushed job (invariant 4): deletes it, and marks its order synced for an
    // order_create, only while its stored payload is still `sent.payloadText`. A job no
    // longer there, or replaced meanwhile, is left as it is.
    void outboxDone(const OutboxEntry &sent);
    void outboxFail(qint64 seq, const QString &error, TryCount count = TryCount::Add);
    // Counts a try and parks the job at once (tries at least `maxTries`), with its reason.
    void outboxPark(qint64 seq, const QString &error, int maxTries);
    // The sync engine brackets each push with these, so deleteOrder knows which order_create
    // is on its way to the server (invariant 5).
    void outboxPushStarted(qint64 seq);
    void outboxPushEnded(qint64 seq);
    bool hasPendingOrderJob(const QString &orderId);
    bool hasPendingDocJob(const QString &shopId, const QString &col, const QString &id);
    // Whether any document job of the shop waits: when none does, no document of the shop
    // has one, and a pulled page can skip asking document by document.
    bool hasPendingDocJobs(const QString &shopId);

private:
    friend class StoreArea;
    void enqueue(const QString &op, const QString &refId, const Json &payload);
    void upsertJob(const QString &op, const QString &refId, const Json &payload);
    bool hasJob(const QString &op, const QString &refId);
};

} // namespace local_core
