#pragma once

// Moves data between one LocalDb and one SyncTarget: drain() pushes the outbox, pull()
// brings other devices' changes back, reconcileStock() recomputes stock from the server.
// The engine keeps no state between calls; everything it knows about jobs is in the outbox.
//
// A job through drain():
//
//   waiting --push()--> on its way --target completes--> outboxDone: removed, or kept when
//      ^                    |                              its payload was replaced meanwhile
//      |                    |--retryable SyncFailure--> error noted, no try counted; the
//      |                    |                           pass ends (offline never parks)
//      |                    |--permanent / unexpected--> tries + 1; the pass goes on
//      |                    |  (a refusal, 403 included, is permanent for its job)
//      |                                                   |
//      |                              tries reach maxTries v
//      +---- rewritten by a local change ------------- parked (skipped by every pass)
//
// An order_update of an order whose order_create waits parked is passed over untried (it
// waits with it, the pass goes on): the server cannot hold the update before the order.
//
// A record of a page that cannot be written is kept aside in the store with its reason
// (LocalDb::quarantineRecord) and the page goes on with its cursor; records kept aside are
// tried again at the first pull of each session.
//
// A pull runs three streams in order, each page by page from its cursor through one loop
// (pullStream) with a fetch and an apply step per stream: documents (and products), stock
// movements, orders. A page is written with its cursor in one transaction, and the next page
// is on its way meanwhile. Pages commit without waiting for the disk (LocalDb::atomicallyPulled):
// a power cut may take back the last pages with their cursors, which the next pull fetches again. Local changes that still wait in the outbox win: a
// remote record for something with a waiting job is passed over, and comes back with a
// newer cursor once the local change has reached the server.
//
// Owned by the repository's sync driver, on the event-loop thread. The engine, its store
// and its target must outlive every task it returns; what the store borrows (its clock) may
// go earlier once stop() was called. The caller runs one drain at a time
// per store and one pull at a time per shop, and a reconcile overlapping neither.

#include "base/json.h"
#include "local_core/outbox_entry.h"
#include "local_core/sync/pull_paging.h"
#include "local_core/sync/pull_report.h"
#include "local_core/sync/remote_doc.h"
#include "local_core/sync/sync_report.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace local_core {

class LocalDb;
class SyncTarget;

class SyncEngine
{
public:
    static constexpr int kMaxTries = 5;
    static constexpr int kBatchSize = 50;
    static constexpr int kWindow = 200; // waiting jobs read per pass
    static constexpr int kParkedWindow = 1000; // jobs looked at for the parked count
    static constexpr int kPullPageSize = PullPaging{}.pageSize;
    static constexpr int kPullMaxPages = PullPaging{}.maxPages; // per stream and call
    static constexpr int kReconcilePageSize = 500;
    static constexpr int kReconcileMaxPages = 1000;

    SyncEngine(LocalDb &db, SyncTarget &target, int maxTries = kMaxTries,
            int batchSize = kBatchSize, PullPaging paging = {});

    LocalDb &db() const { return _db; }
    SyncTarget &target() const { return _target; }
    int maxTries() const { return _maxTries; }
    int batchSize() const { return _batchSize; }
    const PullPaging &paging() const { return _paging; }

    // The idempotency key of one version of a job: the device, the job's seq and a digest
    // of its payload.
    static QString jobKey(const QString &deviceId, const OutboxEntry &job);

    // One push pass over the head of the outbox, at most batchSize target calls. With
    // `shops`, only jobs whose shop is in the set are tried; the others are passed over and
    // keep waiting, untouched (a signed-out shop's jobs, which the server refuses under this
    // session's login, never hold up the signed-in shop's).
    QCoro::Task<SyncReport> drain(std::optional<std::set<QString>> shops = std::nullopt);
    // Parked jobs (tries at least maxTries) among the first 1000 jobs; with `shops`, only
    // those shops' jobs.
    int parkedCount(const std::optional<std::set<QString>> &shops = std::nullopt) const;

    // One pull pass of a shop's three streams.
    QCoro::Task<PullReport> pull(QString shopId);
    // The meta key holding how many products the server had when the shop's first pull
    // began, stored as soon as the server's count comes (it is asked for beside the first
    // page); emptied once the documents stream has been read to its end.
    static QString firstPullTotalKey(const QString &shopId);
    // Applies one remote document or product; false when it was passed over. `mayWait`
    // false: no document job of the shop waits in the outbox (asked once for a slice).
    bool applyDoc(const QString &shopId, const RemoteDoc &doc, bool mayWait = true);

    // The store's owner closes it: every task running on the engine ends at its next
    // resumption without touching the store again (a drain as stopped, a pull with a
    // message, a reconciliation with a retryable failure), and later calls do nothing. A
    // write the server took meanwhile is sent again by the next session's engine, and the
    // server knows it by its key.
    void stop() { _stopped = true; }
    bool stopped() const { return _stopped; }

    // Recounts the shop's stock from every movement on the server plus this device's
    // movements still in the outbox; returns the changes ({id, name, before, after}).
    QCoro::Task<std::vector<base::Json>> reconcileStock(QString shopId);

private:
    QCoro::Task<> push(OutboxEntry job);
    void noteParked(SyncReport &report, const std::optional<std::set<QString>> &shops) const;
    std::vector<OutboxEntry> takeWindow(const std::optional<std::set<QString>> &shops) const;
    // Tries the shop's records kept aside again (LocalDb::quarantined).
    void retryQuarantined(const QString &shopId, PullReport &report);

    LocalDb &_db;
    SyncTarget &_target;
    int _maxTries;
    int _batchSize;
    PullPaging _paging;
    bool _stopped = false;
    std::set<QString> _retriedQuarantine; // shops whose kept-aside records were tried again
};

} // namespace local_core
